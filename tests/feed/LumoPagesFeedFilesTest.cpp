#include "feed/LumoPagesFeedFiles.h"
#include "platform/foundation/FolderWriteLock.h"
#include "testkit/FinishesWithin.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

namespace fs = std::filesystem;

class LumoPagesFeedFilesTest : public test::PlatformTest {};

// A section written when the program ended (two signals in a row during a
// feed download) leaves a whole copy under a temporary name in its folder.
// The next start takes such copies from every section's folder and the top
// folder, and nothing else; a section being written meanwhile (by another
// instance of the program over the same home) keeps its own, which a later
// start takes.
TEST_F(LumoPagesFeedFilesTest, WhatAReplacementCutShortLeftGoesAtTheNextStart) {
  for (const char* section : {"Cars", "Dining", "Inbox"}) {
    ASSERT_TRUE(LumoPagesFeedFiles::replace(*LumoPagesFeedFiles::sectionFile(section), "section"));
    ASSERT_TRUE(LumoPagesFeedFiles::replace(*LumoPagesFeedFiles::sectionTagFile(section), "\"tag\""));
  }
  ASSERT_TRUE(LumoPagesFeedFiles::replace(LumoPagesFeedFiles::headerFile(), "header"));
  const fs::path top = LumoPagesFeedFiles::topFolder();
  const std::vector<fs::path> left = {top / "Cars" / ".LumoPages.Ab12Cd", top / "Dining" / ".etag.x9Y8z7",
                                      top / ".LumoPagesHeader.Q1w2E3", top / ".etag.000000"};
  const std::vector<fs::path> kept = {top / "Cars" / "LumoPages", top / "Cars" / ".LumoPages.Ab12C",
                                      top / "Cars" / ".notes.Ab12Cd", top / ".LumoPages.Ab12Cd",
                                      top / "Dining" / "etag"};
  const fs::path underWay = top / "Inbox" / ".LumoPages.Hold42";
  for (const auto& file : left) std::ofstream(file) << std::string(4096, 's');
  for (const auto& file : {top / "Cars" / ".LumoPages.Ab12C", top / "Cars" / ".notes.Ab12Cd", top / ".LumoPages.Ab12Cd"}) {
    std::ofstream(file) << "kept";
  }
  std::ofstream(underWay) << "arriving";

  {
    const FolderWriteLock writing(top / "Inbox", FolderWriteLock::Use::Writing);
    ASSERT_TRUE(writing.held());
    auto removed = std::make_shared<std::atomic<size_t>>(0);
    ASSERT_TRUE(finishesWithin([removed] { *removed = LumoPagesFeedFiles::removeUnfinishedWrites(); }))
        << "the clearing waited for the section being written instead of leaving its folder";
    EXPECT_EQ(removed->load(), left.size());
    for (const auto& file : left) EXPECT_FALSE(fs::exists(file)) << file;
    for (const auto& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(underWay)) << "taken from a write under way";
  }
  EXPECT_EQ(LumoPagesFeedFiles::removeUnfinishedWrites(), 1u);
  EXPECT_FALSE(fs::exists(underWay));
  EXPECT_EQ(LumoPagesFeedFiles::read(*LumoPagesFeedFiles::sectionFile("Inbox")), "section");
}

}  // namespace
}  // namespace kestrova
