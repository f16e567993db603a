#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace kestrova {
namespace {

// libplist counts dates from 2001-01-01, the phone's reference date.
constexpr double kReferenceDate = 978307200.0;
constexpr uint32_t kMaxBytes = 0xFFFFFFFFu;

struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

nlohmann::json toJson(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return bool(b);
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      return int64_t(v);
    }
    case PLIST_REAL: {
      double v = 0;
      plist_get_real_val(node, &v);
      return v;
    }
    case PLIST_STRING: {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      std::string text = s ? s : "";
      std::free(s);
      return text;
    }
    case PLIST_KEY: {
      char* s = nullptr;
      plist_get_key_val(node, &s);
      std::string text = s ? s : "";
      std::free(s);
      return text;
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      uint64_t length = 0;
      plist_get_data_val(node, &bytes, &length);
      std::vector<uint8_t> data(bytes, bytes + length);
      std::free(bytes);
      return nlohmann::json::binary(std::move(data));
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      return PropertyList::makeDate(kReferenceDate + sec + usec / 1e6);
    }
    case PLIST_ARRAY: {
      auto array = nlohmann::json::array();
      const uint32_t n = plist_array_get_size(node);
      for (uint32_t i = 0; i < n; ++i) array.push_back(toJson(plist_array_get_item(node, i)));
      return array;
    }
    case PLIST_DICT: {
      auto object = nlohmann::json::object();
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, it, &key, &value);
        if (!key) break;
        object[key] = toJson(value);
        std::free(key);
      }
      std::free(it);
      return object;
    }
    case PLIST_UID: {
      uint64_t v = 0;
      plist_get_uid_val(node, &v);
      return int64_t(v);
    }
    default:
      return nullptr;
  }
}

plist_t fromJson(const nlohmann::json& value) {
  using T = nlohmann::json::value_t;
  if (auto date = PropertyList::dateValue(value)) {
    const double sinceReference = *date - kReferenceDate;
    const double whole = std::floor(sinceReference);
    return plist_new_date(int32_t(whole), int32_t(std::lround((sinceReference - whole) * 1e6)));
  }
  switch (value.type()) {
    case T::boolean: return plist_new_bool(value.get<bool>());
    case T::number_integer: return plist_new_uint(uint64_t(value.get<int64_t>()));
    case T::number_unsigned: return plist_new_uint(value.get<uint64_t>());
    case T::number_float: return plist_new_real(value.get<double>());
    case T::string: return plist_new_string(value.get_ref<const std::string&>().c_str());
    case T::binary: {
      const auto& bytes = value.get_binary();
      return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case T::array: {
      plist_t array = plist_new_array();
      for (const auto& item : value) {
        plist_t child = fromJson(item);
        if (!child) {
          plist_free(array);
          return nullptr;
        }
        plist_array_append_item(array, child);
      }
      return array;
    }
    case T::object: {
      plist_t dict = plist_new_dict();
      for (const auto& [key, item] : value.items()) {
        plist_t child = fromJson(item);
        if (!child) {
          plist_free(dict);
          return nullptr;
        }
        plist_dict_set_item(dict, key.c_str(), child);
      }
      return dict;
    }
    default:
      return nullptr;
  }
}

}  // namespace

std::optional<nlohmann::json> PropertyList::parse(std::string_view bytes, Error* error) {
  plist_t root = nullptr;
  if (!bytes.empty() && bytes.size() < kMaxBytes) plist_from_memory(bytes.data(), uint32_t(bytes.size()), &root);
  if (!root) {
    setError(error, Error(3840, "The data is not a valid property list."));
    return std::nullopt;
  }
  PlistPtr owner(root);
  return toJson(root);
}

std::optional<std::string> PropertyList::serialize(const nlohmann::json& value, Format format) {
  PlistPtr root(fromJson(value));
  if (!root) return std::nullopt;
  char* bytes = nullptr;
  uint32_t length = 0;
  if (format == Format::Xml) {
    plist_to_xml(root.get(), &bytes, &length);
  } else {
    plist_to_bin(root.get(), &bytes, &length);
  }
  if (!bytes) return std::nullopt;
  std::string out(bytes, length);
  if (format == Format::Xml) {
    plist_to_xml_free(bytes);
  } else {
    plist_to_bin_free(bytes);
  }
  return out;
}

nlohmann::json PropertyList::makeDate(TimeInterval secondsSince1970) {
  return nlohmann::json{{"$date", secondsSince1970}};
}

bool PropertyList::isDate(const nlohmann::json& value) {
  return value.is_object() && value.size() == 1 && value.contains("$date") && value["$date"].is_number();
}

std::optional<TimeInterval> PropertyList::dateValue(const nlohmann::json& value) {
  if (!isDate(value)) return std::nullopt;
  return value["$date"].get<double>();
}

}  // namespace kestrova
