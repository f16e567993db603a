// The real application's frames in a pseudo-terminal: each goes out in one
// write(2), its standard output holding a whole frame from before anything
// is written, so that the terminal never shows a cleared window half drawn.
#include "testkit/PseudoTerminalChild.h"
#include "tests/app/ProgramHomeTest.h"

#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstddef>
#include <fstream>
#include <optional>
#include <string>

namespace kestrova {
namespace {

// The write(2) calls the process has made, all its threads', as the kernel counts them.
std::optional<uint64_t> writeCalls(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string name; io >> name;) {
    uint64_t count = 0;
    if (!(io >> count)) break;
    if (name == "syscw:") return count;
  }
  return std::nullopt;
}

class TerminalOutputTest : public test::ProgramHomeTest {
 protected:
  void SetUp() override {
    ProgramHomeTest::SetUp();
    ASSERT_TRUE(launchPreferences()->synchronize());
    const auto today = static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::days>(std::chrono::system_clock::now().time_since_epoch()).count());
    demoLocation(120).validDays(today, today + 365).build(demoFolder());
  }
};

// The frames the program wrote so far: each starts by clearing the window.
size_t framesIn(const std::string& output) {
  size_t frames = 0;
  for (size_t at = output.find("\x1b[H\x1b[2J"); at != std::string::npos; at = output.find("\x1b[H\x1b[2J", at + 1)) ++frames;
  return frames;
}

// A dozen keys, each drawing a frame of its own: the frames take about a
// write each (a frame in two writes, as line by line, takes twice as many),
// with a few other writes of the program meanwhile at most.
TEST_F(TerminalOutputTest, EachFrameGoesOutInOneWrite) {
  constexpr int kKeys = 12;
  test::PseudoTerminalChild program(KESTROVA_APP_BINARY, {"--terminal"}, {"KESTROVA_HOME=" + home.string()}, 100, 40);
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.waitForScreen("== Home - Demo Town ==")) << program.output();
  ASSERT_TRUE(program.waitForScreen("q quit")) << program.screen();
  const auto writesBefore = writeCalls(program.pid());
  ASSERT_TRUE(writesBefore.has_value()) << "no write count for the program";
  const size_t framesBefore = framesIn(program.output());
  for (int key = 0; key < kKeys; ++key) {
    // Down, then Up: the cursor moves, and the frame with it.
    ASSERT_TRUE(program.type(key % 2 == 0 ? "\x1b[B" : "\x1b[A"));
    ASSERT_TRUE(program.waitForNewScreen("q quit")) << program.screen();
  }
  const auto writesAfter = writeCalls(program.pid());
  ASSERT_TRUE(writesAfter.has_value());
  const size_t frames = framesIn(program.output()) - framesBefore;
  ASSERT_GE(frames, static_cast<size_t>(kKeys));
  EXPECT_LT(*writesAfter - *writesBefore, frames + frames / 2) << frames << " frames";
  ASSERT_TRUE(program.type("q"));
  EXPECT_TRUE(program.wait().has_value());
}

}  // namespace
}  // namespace kestrova
