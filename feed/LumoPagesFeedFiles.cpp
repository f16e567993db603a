#include "feed/LumoPagesFeedFiles.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/net/URLComponents.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <system_error>

namespace kestrova {
namespace {

constexpr std::string_view kSectionFileName = "LumoPages";
constexpr std::string_view kTagFileName = "etag";

// The characters that may stand in a URL query besides letters and digits.
constexpr std::string_view kQueryCharacters = "!$&'()*+,-./:;=?@_~";

// The characters that may stand in a host besides those of a query: the
// brackets of an IPv6 literal ("[::1]").
constexpr std::string_view kHostBrackets = "[]";

// Where the path of an absolute address ("scheme://authority/path?query")
// begins: after its authority (user part, host and port); 0 for text
// without one.
size_t endOfAuthority(std::string_view url) {
  const size_t colon = url.find(':');
  if (URLComponents::schemeOf(url).empty() || url.substr(colon + 1, 2) != "//") return 0;
  const size_t end = url.find_first_of("/?#", colon + 3);
  return end == std::string_view::npos ? url.size() : end;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

std::filesystem::path LumoPagesFeedFiles::topFolder() {
  return FileLocations::documents() / "data/LumoPages/LumoPagesJSONFiles";
}

std::optional<std::filesystem::path> LumoPagesFeedFiles::sectionFolder(std::string_view sectionName) {
  return sectionFolder(topFolder(), sectionName);
}

// Asked for each of a header's sections: one plain component under the top
// folder, made without normalising whole paths.
std::optional<std::filesystem::path> LumoPagesFeedFiles::sectionFolder(const std::filesystem::path& top,
                                                                      std::string_view sectionName) {
  if (!FileLocations::isPlainComponent(sectionName)) return std::nullopt;
  auto folder = top / std::string(sectionName);
  if (folder.parent_path() != top) return std::nullopt;
  return folder;
}

std::optional<std::filesystem::path> LumoPagesFeedFiles::sectionFile(std::string_view sectionName) {
  return sectionFile(topFolder(), sectionName);
}

std::optional<std::filesystem::path> LumoPagesFeedFiles::sectionFile(const std::filesystem::path& top,
                                                                    std::string_view sectionName) {
  auto folder = sectionFolder(top, sectionName);
  if (!folder) return std::nullopt;
  return *folder / kSectionFileName;
}

std::optional<std::filesystem::path> LumoPagesFeedFiles::sectionTagFile(std::string_view sectionName) {
  auto folder = sectionFolder(sectionName);
  if (!folder) return std::nullopt;
  return *folder / kTagFileName;
}

std::optional<std::string> LumoPagesFeedFiles::read(const std::filesystem::path& file) {
  try {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    std::string bytes;
    if (!FileLocations::readFile(file, bytes)) return std::nullopt;
    return bytes;
  } catch (const std::exception& error) {
    Log::error("Cannot read {}: {}", file.string(), error.what());
    return std::nullopt;
  }
}

bool LumoPagesFeedFiles::replace(const std::filesystem::path& file, std::string_view bytes) {
  try {
    return FileLocations::createFolder(file.parent_path()) && FileLocations::writeAtomically(file, bytes);
  } catch (const std::exception& error) {
    Log::error("Cannot write {}: {}", file.string(), error.what());
    return false;
  }
}

size_t LumoPagesFeedFiles::removeUnfinishedWrites() {
  const auto top = topFolder();
  const std::string header = headerFile().filename().string();
  const std::string headerTag = headerTagFile().filename().string();
  size_t removed = FileLocations::removeUnfinishedWritesIn(
      top, [&](std::string_view name) { return name == header || name == headerTag; });
  std::error_code error;
  for (std::filesystem::directory_iterator it(top, error), end; !error && it != end; it.increment(error)) {
    // Only the section folders the feed made: a link is no folder of its own.
    std::error_code typeError;
    if (!std::filesystem::is_directory(it->symlink_status(typeError))) continue;
    removed += FileLocations::removeUnfinishedWritesIn(
        it->path(), [](std::string_view name) { return name == kSectionFileName || name == kTagFileName; });
  }
  return removed;
}

bool LumoPagesFeedFiles::isSendableTag(std::string_view tag) {
  return !tag.empty() && std::none_of(tag.begin(), tag.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

std::string LumoPagesFeedFiles::headerURLString(std::string_view path) {
  return ServerConfiguration::shared()
      ->address(ServerRole::ProductWebHost, ServerPort::Site, HostChoice::Production)
      .url(path);
}

std::optional<std::string> LumoPagesFeedFiles::sectionURL(std::string_view url) {
  // The transport's rule: https as it stands, plain http as it stands only
  // on this machine's loopback (the test servers), plain http elsewhere over
  // https on the same host.
  const std::string scheme = URLComponents::schemeOf(url);
  if (scheme == "https" && startsWithIgnoringCase(url, "https://")) return std::string(url);
  if (scheme == "http" && startsWithIgnoringCase(url, "http://")) {
    // The host is read from the address as it is sent, escaped (a section
    // name with a space leaves one in its path).
    const auto parts = URLComponents::parse(withAdvertisingIdentifier(url, ""));
    if (parts && URLComponents::isLoopbackHost(parts->host)) return std::string(url);
  }
  auto upgraded = URLComponents::withHttpsScheme(url);
  if (upgraded) Log::warning("Lumo Pages section address {} is not https; using https", url);
  return upgraded;
}

std::string LumoPagesFeedFiles::withAdvertisingIdentifier(std::string_view url,
                                                          std::string_view advertisingIdentifier) {
  // Escapes already in the address stay as they are; a bare "%" is escaped.
  // The host keeps its brackets: escaped, an IPv6 literal names no host.
  const size_t pathStart = endOfAuthority(url);
  std::string address = URLComponents::percentEncoded(url.substr(0, pathStart),
                                                      std::string(kQueryCharacters) + std::string(kHostBrackets),
                                                      /*keepEscapes=*/true) +
                        URLComponents::percentEncoded(url.substr(pathStart), kQueryCharacters, /*keepEscapes=*/true);
  if (advertisingIdentifier.empty()) return address;
  address += address.find('?') == std::string::npos ? "?adid=" : "&adid=";
  // The value may not end the parameter or start another.
  std::string valueCharacters(kQueryCharacters);
  std::erase_if(valueCharacters, [](char c) { return c == '&' || c == '=' || c == '+'; });
  return address + URLComponents::percentEncoded(advertisingIdentifier, valueCharacters);
}

}  // namespace kestrova
