#include "platform/foundation/Log.h"

#include "platform/foundation/LogFile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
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

  // "line 1" to "line n", each of its own, so none is a repeat.
  static std::vector<std::string> numbered(size_t n) {
    std::vector<std::string> texts;
    for (size_t i = 1; i <= n; ++i) texts.push_back("line " + std::to_string(i));
    return texts;
  }
  static std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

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

// Lines logged before the log file opens (with standard error the screen)
// are kept, not written there, and go to the file first when it opens, as
// the log collapsed them; later lines follow them.
TEST_F(LogTest, LinesLoggedBeforeTheFileOpensAreWrittenToItFirst) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-log-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  const std::string warning = "Server configuration: the \"scheme\" of \"downloadService\" is plain http";
  const auto mine = Log::setSink({});  // standard error, as when the program starts
  Log::keepUntilSink();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) Log::warning("{}", warning);
  Log::error("{}", "Cannot read a file");
  const std::string written = testing::internal::GetCapturedStderr();
  {
    LogFile file(folder / "kestrova.log");
    Log::setSink([&file](LogLevel, const std::string& line) { file.append(line); });
    Log::info("{}", "later");
    Log::setSink(mine);
  }
  EXPECT_EQ(written, "") << "written over the screen";
  EXPECT_EQ(readFile(folder / "kestrova.log"),
            warning + "\nlast line repeated 2 times\nCannot read a file\nlater\n");
  std::filesystem::remove_all(folder);
}

// Keeping is bounded: the first lines are kept, up to a count of lines and
// of bytes, and the count of those past it follows them. Once a sink came
// no line is kept: one with no sink goes to standard error.
TEST_F(LogTest, WhatIsKeptBeforeASinkComesIsBounded) {
  const std::string large(Log::kKeptBytes / 2, 'x');
  const struct {
    const char* name;
    std::vector<std::string> logged;
    size_t keptLines;
    const char* count;
  } cases[] = {
      {"by lines", numbered(Log::kKeptLines + 3), Log::kKeptLines, "3 more lines not kept"},
      {"by bytes", {large + "1", large + "2", "3"}, 1, "2 more lines not kept"},
      {"one past", numbered(Log::kKeptLines + 1), Log::kKeptLines, "1 more line not kept"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mine = Log::setSink({});
    Log::keepUntilSink();
    for (const auto& line : c.logged) Log::warning("{}", line);
    Log::setSink(mine);
    ASSERT_EQ(lines.size(), c.keptLines + 1);
    EXPECT_TRUE(std::equal(lines.begin(), lines.end() - 1, c.logged.begin())) << "the first are kept";
    EXPECT_TRUE(lines.back().starts_with(c.count)) << lines.back();
    lines.clear();
  }
  const auto mine = Log::setSink({});
  testing::internal::CaptureStderr();
  Log::warning("{}", "not kept");
  const std::string written = testing::internal::GetCapturedStderr();
  Log::setSink(mine);
  EXPECT_EQ(written, "kestrova warning: not kept\n");
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace kestrova
