#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrova {

// A member of the feed whose kind is not the one read there (a list where a
// number is read, a text where a list is read, ...). It stops the read of the
// whole file; its text says which member.
class LumoPagesFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How the feed's JSON values are read. Integers: a number drops its fraction,
// true and false read 1 and 0, a text reads its leading decimal number, all
// saturating at the 32-bit limits. Decimals likewise, as 32-bit floats. Texts
// must be texts. Every reader throws LumoPagesFormatError for a value of the
// wrong kind; the file readers catch it.
class LumoPagesJSONValue {
 public:
  // The member, or nullptr when absent. REQUIRES: `object` is an object.
  static const nlohmann::json* member(const nlohmann::json& object, std::string_view key);

  static int32_t integer(const nlohmann::json& value, std::string_view key);
  static float decimal(const nlohmann::json& value, std::string_view key);
  static const std::string& text(const nlohmann::json& value, std::string_view key);
  static const nlohmann::json::array_t& list(const nlohmann::json& value, std::string_view key);
  static const nlohmann::json& object(const nlohmann::json& value, std::string_view key);
  // A link's value: a text as it stands, a number in its JSON form.
  static std::string linkData(const nlohmann::json& value, std::string_view key);

  // The member read as an integer, `absent` when there is none.
  static int32_t integerMember(const nlohmann::json& object, std::string_view key, int32_t absent = 0);
  static std::optional<std::string> textMember(const nlohmann::json& object, std::string_view key);

  // A text's leading integer: white space, a sign, digits; 0 without digits;
  // the nearest 32-bit limit beyond them.
  static int32_t leadingInteger(std::string_view text);

  // Every null that is the value of an object member becomes the empty text:
  // in the object, in the objects it holds, and in the objects that stand
  // directly in its lists (lists inside lists are not entered). In place.
  static void cleanNulls(nlohmann::json& object);
  // The same on a copy. Anything but an object comes back unchanged.
  static nlohmann::json checkJSONDictForNulls(const nlohmann::json& object);

  // Parses a feed file whose top level must be an object, and cleans its
  // nulls. On failure gives none and the line to log in *failure: a syntax
  // error (a scalar at the top level counts as one) is `syntaxMessage`
  // followed by the parser's description; a list is `listMessage`.
  static std::optional<nlohmann::json> parseFile(std::string_view bytes, std::string_view syntaxMessage,
                                                 std::string_view listMessage, std::string* failure);
  // The version of a parsed file's "data" (0 when absent); the feed reads
  // versions 1100 to 1199.
  static bool isSupportedVersion(const nlohmann::json& data);
};

}  // namespace kestrova
