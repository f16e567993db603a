/*
 * Checks that ImageFile::load reads a picture's name and pixel size from PNG, GIF and JPEG bytes
 * written to files under the test root, and that it gives std::nullopt for inputs it must refuse.
 * Refused inputs include empty or non-picture bytes, files cut short, bad JPEG segments, a path
 * that does not exist and a directory. The write helper puts raw bytes on disk so each case
 * reaches load as a real file.
 */
#include "platform/ui/ImageFile.h"

#include "testkit/PlatformTest.h"
#include "testkit/PngWriter.h"

#include <fstream>

namespace kestrova {
namespace {

using test::PngWriter;

class ImageFileTest : public test::PlatformTest {
 protected:
  // The ofstream is a temporary, so it is flushed and closed at the end of the statement, before
  // load opens the returned path.
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const auto file = root() / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
};

TEST_F(ImageFileTest, PicturesOfTheKnownKindsLoadWithTheirSize) {
  // The explicit length of 10 keeps the embedded zero bytes, which would otherwise end the literal
  // early. The 20 padding bytes make the file longer than the header alone.
  const std::string gif = std::string("GIF89a\x40\x01\x32\x00", 10) + std::string(20, '\0');
  // Start of image, an APP0 segment of 16 bytes, then a baseline frame header of 480 x 320.
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x10", 6) + std::string(14, 'j') +
                           std::string("\xFF\xC0\x00\x11\x08\x01\x40\x01\xE0\x03", 10) + std::string(20, '\0');
  struct Case {
    std::string name;
    std::string bytes;
    Size size;
  };
  const std::vector<Case> cases = {
      {"banner.png", PngWriter::png(320, 50), {320, 50}},
      {"banner.gif", gif, {320, 50}},
      {"popup.jpg", jpeg, {480, 320}},
  };
  for (const Case& c : cases) {
    auto image = ImageFile::load(write(c.name, c.bytes));
    // ASSERT rather than EXPECT, because the next lines dereference the optional; a failure ends
    // the whole test at that case.
    ASSERT_TRUE(image.has_value()) << c.name;
    EXPECT_EQ(image->name, c.name);
    EXPECT_EQ(image->size, c.size) << c.name;
  }
}

TEST_F(ImageFileTest, AnythingElseDoesNotLoad) {
  const std::string png = PngWriter::png(4, 4);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty.png", ""},
      {"text.png", "<html>not a picture</html>"},
      {"short.png", png.substr(0, 20)},
      {"zero.gif", std::string("GIF89a\x00\x00\x10\x00", 10)},
      {"loop.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x00", 6)},         // a segment length below 2
      {"cut.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10\x00", 7)},      // ends inside a segment
      {"frame.jpg", std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x01", 8)},  // frame header cut short
  };
  for (const auto& [name, bytes] : cases) EXPECT_EQ(ImageFile::load(write(name, bytes)), std::nullopt) << name;
  EXPECT_EQ(ImageFile::load(root() / "missing.png"), std::nullopt);
  // A directory whose name ends in .png must still be refused, so the extension alone never makes
  // a path load.
  std::filesystem::create_directories(root() / "folder.png");
  EXPECT_EQ(ImageFile::load(root() / "folder.png"), std::nullopt);
}

}  // namespace
}  // namespace kestrova
