/*
 * Reads the feed header's bytes into a LumoPagesHeaderFile. parseFile checks the syntax and the
 * top-level shape and cleans nulls, the version of "data" is checked, and then the three section
 * lists are appended in a fixed order. A LumoPagesFormatError, or any other std::exception a
 * reader throws, is caught and its text becomes the failure line, so one member of the wrong kind
 * rejects the whole header.
 */
#include "feed/LumoPagesHeaderFile.h"

#include "feed/LumoPagesJSONValue.h"

#include <utility>

namespace kestrova {
namespace {

using json = nlohmann::json;
using Value = LumoPagesJSONValue;

constexpr std::string_view kHeaderSyntaxError =
    "Error attempting to read Lumo Pages header data from JSON file using JSON serialization";
constexpr std::string_view kHeaderListError = "Cannot read Lumo Pages header data from JSON file, incorrect format!";
constexpr std::string_view kHeaderVersionError = "Unsupported version of Lumo Pages JSON header file!";

// An absent list adds nothing. A member that is present but is not a list, or an entry that is not
// an object, throws and ends the read.
void appendSections(const json& data, std::string_view key, int32_t type, LumoPagesHeaderFile& header) {
  const json* list = Value::member(data, key);
  if (!list) return;
  size_t taken = 0;
  for (const json& entry : Value::list(*list, key)) {
    const json& section = Value::object(entry, key);
    auto name = Value::textMember(section, "name");
    // The name is read before the bound check so that a skipped entry's name can be recorded. A
    // name of the wrong kind still throws for a skipped entry. With a bound of 1000, entries 0 to
    // 999 are kept. Because skippedSections is shared by all three types, firstSkippedSection
    // names the first overflow in the order magazine, classifieds, notifications.
    if (taken++ >= LumoPagesHeaderFile::kMaxSectionsPerType) {
      if (header.skippedSections++ == 0) header.firstSkippedSection = name.value_or("");
      continue;
    }
    // The name stays optional, while an absent url becomes the empty text.
    header.sections.push_back(std::make_shared<LumoPagesSectionInfo>(
        std::move(name), Value::textMember(section, "url").value_or(""), type));
  }
}

}  // namespace

std::optional<LumoPagesHeaderFile> LumoPagesHeaderFile::parse(std::string_view bytes, std::string* failure) {
  try {
    const auto top = Value::parseFile(bytes, kHeaderSyntaxError, kHeaderListError, failure);
    if (!top) return std::nullopt;
    const json* data = Value::member(*top, "data");
    // Both an absent "data" and a version outside 1100 to 1199 give the version message. A "data"
    // that is not an object throws instead, and the exception's text is what reaches *failure.
    if (!data || !Value::isSupportedVersion(Value::object(*data, "data"))) {
      if (failure) *failure = std::string(kHeaderVersionError);
      return std::nullopt;
    }
    LumoPagesHeaderFile header;
    // The eTag may be absent, and the header is still read.
    header.eTag = Value::textMember(*data, "eTag");
    appendSections(*data, "magazineSections", LumoPagesSectionInfo::kMagazine, header);
    appendSections(*data, "classifiedSections", LumoPagesSectionInfo::kClassifieds, header);
    appendSections(*data, "notificationSections", LumoPagesSectionInfo::kNotifications, header);
    return header;
  } catch (const std::exception& error) {
    if (failure) *failure = error.what();
    return std::nullopt;
  }
}

}  // namespace kestrova
