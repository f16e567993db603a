/*
 * Parses one section's JSON file into its filter tree and its items. parse checks the top-level
 * wrapper, the version and the section name, then reads the image URL templates, the filters and
 * finally the items, since each item is tagged against the filters already read. An item becomes
 * one copy per entry of its "locations" list, and each entry overrides the item's fields and, kind
 * by kind, its links. clone makes a deep copy in which each filter becomes one new object, however
 * often the tree and the items reach it.
 */
#include "feed/LumoPagesSectionFile.h"

#include "feed/LumoPagesJSONValue.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace kestrova {
namespace {

using json = nlohmann::json;
using Value = LumoPagesJSONValue;

// Failure lines passed to parseFile, or set when the version check fails.
constexpr std::string_view kSectionSyntaxError =
    "Error attempting to read Lumo Pages data from JSON file using JSON serialization";
constexpr std::string_view kSectionListError = "Cannot read Lumo Pages data from JSON file, incorrect format!";
constexpr std::string_view kSectionVersionError = "Unsupported version of Lumo Pages JSON file!";
constexpr const char* kDefaultLabel = "Default";

// Indexed by LumoPagesLinkKind: applyLinks casts each position to that enum, so this order must
// match it.
constexpr std::array<std::string_view, kLumoPagesLinkKindCount> kLinkKeys = {"quillary", "phone",   "sms",
                                                                             "email",    "web",     "address",
                                                                             "coordinate"};

// The fourteen link lists of an item or a location entry.
struct Links {
  // labels[k][i] labels values[k][i]: the readers push to both together, so each pair of lists
  // stays the same length.
  std::array<std::vector<std::string>, kLumoPagesLinkKindCount> values;
  std::array<std::vector<std::string>, kLumoPagesLinkKindCount> labels;
};

// The fields an item gives and a location entry may override.
struct ItemFields {
  int32_t id = 0;
  int32_t messageId = 0;
  int32_t messageTime = 0;
  int32_t defaultOrder = LumoPagesInfo::kNoDefaultOrder;
  // These defaults stay when neither the item nor its location entry gives the key; premiumLevel
  // starts at 1.
  int32_t premiumLevel = 1;
  int32_t dateStart = 0;
  int32_t dateEnd = 0;
  std::string premiumFooter;
  std::string icon;
  std::string title;
  std::optional<std::string> html;
  std::string info;
  std::vector<std::string> images;
  std::vector<int32_t> tags;
};

void readInteger(const json& object, std::string_view key, int32_t& into) {
  // An absent key leaves `into` as it was, which is how a location entry overrides only the keys
  // it names.
  if (const json* value = Value::member(object, key)) into = Value::integer(*value, key);
}

void readText(const json& object, std::string_view key, std::string& into) {
  if (const json* value = Value::member(object, key)) into = Value::text(*value, key);
}

// A text that may be absent, which is not the same as empty.
void readText(const json& object, std::string_view key, std::optional<std::string>& into) {
  if (const json* value = Value::member(object, key)) into = Value::text(*value, key);
}

void readImages(const json& object, std::vector<std::string>& into) {
  const json* images = Value::member(object, "images");
  if (!images) return;
  // A list that is present replaces the whole earlier one, so an entry's empty "images" clears the
  // item's.
  into.clear();
  for (const json& name : Value::list(*images, "images")) into.push_back(Value::text(name, "images"));
}

void readTags(const json& object, std::vector<int32_t>& into) {
  const json* tags = Value::member(object, "tags");
  if (!tags) return;
  into.clear();
  for (const json& tag : Value::list(*tags, "tags")) {
    // A tag object without "id" is skipped.
    if (const json* id = Value::member(Value::object(tag, "tags"), "id")) into.push_back(Value::integer(*id, "id"));
  }
}

// Overwrites the fields that `object` gives, leaving the others.
void readItemFields(const json& object, ItemFields& fields) {
  // Called on the item, and then on a copy of the result for each location entry.
  readInteger(object, "id", fields.id);
  readInteger(object, "messageId", fields.messageId);
  readInteger(object, "messageTime", fields.messageTime);
  readInteger(object, "defaultOrder", fields.defaultOrder);
  readInteger(object, "premiumLevel", fields.premiumLevel);
  readText(object, "premiumFooter", fields.premiumFooter);
  readImages(object, fields.images);
  readText(object, "icon", fields.icon);
  readText(object, "title", fields.title);
  readText(object, "html", fields.html);
  readInteger(object, "dateStart", fields.dateStart);
  readInteger(object, "dateEnd", fields.dateEnd);
  readText(object, "info", fields.info);
  readTags(object, fields.tags);
}

// "links2": per kind a list of link objects with "data" and "type".
void readListForm(const json& links, Links& into) {
  for (size_t kind = 0; kind < kLinkKeys.size(); ++kind) {
    const json* entries = Value::member(links, kLinkKeys[kind]);
    if (!entries) continue;
    for (const json& entry : Value::list(*entries, kLinkKeys[kind])) {
      const json& link = Value::object(entry, kLinkKeys[kind]);
      // A link without "data" adds neither a value nor a label; a missing "type" gets the default
      // label.
      const json* data = Value::member(link, "data");
      if (!data) continue;
      into.values[kind].push_back(Value::linkData(*data, "data"));
      into.labels[kind].push_back(Value::textMember(link, "type").value_or(kDefaultLabel));
    }
  }
}

// "links": per kind one link, labelled "Default".
void readSingleForm(const json& links, Links& into) {
  for (size_t kind = 0; kind < kLinkKeys.size(); ++kind) {
    const json* data = Value::member(links, kLinkKeys[kind]);
    if (!data) continue;
    into.values[kind].push_back(Value::linkData(*data, kLinkKeys[kind]));
    into.labels[kind].push_back(kDefaultLabel);
  }
}

// The object's links, "links2" before "links"; none when it has neither.
std::optional<Links> readLinks(const json& object) {
  Links links;
  // "links2" wins even when "links" is also given; with neither, the caller falls back to the
  // item's links for every kind.
  if (const json* list = Value::member(object, "links2")) {
    readListForm(Value::object(*list, "links2"), links);
  } else if (const json* single = Value::member(object, "links")) {
    readSingleForm(Value::object(*single, "links"), links);
  } else {
    return std::nullopt;
  }
  return links;
}

// Taken by value so the strings are moved, not copied, into the item.
void applyFields(ItemFields fields, LumoPagesInfo& info) {
  info.lumoPagesId = fields.id;
  info.notificationMessageId = fields.messageId;
  info.notificationMessageTime = fields.messageTime;
  info.defaultOrder = fields.defaultOrder;
  info.premiumLevel = fields.premiumLevel;
  info.premiumFooter = std::move(fields.premiumFooter);
  info.imageNames = std::move(fields.images);
  info.iconName = std::move(fields.icon);
  info.title = std::move(fields.title);
  info.html = std::move(fields.html);
  info.startDate = fields.dateStart;
  info.endDate = fields.dateEnd;
  info.info = std::move(fields.info);
  info.filterTags = std::move(fields.tags);
}

// Per kind, the entry's links when it gives any of that kind, else the item's.
void applyLinks(const Links& item, const std::optional<Links>& entry, LumoPagesInfo& info) {
  for (size_t kind = 0; kind < kLumoPagesLinkKindCount; ++kind) {
    // Example: item phone ["a"], entry phone [] and web ["b"]: the copy gets phone ["a"] from the
    // item and web ["b"] from the entry. Lists are replaced per kind, never merged.
    const bool own = entry && !entry->values[kind].empty();
    const Links& source = own ? *entry : item;
    const auto linkKind = static_cast<LumoPagesLinkKind>(kind);
    info.links(linkKind) = source.values[kind];
    info.linkTypes(linkKind) = source.labels[kind];
  }
}

void appendCopies(const json& item, const std::vector<std::string>& templates,
                  const std::vector<LumoPagesFilterPtr>& masterFilters, std::vector<LumoPagesInfoPtr>& into) {
  ItemFields fields;
  readItemFields(item, fields);
  // The item's own links, or none of any kind when it gives neither key.
  const Links links = readLinks(item).value_or(Links{});
  const json* locations = Value::member(item, "locations");
  // An item without "locations" adds nothing, and an entry without a "location" text is skipped;
  // two entries give two copies with the item's id unless an entry sets its own.
  if (!locations) return;
  for (const json& element : Value::list(*locations, "locations")) {
    const json& entry = Value::object(element, "locations");
    const auto location = Value::textMember(entry, "location");
    if (!location) continue;
    auto info = std::make_shared<LumoPagesInfo>();
    info->URLStrings = templates;
    info->location = *location;
    ItemFields copy = fields;
    readItemFields(entry, copy);
    applyFields(std::move(copy), *info);
    // Runs after applyFields, because the tags it reads may come from the entry.
    LumoPagesSectionFile::setTaggedFilters(*info, masterFilters);
    applyLinks(links, readLinks(entry), *info);
    into.push_back(std::move(info));
  }
}

std::vector<std::string> readTemplates(const json& data) {
  std::vector<std::string> templates;
  const json* list = Value::member(data, "imageUrl");
  if (!list) return templates;
  for (const json& element : Value::list(*list, "imageUrl")) {
    const json& entry = Value::object(element, "imageUrl");
    const json* url = Value::member(entry, "url");
    // Keeps, in file order, only the entries that give a url and whose format is 1.
    if (url && Value::integerMember(entry, "format") == 1) templates.push_back(Value::text(*url, "url"));
  }
  return templates;
}

LumoPagesFilterPtr readChild(const json& element) {
  const json& child = Value::object(element, "children");
  auto filter = std::make_shared<LumoPagesFilter>();
  filter->filterId = Value::integerMember(child, "id");
  // A missing name reads as empty text.
  filter->name = Value::textMember(child, "name").value_or("");
  filter->order = Value::integerMember(child, "order");
  return filter;
}

LumoPagesFilterPtr readParent(const json& element, const std::vector<std::string>& templates) {
  const json& parent = Value::object(element, "filters");
  auto filter = std::make_shared<LumoPagesFilter>();
  filter->filterId = Value::integerMember(parent, "id");
  filter->name = Value::textMember(parent, "name").value_or("");
  filter->type = Value::textMember(parent, "filterType").value_or("");
  filter->iconName = Value::textMember(parent, "icon").value_or("");
  filter->order = Value::integerMember(parent, "order");
  // Every parent carries its own copy of the section's templates.
  filter->URLStrings = templates;
  if (const json* range = Value::member(parent, "range")) {
    const json& settings = Value::object(*range, "range");
    if (const json* step = Value::member(settings, "step")) filter->rangeStep = Value::decimal(*step, "step");
    if (const json* precision = Value::member(settings, "precision")) {
      filter->rangeDecimalPrecision = Value::integer(*precision, "precision");
    }
  }
  if (const json* children = Value::member(parent, "children")) {
    for (const json& child : Value::list(*children, "children")) filter->filterChildren.push_back(readChild(child));
  }
  return filter;
}

void sortFilters(std::vector<LumoPagesFilterPtr>& filters) {
  std::stable_sort(filters.begin(), filters.end(), [](const LumoPagesFilterPtr& a, const LumoPagesFilterPtr& b) {
    // The sort is stable, so filters where neither precedes the other keep their file order.
    return LumoPagesFilter::precedes(*a, *b);
  });
}

bool isTagged(const LumoPagesInfo& info, int32_t filterId) {
  return std::find(info.filterTags.begin(), info.filterTags.end(), filterId) != info.filterTags.end();
}

}  // namespace

std::optional<LumoPagesSectionFile> LumoPagesSectionFile::parse(std::string_view bytes, std::string_view sectionName,
                                                                std::string* failure) {
  try {
    const auto top = Value::parseFile(bytes, kSectionSyntaxError, kSectionListError, failure);
    if (!top) return std::nullopt;
    const json* data = Value::member(*top, "data");
    // The version is judged on the "data" object, not on the top level.
    if (!data || !Value::isSupportedVersion(Value::object(*data, "data"))) {
      if (failure) *failure = std::string(kSectionVersionError);
      return std::nullopt;
    }
    LumoPagesSectionFile file;
    file.eTag = Value::textMember(*data, "eTag");
    file.URLStrings = readTemplates(*data);
    // A file for another section is not logged: failure is emptied so the caller can tell it from
    // a broken file.
    if (Value::textMember(*data, "sectionName") != sectionName) {
      if (failure) failure->clear();
      return std::nullopt;
    }
    // Filters come before items because readItems resolves each copy's tags against file.filters.
    if (const json* filters = Value::member(*data, "filters")) file.filters = readFilters(*filters, file.URLStrings);
    if (const json* items = Value::member(*data, "items")) {
      file.items = readItems(*items, file.URLStrings, file.filters);
    }
    return file;
  } catch (const std::exception& error) {
    if (failure) *failure = error.what();
    return std::nullopt;
  }
}

std::vector<LumoPagesFilterPtr> LumoPagesSectionFile::readFilters(const json& filters,
                                                                  const std::vector<std::string>& templates) {
  std::vector<LumoPagesFilterPtr> parents;
  for (const json& element : Value::list(filters, "filters")) {
    parents.push_back(readParent(element, templates));
    // Each parent's children are sorted as the parent is read; the parents are sorted once all of
    // them are in.
    sortFilters(parents.back()->filterChildren);
  }
  sortFilters(parents);
  return parents;
}

std::vector<LumoPagesInfoPtr> LumoPagesSectionFile::readItems(const json& items,
                                                              const std::vector<std::string>& templates,
                                                              const std::vector<LumoPagesFilterPtr>& masterFilters) {
  std::vector<LumoPagesInfoPtr> copies;
  for (const json& item : Value::list(items, "items")) appendCopies(Value::object(item, "items"), templates, masterFilters, copies);
  return copies;
}

LumoPagesSectionFile LumoPagesSectionFile::clone() const {
  LumoPagesSectionFile copy;
  copy.eTag = eTag;
  copy.URLStrings = URLStrings;
  // Maps each original filter to its one copy, so a filter reached from the tree, from another
  // parent's children or from an item's tagged lists becomes the same new object in the clone.
  std::unordered_map<const LumoPagesFilter*, LumoPagesFilterPtr> copies;
  const auto copyOf = [&](const LumoPagesFilterPtr& filter) {
    auto& made = copies[filter.get()];
    if (!made) made = std::make_shared<LumoPagesFilter>(*filter);
    return made;
  };
  for (const auto& parent : filters) {
    auto made = copyOf(parent);
    // The copied parent still points at the original children until they are swapped for their
    // copies here.
    for (auto& child : made->filterChildren) child = copyOf(child);
    copy.filters.push_back(std::move(made));
  }
  copy.items.reserve(items.size());
  for (const auto& item : items) {
    auto made = std::make_shared<LumoPagesInfo>(*item);
    // Items tagged with a filter point at the clone's copy of it, so a change to a cloned filter
    // shows in both the tree and the tagged items, never in the source.
    for (auto& parent : made->taggedParentLumoPagesFilters) parent = copyOf(parent);
    for (auto& children : made->taggedChildLumoPagesFilters) {
      for (auto& child : children) child = copyOf(child);
    }
    copy.items.push_back(std::move(made));
  }
  return copy;
}

// Fills two parallel lists: taggedParentLumoPagesFilters[i] goes with
// taggedChildLumoPagesFilters[i]. A parent that is tagged itself gets an entry with no children,
// and the tagged children of a parent share one further entry. Example: parent 5 with children 6
// and 7 and tags {5, 7} gives parents [5, 5] and children [[], [7]].
void LumoPagesSectionFile::setTaggedFilters(LumoPagesInfo& info, const std::vector<LumoPagesFilterPtr>& masterFilters) {
  info.taggedParentLumoPagesFilters.clear();
  info.taggedChildLumoPagesFilters.clear();
  // Both lists are cleared first, so an item without tags ends with none.
  if (info.filterTags.empty()) return;
  for (const auto& parent : masterFilters) {
    if (isTagged(info, parent->filterId)) {
      info.taggedParentLumoPagesFilters.push_back(parent);
      info.taggedChildLumoPagesFilters.emplace_back();
    }
    bool firstChild = true;
    for (const auto& child : parent->filterChildren) {
      if (!isTagged(info, child->filterId)) continue;
      if (firstChild) {
        info.taggedParentLumoPagesFilters.push_back(parent);
        info.taggedChildLumoPagesFilters.emplace_back();
        firstChild = false;
      }
      info.taggedChildLumoPagesFilters.back().push_back(child);
    }
  }
}

}  // namespace kestrova
