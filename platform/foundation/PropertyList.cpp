#include "platform/foundation/PropertyList.h"

#include "platform/foundation/FileLocations.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>
#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace kestrova {
namespace {

// libplist counts dates from 2001-01-01, the phone's reference date.
constexpr double kReferenceDate = 978307200.0;
constexpr uint32_t kMaxBytes = 0xFFFFFFFFu;

struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

constexpr std::string_view kBinaryMagic = "bplist00";

uint64_t bigEndianAt(std::string_view bytes, uint64_t offset, unsigned size) {
  uint64_t value = 0;
  for (unsigned k = 0; k < size; ++k) value = value << 8 | static_cast<uint8_t>(bytes[offset + k]);
  return value;
}

// The container nesting of an XML list: <array> and <dict> elements inside
// each other, comments, character data, declarations and processing
// instructions passed over as the XML parser does. True when it stays within
// maxDepth.
bool xmlNestingWithin(std::string_view text, size_t maxDepth) {
  const auto startsAt = [&](size_t at, std::string_view what) { return text.compare(at, what.size(), what) == 0; };
  const auto skipPast = [&](size_t at, std::string_view end) {
    const size_t found = text.find(end, at);
    return found == std::string_view::npos ? text.size() : found + end.size();
  };
  // A container element name ends with '>', '/' or white space.
  const auto containerAt = [&](size_t at) {
    for (std::string_view name : {std::string_view("array"), std::string_view("dict")}) {
      if (!startsAt(at, name)) continue;
      const size_t after = at + name.size();
      if (after >= text.size()) return true;
      const char c = text[after];
      if (c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n') return true;
    }
    return false;
  };
  size_t depth = 0;
  size_t at = text.find('<');
  while (at != std::string_view::npos && at < text.size()) {
    if (startsAt(at, "<!--")) {
      at = skipPast(at + 4, "-->");
    } else if (startsAt(at, "<![CDATA[")) {
      at = skipPast(at + 9, "]]>");
    } else if (startsAt(at, "<?")) {
      at = skipPast(at + 2, "?>");
    } else if (startsAt(at, "<!")) {
      at = skipPast(at + 2, ">");
    } else {
      const bool closing = startsAt(at, "</");
      const size_t nameAt = at + (closing ? 2 : 1);
      const size_t end = skipPast(nameAt, ">");
      if (containerAt(nameAt)) {
        const bool selfClosing = !closing && end >= 2 && text[end - 2] == '/';
        if (closing) {
          depth -= depth > 0;
        } else if (!selfClosing && ++depth > maxDepth) {
          return false;
        }
      }
      at = end;
    }
    at = text.find('<', at);
  }
  return true;
}

// The shape of a binary list ("bplist00": objects, a table of their offsets
// and a 32-byte trailer), walked from the top object without recursion; an
// object reached twice is walked once. True when the arrays, sets and
// dictionaries nest at most maxDepth levels and the list, with every shared
// object expanded as libplist builds it, has at most maxNodes objects (a few
// hundred bytes of shared references can otherwise stand for billions).
// False also for a reference outside the object table, a container that
// contains itself, or a string holding a zero character.
bool binaryShapeWithin(std::string_view bytes, size_t maxDepth, uint64_t maxNodes) {
  constexpr uint64_t kTrailer = 32;
  if (bytes.size() < kBinaryMagic.size() + kTrailer) return false;
  const uint64_t end = bytes.size() - kTrailer;
  const unsigned offsetSize = static_cast<uint8_t>(bytes[end + 6]);
  const unsigned refSize = static_cast<uint8_t>(bytes[end + 7]);
  const uint64_t objects = bigEndianAt(bytes, end + 8, 8);
  const uint64_t top = bigEndianAt(bytes, end + 16, 8);
  const uint64_t table = bigEndianAt(bytes, end + 24, 8);
  if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objects == 0 || top >= objects ||
      table > end || objects > (end - table) / offsetSize) {
    return false;
  }

  struct Container {
    uint64_t refs = 0;   // offset of its first reference
    uint64_t count = 0;  // references
  };
  enum class Kind { kMalformed, kLeaf, kContainer };
  // An object's count: the marker's low half, or when that is 0xF the integer
  // object that follows. Stores the count and where its contents start.
  const auto countAt = [&](uint64_t at, uint64_t& count, uint64_t& contents) {
    count = static_cast<uint8_t>(bytes[at]) & 0x0F;
    contents = at + 1;
    if (count != 0x0F) return true;
    if (contents >= end || static_cast<uint8_t>(bytes[contents]) >> 4 != 0x1) return false;
    const unsigned size = 1u << (static_cast<uint8_t>(bytes[contents]) & 0x0F);
    if (size > 8 || end - contents - 1 < size) return false;
    count = bigEndianAt(bytes, contents + 1, size);
    contents += 1 + size;
    return true;
  };
  // A string holding a zero character: libplist's readers of keys and strings
  // assert against one (and abort), so such a list counts as damaged.
  const auto holdsZeroCharacter = [&](uint64_t at, unsigned type) {
    uint64_t count = 0, contents = 0;
    if (!countAt(at, count, contents)) return true;
    const uint64_t unit = type == 0x6 ? 2 : 1;  // 0x5 ASCII, 0x6 UTF-16
    if (contents > end || count > (end - contents) / unit) return true;
    for (uint64_t i = 0; i < count; ++i) {
      if (bigEndianAt(bytes, contents + i * unit, static_cast<unsigned>(unit)) == 0) return true;
    }
    return false;
  };
  const auto kindOf = [&](uint64_t object, Container& container) {
    const uint64_t at = bigEndianAt(bytes, table + object * offsetSize, offsetSize);
    if (at < kBinaryMagic.size() || at >= end) return Kind::kMalformed;
    const unsigned type = static_cast<uint8_t>(bytes[at]) >> 4;  // 0xA array, 0xB and 0xC sets, 0xD dictionary
    if (type == 0x5 || type == 0x6) return holdsZeroCharacter(at, type) ? Kind::kMalformed : Kind::kLeaf;
    if (type < 0xA || type > 0xD) return Kind::kLeaf;
    uint64_t count = 0, refs = 0;
    if (!countAt(at, count, refs)) return Kind::kMalformed;
    const uint64_t perEntry = type == 0xD ? 2 : 1;  // a dictionary has key and value references
    if (refs > end || count > (end - refs) / refSize / perEntry) return Kind::kMalformed;
    container = {refs, count * perEntry};
    return Kind::kContainer;
  };

  // Depth-first, keeping the open containers on `path`. A container's height
  // is 1 + the greatest height among its children, a leaf's 0; its node count
  // is 1 + its children's node counts.
  struct Frame {
    uint64_t object;
    Container container;
    uint64_t next = 0;
    uint64_t height = 1;
    uint64_t nodes = 1;
  };
  enum : uint8_t { kNew, kOpen, kDone };
  std::vector<uint8_t> state(objects, kNew);
  std::vector<uint32_t> height(objects, 0);
  std::vector<uint64_t> nodes(objects, 1);
  std::vector<Frame> path;
  const auto enter = [&](uint64_t object) {
    Container container;
    switch (kindOf(object, container)) {
      case Kind::kMalformed: return false;
      case Kind::kLeaf: state[object] = kDone; return true;
      case Kind::kContainer: break;
    }
    if (path.size() >= maxDepth) return false;
    state[object] = kOpen;
    path.push_back({object, container});
    return true;
  };
  // Adds a finished child to the open container; false past either bound.
  const auto addChild = [&](uint64_t child) {
    Frame& parent = path.back();
    parent.height = std::max<uint64_t>(parent.height, uint64_t{height[child]} + 1);
    parent.nodes += std::min(nodes[child], maxNodes);  // no overflow: both are at most maxNodes
    return parent.height <= maxDepth && parent.nodes <= maxNodes;
  };
  if (!enter(top)) return false;
  while (!path.empty()) {
    Frame& frame = path.back();
    if (frame.next == frame.container.count) {
      const uint64_t finished = frame.object;
      state[finished] = kDone;
      height[finished] = static_cast<uint32_t>(frame.height);
      nodes[finished] = frame.nodes;
      path.pop_back();
      if (!path.empty() && !addChild(finished)) return false;
      continue;
    }
    const uint64_t child = bigEndianAt(bytes, frame.container.refs + frame.next * refSize, refSize);
    ++frame.next;
    if (child >= objects || state[child] == kOpen) return false;  // outside the table, or a cycle
    if (state[child] == kDone) {
      if (!addChild(child)) return false;
      continue;
    }
    if (!enter(child)) return false;
    if (state[child] == kDone && !addChild(child)) return false;  // a leaf seen for the first time
  }
  return true;
}

// Whether libplist may build the list: nesting within maxDepth, and for a
// binary list no more objects than 65,536 or its size in bytes, whichever is
// more (a list that shares only strings and numbers stays below its size). An
// XML list builds no more objects than it has elements.
bool shapeWithin(std::string_view bytes, size_t maxDepth) {
  if (!bytes.starts_with(kBinaryMagic)) return xmlNestingWithin(bytes, maxDepth);
  return binaryShapeWithin(bytes, maxDepth, std::max<uint64_t>(uint64_t{1} << 16, bytes.size()));
}

// Thrown by toJson past PropertyList::kMaxDepth levels, caught by parse.
struct TooDeep {};

nlohmann::json toJson(plist_t node, size_t depth) {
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
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      return text ? std::string(text, length) : std::string();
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
      if (depth >= PropertyList::kMaxDepth) throw TooDeep();
      auto array = nlohmann::json::array();
      // An iterator: looking items up by index walks the list from its start each time.
      plist_array_iter it = nullptr;
      plist_array_new_iter(node, &it);
      std::unique_ptr<void, decltype(&std::free)> iterator(it, &std::free);
      for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(node, it, &item);
        if (!item) break;
        array.push_back(toJson(item, depth + 1));
      }
      return array;
    }
    case PLIST_DICT: {
      if (depth >= PropertyList::kMaxDepth) throw TooDeep();
      auto object = nlohmann::json::object();
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      std::unique_ptr<void, decltype(&std::free)> iterator(it, &std::free);
      for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, it, &key, &value);
        if (!key) break;
        std::unique_ptr<char, decltype(&std::free)> keyText(key, &std::free);
        object[key] = toJson(value, depth + 1);
      }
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
  if (!bytes.empty() && !shapeWithin(bytes, kMaxDepth)) {
    setError(error, Error(3840, fmt::format("The property list is damaged, nests deeper than {} levels or "
                                            "expands beyond what it holds.",
                                            kMaxDepth)));
    return std::nullopt;
  }
  plist_t root = nullptr;
  if (!bytes.empty() && bytes.size() < kMaxBytes) plist_from_memory(bytes.data(), uint32_t(bytes.size()), &root);
  if (!root) {
    setError(error, Error(3840, "The data is not a valid property list."));
    return std::nullopt;
  }
  PlistPtr owner(root);
  try {
    return toJson(root, 0);
  } catch (const TooDeep&) {
    setError(error, Error(3840, fmt::format("The property list nests deeper than {} levels.", kMaxDepth)));
    return std::nullopt;
  }
}

std::optional<nlohmann::json> PropertyList::readFile(const std::filesystem::path& file, Error* error) {
  std::string bytes;
  if (!FileLocations::readFile(file, bytes, error, kMaxFileBytes)) return std::nullopt;
  return parse(bytes, error);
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
