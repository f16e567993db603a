/*
 * Reads an application link into a QuillaryLink. parse decodes the whole address to find which
 * form it names and splits the raw query into decoded key and value pairs. The accessors look keys
 * up in those pairs with value. Section name, section type and medium are read once in parse. The
 * two ids are converted on each call.
 */
#include "shell/QuillaryLink.h"

#include "platform/foundation/NumericText.h"

#include <limits>

namespace kestrova {
namespace {

// Both forms are searched anywhere in the decoded address, not only at its start.
constexpr std::string_view kDetailsForm = "quillary://details?";
constexpr std::string_view kMagazineForm = "quillary://magazine_details";

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The query is the text after the first "?" and before any "#". It is empty when there is no "?".
std::string_view queryOf(std::string_view url) {
  const size_t question = url.find('?');
  if (question == std::string_view::npos) return {};
  std::string_view query = url.substr(question + 1);
  return query.substr(0, query.find('#'));
}

std::vector<std::pair<std::string, std::string>> splitQuery(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    // Empty parts, as in "a&&b", add no pair. A part with no "=" gives its key an empty value.
    if (!part.empty()) {
      const size_t eq = part.find('=');
      pairs.emplace_back(
          QuillaryLink::percentDecode(part.substr(0, eq)),
          eq == std::string_view::npos ? std::string() : QuillaryLink::percentDecode(part.substr(eq + 1)));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return pairs;
}

}  // namespace

std::string QuillaryLink::percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs two characters after the "%" and both must be hex digits. "%4" at the end
    // and "%zz" are copied as they are.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hexDigit(text[i + 1]);
      const int low = hexDigit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

QuillaryLink QuillaryLink::parse(std::string_view url) {
  QuillaryLink link;
  // The form is looked for in the decoded text, so a fully escaped "quillary%3A%2F%2Fdetails%3F"
  // also counts as a details link.
  const std::string decoded = percentDecode(url);
  // The query is split from the raw address, so an escaped "%26" inside a value stays part of that
  // value instead of starting a new pair.
  link.query_ = splitQuery(queryOf(url));
  link.medium_ = link.value("medium");
  if (decoded.find(kDetailsForm) != std::string::npos) {
    link.form_ = Form::Details;
  } else if (decoded.find(kMagazineForm) != std::string::npos) {
    link.form_ = Form::MagazineDetails;
    link.sectionName_ = link.value("sectionName");
    link.sectionType_ = link.value("sectionType");
  }
  return link;
}

std::optional<std::string> QuillaryLink::value(std::string_view key) const {
  for (const auto& [k, v] : query_) {
    if (k == key) return v;
  }
  return std::nullopt;
}

std::optional<int32_t> QuillaryLink::listingId() const {
  const auto text = value("id");
  if (!text) return std::nullopt;
  const int64_t id = NumericText::integerValue(*text);
  // Negative ids and ids over 2147483647, such as 3000000000, give none.
  if (id < 0 || id > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(id);
}

int32_t QuillaryLink::itemId() const {
  const auto text = value("id");
  if (!text) return -1;
  const int64_t id = NumericText::integerValue(*text);
  // Unlike listingId, a negative id in 32-bit range, such as -5, is returned as it is. -1 is
  // returned both for an absent id and for one outside 32 bits.
  if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max()) return -1;
  return static_cast<int32_t>(id);
}

}  // namespace kestrova
