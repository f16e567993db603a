#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kestrova
