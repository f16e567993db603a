#include "testkit/DatabasePackageWriter.h"

#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

// Version-made-by word: its high byte names the host system, which tells readers to take the upper
// half of external_fa as Unix mode bits.
constexpr uLong kMadeByUnix = 3 << 8 | 20;

void appendLittleEndian32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift & 0xFF));
}

void appendPackageChunk(std::string& out, const DatabasePackageWriter::Chunk& chunk) {
  appendLittleEndian32(out, chunk.tag);
  // A length override is written as its 32-bit pattern, so -1 gives FF FF FF FF; without one the
  // body's size is used.
  appendLittleEndian32(out, static_cast<uint32_t>(chunk.length.value_or(static_cast<int32_t>(chunk.body.size()))));
  out += chunk.body;
}

std::string readWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

zip_fileinfo fileInfoFor(const DatabasePackageWriter::Entry& entry) {
  zip_fileinfo info{};
  // A fixed timestamp keeps entry times the same from run to run.
  info.tmz_date = {0, 0, 12, 1, 0, 2024};
  switch (entry.kind) {
    case DatabasePackageWriter::Entry::Kind::File:
      info.external_fa = static_cast<uLong>(S_IFREG | 0644) << 16;
      break;
    case DatabasePackageWriter::Entry::Kind::Folder:
      // Unix mode goes in the upper 16 bits; 0x10 is the MS-DOS directory attribute in the low
      // byte.
      info.external_fa = static_cast<uLong>(S_IFDIR | 0755) << 16 | 0x10;
      break;
    case DatabasePackageWriter::Entry::Kind::Link:
      info.external_fa = static_cast<uLong>(S_IFLNK | 0777) << 16;
      break;
  }
  return info;
}

}  // namespace

DatabasePackageWriter& DatabasePackageWriter::infoBody(std::string body, std::optional<int32_t> length) {
  rawInfo_ = Chunk{kInfoTag, std::move(body), length};
  return *this;
}

DatabasePackageWriter& DatabasePackageWriter::file(std::string name, std::string bytes) {
  return entry(Entry{std::move(name), std::move(bytes)});
}

DatabasePackageWriter& DatabasePackageWriter::entry(Entry entry) {
  entries_.push_back(std::move(entry));
  return *this;
}

// Not recursive; paths from one folder sort by file name.
DatabasePackageWriter& DatabasePackageWriter::filesOf(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& item : fs::directory_iterator(folder)) {
    if (item.is_regular_file()) files.push_back(item.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& path : files) file(path.filename().string(), readWhole(path));
  return *this;
}

DatabasePackageWriter& DatabasePackageWriter::chunkBeforeInfo(Chunk chunk) {
  before_.push_back(std::move(chunk));
  return *this;
}

DatabasePackageWriter& DatabasePackageWriter::chunkBetween(Chunk chunk) {
  between_.push_back(std::move(chunk));
  return *this;
}

std::string DatabasePackageWriter::makeArchive(const std::vector<Entry>& entries, int level) {
  std::string pattern = (fs::temp_directory_path() / "kestrova-zip-XXXXXX").string();
  // mkstemp creates the file under a unique name; the descriptor is closed because minizip opens
  // the path itself.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("cannot make a temporary file for an archive");
  ::close(fd);
  zipFile zip = zipOpen64(pattern.c_str(), APPEND_STATUS_CREATE);
  if (!zip) throw std::runtime_error("minizip cannot create an archive");
  for (const Entry& entry : entries) {
    const zip_fileinfo info = fileInfoFor(entry);
    const int method = entry.stored ? 0 : Z_DEFLATED;
    const char* password = entry.password.empty() ? nullptr : entry.password.c_str();
    // The CRC is passed up front because traditional encryption writes it into the entry's
    // encryption header ahead of the data.
    const auto crc = static_cast<uLong>(
        ::crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.data()), static_cast<uInt>(entry.bytes.size())));
    // Zip64 is requested only for sizes of 0xFFFFFFFF bytes or more, and an empty entry skips the
    // write. Any failure closes the archive before throwing.
    if (zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, password, crc, kMadeByUnix, 0,
                                entry.bytes.size() >= 0xFFFFFFFFu) != ZIP_OK ||
        (!entry.bytes.empty() &&
         zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size())) != ZIP_OK) ||
        zipCloseFileInZip(zip) != ZIP_OK) {
      zipClose(zip, nullptr);
      throw std::runtime_error("minizip cannot add " + entry.name);
    }
  }
  zipClose(zip, nullptr);
  // The file is read only after zipClose has written the central directory; then the temporary
  // file is removed.
  std::string bytes = readWhole(pattern);
  fs::remove(pattern);
  return bytes;
}

std::string DatabasePackageWriter::archive() const {
  return rawArchive_ ? *rawArchive_ : makeArchive(entries_, level_);
}

std::string DatabasePackageWriter::defaultInfoBody() const {
  // Example: version 1, key 0x5A and name "ab" give 16 bytes with 01 at 0 and 5A at 2, then "ab"
  // and a zero, 19 bytes in all.
  std::string body(16, '\0');
  body[0] = static_cast<char>(installationVersion_);
  body[2] = static_cast<char>(key_);
  body += name_;
  body.push_back('\0');
  return body;
}

std::string DatabasePackageWriter::bytes() const {
  std::string out;
  for (const Chunk& chunk : before_) appendPackageChunk(out, chunk);
  if (withInfo_) appendPackageChunk(out, rawInfo_ ? *rawInfo_ : Chunk{kInfoTag, defaultInfoBody(), std::nullopt});
  for (const Chunk& chunk : between_) appendPackageChunk(out, chunk);
  if (withData_) {
    std::string data = archive();
    // XOR is its own inverse, so XORing again with the key restores the archive; key 0 leaves it
    // unchanged.
    for (char& byte : data) byte = static_cast<char>(static_cast<uint8_t>(byte) ^ key_);
    appendPackageChunk(out, Chunk{kDataTag, std::move(data), 0});  // the data chunk's length is not read
  }
  return out;
}

void DatabasePackageWriter::write(const fs::path& file) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  const std::string data = bytes();
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  // Checked once after writing, so a file that could not be opened also ends here.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace kestrova::test
