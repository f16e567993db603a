#include "platform/services/ImageDiskStore.h"

#include "platform/foundation/FileLocations.h"
#include "testkit/PlatformTest.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace kestrova {
namespace {

constexpr TimeInterval kDay = 24 * 60 * 60;

class ImageDiskStoreTest : public test::PlatformTest {
 protected:
  std::shared_ptr<ImageDiskStore> open() {
    return ImageDiskStore::open(folder(), ImageDiskStore::Limits{1 << 20, 7 * kDay, 1 << 20});
  }
  std::shared_ptr<ImageDiskStore> openScanned() {
    auto store = open();
    EXPECT_TRUE(waitFor([&] { return store->isScanned(); }));
    return store;
  }
  std::filesystem::path folder() const { return root() / "Caches" / "ImageCache"; }
  size_t files() const {
    std::error_code error;
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder(), error)) count += entry.is_regular_file();
    return count;
  }
};

// A picture being written when the program ended left its temporary file
// in the folder: the look at the next opening takes it, and nothing that is
// not a picture's temporary.
TEST_F(ImageDiskStoreTest, TheLookAtOpeningTakesWhatAWriteCutShortLeft) {
  ASSERT_TRUE(FileLocations::createFolder(folder()));
  const std::string picture(64, 'a');  // a picture's name: its key's SHA-256
  const auto left = folder() / ("." + picture + ".Ab12Cd");
  const std::filesystem::path kept[] = {folder() / ("." + picture + ".Ab12C"), folder() / ".notes.Ab12Cd"};
  std::ofstream(left) << "half a picture";
  for (const auto& file : kept) std::ofstream(file) << "kept";

  auto store = openScanned();

  EXPECT_FALSE(std::filesystem::exists(left));
  for (const auto& file : kept) EXPECT_TRUE(std::filesystem::exists(file)) << file;
  EXPECT_EQ(store->bytes(), 0u);
}

// A picture stored longer ago than the age limit is refused by read() itself,
// with no contains() before it, and its file goes: whether the look made at
// opening is in or not, and whether the picture was stored by this store or
// found on disk.
TEST_F(ImageDiskStoreTest, ReadRefusesAPicturePastTheAgeLimitWithoutAskingFirst) {
  const struct {
    const char* why;
    bool lookIn;
    bool storedEarlier;
  } cases[] = {
      {"the look is in", true, false},
      {"the look is not in yet", false, false},
      {"found on disk before the look is in", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.storedEarlier) {
      ASSERT_TRUE(openScanned()->write("https://pictures.test/old.png", "old picture"));
    }
    auto store = c.lookIn ? openScanned() : open();
    if (!c.storedEarlier) {
      ASSERT_TRUE(store->write("https://pictures.test/old.png", "old picture"));
    }
    ASSERT_EQ(files(), 1u);
    clock().advance(7 * kDay + 1);  // the clock alone: nothing runs meanwhile
    EXPECT_FALSE(store->read("https://pictures.test/old.png"));
    EXPECT_EQ(files(), 0u);
    EXPECT_EQ(store->bytes(), 0u);
    store.reset();
  }
}

// A picture removed after the look at opening saw it, but before its result
// came in, is not counted when the result comes in.
TEST_F(ImageDiskStoreTest, APictureRemovedBeforeTheLookIsInIsNotCounted) {
  {
    auto earlier = openScanned();
    ASSERT_TRUE(earlier->write("https://pictures.test/a.png", std::string(100, 'a')));
    ASSERT_TRUE(earlier->write("https://pictures.test/b.png", std::string(30, 'b')));
  }
  auto store = open();
  store->waitForLook();  // it has seen both files
  ASSERT_FALSE(store->isScanned());
  store->remove("https://pictures.test/a.png");
  ASSERT_TRUE(waitFor([&] { return store->isScanned(); }));
  EXPECT_EQ(store->bytes(), 30u);
  EXPECT_FALSE(store->contains("https://pictures.test/a.png"));
  EXPECT_TRUE(store->contains("https://pictures.test/b.png"));
  EXPECT_EQ(files(), 1u);
}

}  // namespace
}  // namespace kestrova
