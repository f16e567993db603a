/*
 * Fills one RecordClass and its DetailDbInfo from a reply object, one section at a time, in the
 * order read() sets. Each helper reads a single member, treats a null or missing one as absent,
 * and throws BadReply at the first member of the wrong kind or range. read() catches that, so the
 * caller gets either a whole listing or none with the reason. The record being filled is the only
 * state the section readers share, and readAddress reads a value that read() wrote earlier.
 */
#include "detail/ListingReplyReader.h"

#include "platform/foundation/NumericText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>

namespace kestrova {
namespace {

using json = nlohmann::json;

// Thrown inside read() only, to abandon a reply at its first fault.
struct BadReply {
  std::string reason;
};

// Returns a pointer into the reply, valid only while the reply lives; it is null for both a
// missing key and a JSON null.
const json* member(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

// The longest start of `s` of at most `limit` bytes that does not end inside
// a UTF-8 character.
std::string bounded(const std::string& s, size_t limit) {
  if (s.size() <= limit) return s;
  // s[end] exists because size > limit here. The loop steps back over continuation bytes
  // (10xxxxxx) to the lead byte, which is then dropped too: with limit 4096 and an "é" (C3 A9) at
  // bytes 4095–4096, s[4096] is A9, end falls to 4095 and 4095 bytes are kept.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return s.substr(0, end);
}

BadReply wrongKind(const char* key, const char* expected) {
  return BadReply{std::string("\"") + key + "\" is not " + expected};
}

BadReply outOfRange(const char* key) { return BadReply{std::string("\"") + key + "\" is out of range"}; }

std::optional<std::string> text(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  // A number or list in place of a text throws rather than being converted.
  if (!value->is_string()) throw wrongKind(key, "a text");
  return bounded(value->get_ref<const std::string&>(), ListingReplyReader::kMaxTextBytes);
}

template <typename Int>
Int inRange(std::integral auto value, const char* key) {
  // std::in_range compares without sign conversion, so 3000000000 for an int32_t, or -5 for a
  // uint64_t phone number, throws instead of wrapping.
  if (!std::in_range<Int>(value)) throw outOfRange(key);
  return static_cast<Int>(value);
}

template <typename Int>
Int truncated(double value, const char* key) {
  // 2 * (max / 2 + 1) is the power of two just above max, exact as a double.
  constexpr double kAboveMax = 2.0 * static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1);
  // Comparing with max itself would fail for uint64_t: its max rounds up to 2^64 as a double, so
  // 2^64 would pass and overflow the cast. For int32_t, kAboveMax is 2 * 1073741824 = 2147483648.
  const double whole = std::trunc(value);
  // The test is negated so that NaN, which fails every comparison, is refused too. Example: 3.9
  // becomes 3, and -0.5 becomes 0 even for uint64_t.
  if (!(whole >= static_cast<double>(std::numeric_limits<Int>::min()) && whole < kAboveMax)) throw outOfRange(key);
  return static_cast<Int>(whole);
}

template <typename Int>
std::optional<Int> integer(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  switch (value->type()) {
    case json::value_t::number_unsigned: return inRange<Int>(value->get<uint64_t>(), key);
    case json::value_t::number_integer: return inRange<Int>(value->get<int64_t>(), key);
    case json::value_t::number_float: return truncated<Int>(value->get<double>(), key);
    case json::value_t::boolean: return static_cast<Int>(value->get<bool>() ? 1 : 0);
    case json::value_t::string: {
      const int64_t number = NumericText::integerValue(value->get_ref<const std::string&>());
      // The reading saturates at the 64-bit limits: a number that long is out of range.
      if (number == std::numeric_limits<int64_t>::max() || number == std::numeric_limits<int64_t>::min()) {
        throw outOfRange(key);
      }
      // A text holding exactly a 64-bit limit is refused along with the saturated ones, since the
      // two can't be told apart.
      return inRange<Int>(number, key);
    }
    default: throw wrongKind(key, "a number");
  }
}

std::optional<bool> flag(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  switch (value->type()) {
    case json::value_t::boolean: return value->get<bool>();
    case json::value_t::number_unsigned:
    case json::value_t::number_integer:
    // A number is true when non-zero: 0.0 is false and 2 is true. An array or object falls to the
    // default and throws.
    case json::value_t::number_float: return value->get<double>() != 0;
    case json::value_t::string: return NumericText::booleanValue(value->get_ref<const std::string&>());
    default: throw wrongKind(key, "a flag");
  }
}

// The list's first entries, at most kMaxListEntries; empty when absent.
std::span<const json> list(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value) return {};
  if (!value->is_array()) throw wrongKind(key, "a list");
  const auto& entries = value->get_ref<const json::array_t&>();
  // The span points into the reply's own array and must not outlive it. Entries past
  // kMaxListEntries are never looked at, not even to check their kind.
  return std::span<const json>(entries.data(), std::min(entries.size(), ListingReplyReader::kMaxListEntries));
}

const json& objectEntry(const json& entry, const char* listKey) {
  if (!entry.is_object()) throw BadReply{std::string("an entry of \"") + listKey + "\" is not an object"};
  return entry;
}

void setText(const json& object, const char* key, RecordClass& record, void (RecordClass::*setter)(std::string)) {
  // An absent member leaves the record's current value untouched rather than clearing it.
  if (auto value = text(object, key)) (record.*setter)(std::move(*value));
}

void readNames(const json& reply, RecordClass& record) {
  // These four must fit 32 bits; a larger value abandons the whole reply, not just the field.
  if (auto id = integer<int32_t>(reply, "recordId")) record.setListingDbId(*id);
  if (auto category = integer<int32_t>(reply, "category")) record.setCategory(*category);
  if (auto style = integer<int32_t>(reply, "displayStyle")) record.setDisplayStyle(*style);
  if (auto code = integer<int32_t>(reply, "databaseCountryDialingCode")) record.setDatabaseCountryDialingCode(*code);
  setText(reply, "lastName", record, &RecordClass::setLastName);
  setText(reply, "firstName", record, &RecordClass::setFirstName);
  setText(reply, "suffix", record, &RecordClass::setSuffix);
  setText(reply, "spouseName", record, &RecordClass::setSpouseName);
  setText(reply, "companyName", record, &RecordClass::setCompanyName);
  setText(reply, "maidenName", record, &RecordClass::setMaidenName);
  setText(reply, "titleMain", record, &RecordClass::setTitle);
  setText(reply, "titleSpouse", record, &RecordClass::setSpouseTitle);
}

void readCategories(const json& reply, RecordClass& record) {
  for (const json& entry : list(reply, "yellowPagesCategories")) {
    if (!entry.is_string()) throw BadReply{"an entry of \"yellowPagesCategories\" is not a text"};
    record.yellowPageCategoryDescs().push_back(
        bounded(entry.get_ref<const std::string&>(), ListingReplyReader::kMaxTextBytes));
  }
}

void readAddress(const json& reply, RecordClass& record) {
  const auto addresses = list(reply, "addresses");
  // Only the first address is read; any later entries are ignored.
  if (!addresses.empty()) {
    const json& address = objectEntry(addresses.front(), "addresses");
    setText(address, "building", record, &RecordClass::setBuildingName);
    setText(address, "houseNumber", record, &RecordClass::setHouseNumber);
    setText(address, "streetName", record, &RecordClass::setStreetName);
    setText(address, "apartment", record, &RecordClass::setApartment);
    setText(address, "neighborhood", record, &RecordClass::setNeighborhood);
    setText(address, "city", record, &RecordClass::setCity);
    setText(address, "state", record, &RecordClass::setState);
    setText(address, "zip", record, &RecordClass::setZip);
    setText(address, "countryCode", record, &RecordClass::setCountryCode);
  }
  // Must run after read() has set databaseCountryCode: with no address, or none carrying
  // "countryCode", the record takes the database's code.
  if (record.countryCode().empty()) record.setCountryCode(record.databaseCountryCode());
}

void readPhones(const json& reply, RecordClass& record) {
  const auto phones = list(reply, "phones");
  // Always fills exactly two slots, so the extension and type lists grow by two per call. A slot
  // without an entry gets number 0 and empty texts; entries after the second are not checked.
  for (size_t slot = 0; slot < 2; ++slot) {
    uint64_t number = 0;
    std::string extension, type;
    if (slot < phones.size()) {
      const json& phone = objectEntry(phones[slot], "phones");
      // Read as uint64_t, so a negative number throws and 5551234.0 becomes 5551234.
      number = integer<uint64_t>(phone, "phoneNumber").value_or(0);
      extension = text(phone, "phoneExtension").value_or("");
      type = text(phone, "phoneType").value_or("");
    }
    record.phoneNumbers()[slot] = number;
    record.phoneExtensions().push_back(std::move(extension));
    record.phoneTypes().push_back(std::move(type));
  }
}

void readInternets(const json& reply, RecordClass& record) {
  for (const json& entry : list(reply, "internets")) {
    const json& internet = objectEntry(entry, "internets");
    const auto type = text(internet, "internetType");
    const auto address = text(internet, "internetAddress");
    // An absent type matches neither kind. When several entries share a kind, the last one wins,
    // and an entry without an address sets the value to empty.
    if (type == "Email") record.setEmail(address.value_or(""));
    if (type == "Web") record.setWebSite(address.value_or(""));
  }
}

DetailDbInfo readDbInfo(const json& reply) {
  DetailDbInfo info;
  info.dbName = text(reply, "dbName");
  info.dbDisplayName = text(reply, "dbDisplayName");
  // A numeric version is printed as an integer, so 12.7 becomes "12". Any other kind goes to
  // text(), which keeps a text and throws on a boolean, list or object.
  if (const json* version = member(reply, "dbVersionCode"); version && version->is_number()) {
    info.dbVersionString = std::to_string(*integer<int64_t>(reply, "dbVersionCode"));
  } else {
    info.dbVersionString = text(reply, "dbVersionCode");
  }
  info.dbCountryCode = text(reply, "databaseCountryCode");
  info.dbUnregisteredNumberVisible = flag(reply, "dbUnregisteredNumberVisible");
  info.dbUnregisteredNumberDialable = flag(reply, "dbUnregisteredNumberDialable");
  return info;
}

}  // namespace

std::optional<ListingReplyReader::Listing> ListingReplyReader::read(const json& reply, std::string* reason) {
  if (!reply.is_object()) {
    if (reason) *reason = "the reply is not an object";
    return std::nullopt;
  }
  try {
    Listing listing;
    RecordClass& record = listing.record;
    readNames(reply, record);
    // Must come before readAddress, whose country fallback reads this value.
    setText(reply, "databaseCountryCode", record, &RecordClass::setDatabaseCountryCode);
    setText(reply, "memoText", record, &RecordClass::setMemoText);
    readCategories(reply, record);
    readAddress(reply, record);
    readPhones(reply, record);
    readInternets(reply, record);
    listing.dbInfo = readDbInfo(reply);
    // A fetched listing links to nothing in a location and carries its categories as texts.
    record.links().fill(0);
    record.linkTypes().fill(0);
    record.yellowPagesCategories().fill(0);
    return listing;
  } catch (const BadReply& bad) {
    if (reason) *reason = bad.reason;
  } catch (const std::exception&) {
    if (reason) *reason = "the reply could not be read";
  }
  return std::nullopt;
}

}  // namespace kestrova
