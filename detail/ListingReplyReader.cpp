#include "detail/ListingReplyReader.h"

#include <charconv>
#include <cstdint>
#include <utility>

namespace kestrova {
namespace {

using json = nlohmann::json;

// Thrown inside read() only, to abandon a reply at its first fault.
struct BadReply {
  std::string reason;
};

const json* member(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

std::optional<std::string> text(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) throw BadReply{std::string("\"") + key + "\" is not a text"};
  const auto& s = value->get_ref<const std::string&>();
  if (s.size() > ListingReplyReader::kMaxTextBytes) throw BadReply{std::string("\"") + key + "\" is too long"};
  return s;
}

template <typename Int>
std::optional<Int> integer(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  if (value->is_number_integer()) {
    if (value->is_number_unsigned()) {
      const auto u = value->get<uint64_t>();
      if (std::in_range<Int>(u)) return static_cast<Int>(u);
    } else {
      const auto i = value->get<int64_t>();
      if (std::in_range<Int>(i)) return static_cast<Int>(i);
    }
  } else if (value->is_string()) {
    const auto& s = value->get_ref<const std::string&>();
    Int parsed{};
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), parsed);
    if (!s.empty() && error == std::errc() && end == s.data() + s.size()) return parsed;
  }
  throw BadReply{std::string("\"") + key + "\" is not a whole number in range"};
}

std::optional<bool> flag(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  const auto number = integer<int64_t>(object, key);
  return number && *number != 0;
}

const json* list(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value) return nullptr;
  if (!value->is_array()) throw BadReply{std::string("\"") + key + "\" is not a list"};
  if (value->size() > ListingReplyReader::kMaxListEntries) throw BadReply{std::string("\"") + key + "\" is too long"};
  return value;
}

const json& objectEntry(const json& entry, const char* listKey) {
  if (!entry.is_object()) throw BadReply{std::string("an entry of \"") + listKey + "\" is not an object"};
  return entry;
}

void setText(const json& object, const char* key, RecordClass& record, void (RecordClass::*setter)(std::string)) {
  if (auto value = text(object, key)) (record.*setter)(std::move(*value));
}

void readNames(const json& reply, RecordClass& record) {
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
  const json* categories = list(reply, "yellowPagesCategories");
  if (!categories) return;
  for (const json& entry : *categories) {
    if (!entry.is_string()) throw BadReply{"an entry of \"yellowPagesCategories\" is not a text"};
    if (entry.get_ref<const std::string&>().size() > ListingReplyReader::kMaxTextBytes) {
      throw BadReply{"an entry of \"yellowPagesCategories\" is too long"};
    }
    record.yellowPageCategoryDescs().push_back(entry.get<std::string>());
  }
}

void readAddress(const json& reply, RecordClass& record) {
  const json* addresses = list(reply, "addresses");
  if (addresses && !addresses->empty()) {
    const json& address = objectEntry(addresses->front(), "addresses");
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
  if (record.countryCode().empty()) record.setCountryCode(record.databaseCountryCode());
}

void readPhones(const json& reply, RecordClass& record) {
  const json* phones = list(reply, "phones");
  for (size_t slot = 0; slot < 2; ++slot) {
    uint64_t number = 0;
    std::string extension, type;
    if (phones && slot < phones->size()) {
      const json& phone = objectEntry((*phones)[slot], "phones");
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
  const json* internets = list(reply, "internets");
  if (!internets) return;
  for (const json& entry : *internets) {
    const json& internet = objectEntry(entry, "internets");
    const auto type = text(internet, "internetType");
    const auto address = text(internet, "internetAddress");
    if (type == "Email") record.setEmail(address.value_or(""));
    if (type == "Web") record.setWebSite(address.value_or(""));
  }
}

DetailDbInfo readDbInfo(const json& reply) {
  DetailDbInfo info;
  info.dbName = text(reply, "dbName");
  info.dbDisplayName = text(reply, "dbDisplayName");
  if (const json* version = member(reply, "dbVersionCode"); version && version->is_number_integer()) {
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
