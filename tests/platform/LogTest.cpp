#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

namespace kestrova {
namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Log::setSink([this](LogLevel, const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override { Log::setSink(previous_); }

  std::vector<std::string> lines;

 private:
  Log::Sink previous_;
};

// Text from files and servers cannot forge a line, reach the terminal as a
// control sequence or cut the line short: control characters are escaped.
TEST_F(LogTest, ControlCharactersInLoggedTextAreEscaped) {
  const struct {
    std::string text;
    std::string logged;
  } cases[] = {
      {"plain caf\xC3\xA9", "plain caf\xC3\xA9"},
      {"a.png\nkestrova error: forged", "a.png\\nkestrova error: forged"},
      {"\x1B[2J\x1B]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
      {std::string("cut\0here", 8), "cut\\x00here"},
      {"tab\tcr\rdel\x7F", "tab\\tcr\\rdel\\x7F"},
      {"c1 \xC2\x9B" "31m", "c1 \\u009B31m"},
      {"back\\slash", "back\\slash"},
      {"\xFF\xFE not UTF-8", "\xFF\xFE not UTF-8"},
  };
  for (const auto& c : cases) {
    lines.clear();
    Log::warning("Image {} failed", c.text);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Image " + c.logged + " failed") << c.logged;
  }
}

// A line repeated in a row is written once, then the count of its repeats
// when another line comes, at a flush, or before the sink changes; lines
// that differ in level or text, or that only recur after another, are all
// written.
TEST_F(LogTest, RepeatsInARowAreCountedNotWritten) {
  const auto error = [](const char* text) { Log::error("{}", text); };
  const auto warning = [](const char* text) { Log::warning("{}", text); };
  using Step = std::function<void()>;
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> written;
  } cases[] = {
      {"a run ends at another line",
       {[&] { error("A"); }, [&] { error("A"); }, [&] { error("A"); }, [&] { error("B"); }},
       {"A", "last line repeated 2 times", "B"}},
      {"one repeat", {[&] { error("A"); }, [&] { error("A"); }, [&] { error("B"); }},
       {"A", "last line repeated 1 time", "B"}},
      {"not in a row", {[&] { error("A"); }, [&] { error("B"); }, [&] { error("A"); }}, {"A", "B", "A"}},
      {"another level", {[&] { error("A"); }, [&] { warning("A"); }}, {"A", "A"}},
      {"a flush writes the count", {[&] { error("A"); }, [&] { error("A"); }, [] { Log::flush(); }},
       {"A", "last line repeated 1 time"}},
      {"after a flush the line is new",
       {[&] { error("A"); }, [&] { error("A"); }, [] { Log::flush(); }, [&] { error("A"); }},
       {"A", "last line repeated 1 time", "A"}},
      {"nothing to flush", {[&] { error("A"); }, [] { Log::flush(); }}, {"A"}},
  };
  for (const auto& c : cases) {
    Log::flush();
    lines.clear();
    for (const auto& step : c.steps) step();
    EXPECT_EQ(lines, c.written) << c.name;
  }
  // The count goes to the sink that had the line.
  Log::flush();
  lines.clear();
  error("C");
  error("C");
  std::vector<std::string> other;
  const auto mine = Log::setSink([&other](LogLevel, const std::string& line) { other.push_back(line); });
  error("C");
  Log::setSink(mine);
  EXPECT_EQ(lines, (std::vector<std::string>{"C", "last line repeated 1 time"}));
  EXPECT_EQ(other, std::vector<std::string>{"C"});
}

}  // namespace
}  // namespace kestrova
