#include "callerid/DirectoryEntryLine.h"

#include "callerid/CallDirectoryHandler.h"
#include "engine/CallerIdUtil.h"
#include "testkit/CallerIdListBuilder.h"
#include "testkit/PlatformTest.h"

#include <fstream>

namespace kestrova {
namespace {

using Kind = CallDirectoryExtensionContext::EntryKind;

// Every label shows exactly as loaded, on one line.
TEST(DirectoryEntryLineTest, LabelsAreWrittenAsJsonStrings) {
  const std::pair<std::string, std::string> cases[] = {
      {"Ann", R"("Ann")"},
      {std::string("A\0B", 3), R"("A\u0000B")"},  // a zero byte does not cut the label
      {"A\nB\r", R"("A\nB\r")"},                  // nor does a line end break the line
      {"Say \"hi\"\\", R"("Say \"hi\"\\")"},
      {"Caf\xC3\xA9\tBar", "\"Caf\xC3\xA9\\tBar\""},
      {"", R"("")"},
  };
  for (const auto& [label, shown] : cases) {
    EXPECT_EQ(DirectoryEntryLine::format(Kind::Identification, 15551234567, label), "identify\t+15551234567\t" + shown)
        << shown;
  }
  EXPECT_EQ(DirectoryEntryLine::format(Kind::Blocking, 14085555555, "ignored"), "block\t+14085555555");
}

class DirectoryEntryLineListTest : public test::PlatformTest {};

// What the tool prints for a list whose label holds a zero byte and a line feed.
TEST_F(DirectoryEntryLineListTest, PrintsWhatTheHandlerLoaded) {
  const auto path = root() / "CIList";
  std::ofstream(path, std::ios::binary)
      << test::CallerIdListBuilder(CallerIdUtil::kScrambleSeed).record(15551234567, std::string("A\0B\nC", 5)).build();
  std::vector<std::string> lines;
  CallDirectoryExtensionContext context(20'000'000, [&](Kind kind, int64_t number, const std::string& label) {
    lines.push_back(DirectoryEntryLine::format(kind, number, label));
  });
  auto handler = std::make_shared<CallDirectoryHandler>();
  handler->setListPath(path);
  handler->beginRequest(context);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "identify\t+15551234567\t\"A\\u0000B\\nC\"");
}

}  // namespace
}  // namespace kestrova
