#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova {

// What an application link ("quillary://...") asks for, read from its text:
// a directory listing ("quillary://details?id=12") or a feed item of a
// section ("quillary://magazine_details?sectionName=..&sectionType=1&id=7"),
// each with an optional "medium". A link that holds both forms is a details
// link.
//
// The query is split at "&" first, then each key and value is
// percent-decoded, and keys match exactly: "pnid=5&id=12" gives id 12, and an
// "id=" inside another value is not an id.
class QuillaryLink {
 public:
  enum class Form { None, Details, MagazineDetails };

  static QuillaryLink parse(std::string_view url);

  Form form() const { return form_; }
  // Details: the listing id when the link names one that can be shown (0 or
  // more, within 32 bits); none makes the link fail.
  std::optional<int32_t> listingId() const;
  // Magazine details: the section's name and type text (none when absent)
  // and the item id (-1 when the link has no "id").
  const std::optional<std::string>& sectionName() const { return sectionName_; }
  const std::optional<std::string>& sectionType() const { return sectionType_; }
  int32_t itemId() const;
  const std::optional<std::string>& medium() const { return medium_; }

  // The first value of a key in the query; none when the key is absent.
  std::optional<std::string> value(std::string_view key) const;

  // Percent escapes decoded; a "%" that starts no escape stays as it is.
  static std::string percentDecode(std::string_view text);

 private:
  Form form_ = Form::None;
  std::vector<std::pair<std::string, std::string>> query_;
  std::optional<std::string> sectionName_;
  std::optional<std::string> sectionType_;
  std::optional<std::string> medium_;
};

}  // namespace kestrova
