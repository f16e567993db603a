#include "engine/FileReader.h"

#include "engine/FileBlockCache.h"
#include "engine/LocationFileError.h"
#include "platform/foundation/CrashReporter.h"
#include "testkit/FinishesWithin.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/PlatformTest.h"

#include <fmt/core.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using test::LocationFileWriter;

class FileReaderTest : public test::PlatformTest {
 protected:
  std::string write(const LocationFileWriter& writer, const std::string& body = "body") {
    std::string file = (root() / "0100.dat").string();
    writer.write(file, body);
    return file;
  }
  std::string writeRaw(const std::string& bytes) {
    std::string file = (root() / "raw.dat").string();
    LocationFileWriter::writeRaw(file, bytes);
    return file;
  }
};

TEST_F(FileReaderTest, KeepsPrologueFieldsAndReadsBody) {
  auto path = write(LocationFileWriter().version(0x0103).fileType(0x21).fileIncrement(2).fileFormat(7), "abcdef");
  Error error;
  auto reader = FileReader::fileHandleForReadingAtPath(path, &error);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->version(), 0x0103);
  EXPECT_EQ(reader->headerSize(), 16);
  EXPECT_EQ(reader->fileType(), 0x21);
  EXPECT_EQ(reader->fileIncrement(), 2);
  EXPECT_EQ(reader->fileFormat(), 7);
  EXPECT_EQ(reader->fileSize(), 22u);
  EXPECT_EQ(reader->offsetInFile(), 0u);
  auto bytes = reader->readDataToEndOfFile();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcdef");
  EXPECT_EQ(error.code, 0);
}

struct PrologueCase {
  const char* name;
  uint16_t mark;
  uint16_t version;
  int64_t code;  // 0: accepted
  std::string message;
};

TEST_F(FileReaderTest, ChecksMarkAndVersion) {
  const PrologueCase cases[] = {
      {"little endian 1.0", 0xFEFF, 0x0100, 0, ""},
      {"highest accepted version", 0xFEFF, 0x01FF, 0, ""},
      {"bytes FE FF", 0xFFFE, 0x0100, 1002, "Big Endian not supported in {} file"},
      {"zero mark", 0x0000, 0x0100, 1002, "Big Endian not supported in {} file"},
      {"version 2.0", 0xFEFF, 0x0200, 1003, "Unsupported version 512 in {} file"},
      {"version 0.255", 0xFEFF, 0x00FF, 1003, "Unsupported version 255 in {} file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = write(LocationFileWriter().mark(c.mark).version(c.version));
    Error error;
    auto reader = FileReader::fileHandleForReadingAtPath(path, &error);
    EXPECT_EQ(reader != nullptr, c.code == 0);
    EXPECT_EQ(error.code, c.code);
    if (c.code != 0) {
      std::string expected = fmt::format(fmt::runtime(c.message), path);
      EXPECT_EQ(error.message, expected);
      EXPECT_EQ(error.domain, expected);
    }
  }
}

TEST_F(FileReaderTest, MissingFileGivesCannotOpen) {
  std::string path = (root() / "missing.dat").string();
  Error error;
  EXPECT_FALSE(FileReader::fileHandleForReadingAtPath(path, &error));
  EXPECT_EQ(error.code, 1001);
  EXPECT_EQ(error.message, "Cannot open " + path + " file for reading");
  EXPECT_TRUE(logged("Cannot open " + path + " file for reading"));
  // A folder is not a file either, and no error slot is needed.
  EXPECT_FALSE(FileReader::fileHandleForReadingAtPath(root().string()));
}

// Neither a folder nor a FIFO is a location file, and opening the FIFO does
// not wait for a writer.
TEST_F(FileReaderTest, PathsThatAreNotRegularFilesCannotBeOpened) {
  const std::string fifo = (root() / "0100.dat").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {root().string(), fifo}) {
    SCOPED_TRACE(path);
    // Shared with the work, which a fault leaves waiting after the test.
    auto error = std::make_shared<Error>();
    auto opened = std::make_shared<bool>(true);
    ASSERT_TRUE(finishesWithin([path, error, opened] {
      *opened = FileReader::fileHandleForReadingAtPath(path, error.get()) != nullptr;
    }));
    EXPECT_FALSE(*opened);
    EXPECT_EQ(error->code, LocationFileError::kCannotOpen);
  }
}

TEST_F(FileReaderTest, TruncatedFilesAreRejected) {
  const std::string prologue = LocationFileWriter().bytes("");
  const std::string cases[] = {
      "",
      prologue.substr(0, 15),
      LocationFileWriter().headerSize(64).bytes("").substr(0, 40),
  };
  for (const auto& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    Error error;
    const std::string path = writeRaw(bytes);
    const size_t loggedBefore = timesLogged("Truncated " + path + " file");
    EXPECT_FALSE(FileReader::fileHandleForReadingAtPath(path, &error));
    EXPECT_EQ(error.code, 1004);  // not 1001: the file is there, but cut short
    EXPECT_EQ(error.message, "Truncated " + path + " file");
    EXPECT_EQ(timesLogged("Truncated " + path + " file"), loggedBefore + 1);
  }
}

TEST_F(FileReaderTest, OffsetsCountFromHeaderSize) {
  auto path = write(LocationFileWriter().headerSize(32), "0123456789");
  auto reader = FileReader::fileHandleForReadingAtPath(path);
  ASSERT_TRUE(reader);
  reader->seekToFileOffset(0);
  EXPECT_EQ(reader->offsetInFile(), 0u);
  auto first = reader->readDataOfLength(3);
  EXPECT_EQ(std::string(first.begin(), first.end()), "012");
  EXPECT_EQ(reader->offsetInFile(), 3u);
  reader->seekToFileOffset(8);
  auto tail = reader->readDataOfLength(100);  // fewer at the end of the file
  EXPECT_EQ(std::string(tail.begin(), tail.end()), "89");
  EXPECT_TRUE(reader->readDataOfLength(4).empty());
  auto middle = reader->readAt(4, 2);
  EXPECT_EQ(std::string(middle.begin(), middle.end()), "45");
  EXPECT_TRUE(reader->readAt(uint64_t{1} << 40, 4).empty());
}

// A file shortened in place while it is open, as copying another over it
// does: what lay past the new end comes back short, and the first short read
// is reported as a truncated file; what lies before the new end is read.
TEST_F(FileReaderTest, AFileShortenedWhileOpenGivesShortReads) {
  std::string body(100000, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  const auto path = write(LocationFileWriter(), body);
  auto reader = FileReader::fileHandleForReadingAtPath(path);
  ASSERT_TRUE(reader);
  const auto read = [&](uint64_t offset, size_t length) {
    const auto bytes = reader->readAt(offset, length);
    return std::string(bytes.begin(), bytes.end());
  };
  ASSERT_EQ(read(0, 100), body.substr(0, 100));

  std::filesystem::resize_file(path, FileReader::kPrologueSize + 60000);

  EXPECT_EQ(reader->bodySize(), 100000u);  // as opened
  EXPECT_EQ(read(80000, 100), "");
  EXPECT_EQ(read(99990, 100), "");
  EXPECT_EQ(read(59950, 100), body.substr(59950, 50));
  EXPECT_EQ(read(30000, 100), body.substr(30000, 100));
  EXPECT_EQ(read(0, 100), body.substr(0, 100));
  const auto errors = CrashReporter::shared().recordedErrors();
  ASSERT_EQ(errors.size(), 1u);  // reported once
  EXPECT_EQ(errors[0], LocationFileError::truncated(path));
  EXPECT_TRUE(logged("Truncated " + path + " file"));

  // Cut below its prologue, the file still answers from what it read before.
  std::filesystem::resize_file(path, 10);
  EXPECT_EQ(read(45000, 100), "");
  EXPECT_EQ(read(0, 100), body.substr(0, 100));
  EXPECT_EQ(CrashReporter::shared().recordedErrors().size(), 1u);
}

// The positional reads that readers build on: exact, uncached and whole.
TEST_F(FileReaderTest, ExactAndWholeReadsFailWhenTheFileIsShorter) {
  const std::string body(50000, 'x');
  const auto path = write(LocationFileWriter(), body);
  auto reader = FileReader::fileHandleForReadingAtPath(path);
  ASSERT_TRUE(reader);
  std::vector<uint8_t> bytes(100);
  EXPECT_TRUE(reader->readExactly(49900, bytes));
  EXPECT_FALSE(reader->readExactly(49950, bytes));  // past the end as opened
  ASSERT_TRUE(reader->readBody());
  EXPECT_EQ(reader->readBody()->size(), body.size());
  EXPECT_TRUE(CrashReporter::shared().recordedErrors().empty());

  std::filesystem::resize_file(path, FileReader::kPrologueSize + 20000);
  EXPECT_FALSE(reader->readBody());
  EXPECT_FALSE(reader->readUncached(19950, 100));
  EXPECT_TRUE(reader->readUncached(19900, 100));
  EXPECT_FALSE(reader->readExactly(30000, bytes));
  EXPECT_TRUE(reader->readExactly(10000, bytes));
  EXPECT_EQ(CrashReporter::shared().recordedErrors().size(), 1u);
}

// What a reader put in the shared block cache leaves it when the reader is
// closed or destroyed: every block, the file's last, partial one too.
TEST_F(FileReaderTest, ClosingDropsItsBlocksFromTheCache) {
  const std::string body(2 * FileBlockCache::kBlockSize + 100, 'b');
  const auto path = write(LocationFileWriter(), body);
  const uint64_t fileSize = FileReader::kPrologueSize + body.size();
  FileBlockCache& cache = FileBlockCache::shared();
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "closed");
    const size_t before = cache.usage();
    auto reader = FileReader::fileHandleForReadingAtPath(path);
    ASSERT_TRUE(reader);
    std::vector<uint8_t> byte(1);
    for (uint64_t offset = 0; offset < body.size(); offset += 1000) ASSERT_TRUE(reader->readExactly(offset, byte));
    ASSERT_TRUE(reader->readExactly(body.size() - 1, byte));
    ASSERT_EQ(cache.usage(), before + fileSize);  // the whole file, in three blocks
    if (destroy) {
      reader.reset();
    } else {
      reader->closeFile();
    }
    EXPECT_EQ(cache.usage(), before);
  }
}

TEST_F(FileReaderTest, ClosedReaderReadsNothing) {
  auto reader = FileReader::fileHandleForReadingAtPath(write(LocationFileWriter(), "data"));
  ASSERT_TRUE(reader);
  reader->closeFile();
  EXPECT_FALSE(reader->isOpen());
  EXPECT_TRUE(reader->readAt(0, 4).empty());
  EXPECT_TRUE(reader->readDataToEndOfFile().empty());
}

}  // namespace
}  // namespace kestrova
