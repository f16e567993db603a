#include "platform/foundation/FolderFileStamps.h"

#include "platform/foundation/FileLocations.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kestrova {
namespace {

class FolderFileStampsTest : public test::PlatformTest {};

// A file under the folder has the stamp a look at its whole path gives;
// what is not a regular file there has none.
TEST_F(FolderFileStampsTest, StampsOfTheFilesUnderAFolder) {
  const auto folder = root() / "feed";
  ASSERT_TRUE(FileLocations::createFolder(folder / "Cars"));
  ASSERT_TRUE(FileLocations::createFolder(folder / "Boats" / "LumoPages"));
  ASSERT_TRUE(FileLocations::writeAtomically(folder / "Cars" / "LumoPages", "cars"));
  const FolderFileStamps stamps(folder);
  const auto cars = stamps.of("Cars/LumoPages");
  ASSERT_TRUE(cars);
  EXPECT_EQ(cars, FileStamp::of(folder / "Cars" / "LumoPages"));
  EXPECT_EQ(stamps.of("Homes/LumoPages"), std::nullopt);  // missing
  EXPECT_EQ(stamps.of("Boats/LumoPages"), std::nullopt);  // a folder
  // Replaced through a rename, the file is another version.
  ASSERT_TRUE(FileLocations::writeAtomically(folder / "Cars" / "LumoPages", "cars"));
  EXPECT_NE(stamps.of("Cars/LumoPages"), cars);
  EXPECT_EQ(stamps.of("Cars/LumoPages"), FileStamp::of(folder / "Cars" / "LumoPages"));
  // A folder that is missing holds no files.
  EXPECT_EQ(FolderFileStamps(root() / "nowhere").of("Cars/LumoPages"), std::nullopt);
}

}  // namespace
}  // namespace kestrova
