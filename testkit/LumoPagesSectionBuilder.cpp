/*
 * Builds a feed section document around a "data" object that starts with version, eTag and
 * sectionName. Every setter edits that object, and the "imageUrl", "filters" and "items" arrays
 * only appear when their first element is pushed. Filters and items keep call order, so children
 * are written in the order given, not sorted by "order". sample() builds a fixed section on top of
 * these methods. generated() reuses the sample's templates and filters, empties its items and
 * fills in items drawn from a seeded generator, so the same arguments give the same document.
 */
#include "testkit/LumoPagesSectionBuilder.h"

#include <array>
#include <random>

namespace kestrova::test {

using nlohmann::json;

// The entity tag defaults to the section name plus "-1", so "deals" gives "deals-1".
LumoPagesSectionBuilder::LumoPagesSectionBuilder(const std::string& sectionName)
    : document_({{"data", {{"version", 1150}, {"eTag", sectionName + "-1"}, {"sectionName", sectionName}}}}) {}

LumoPagesSectionBuilder& LumoPagesSectionBuilder::version(json version) { return set("version", std::move(version)); }

LumoPagesSectionBuilder& LumoPagesSectionBuilder::eTag(const std::optional<std::string>& tag) {
  // With a tag the member is overwritten; with nullopt the member is erased rather than set to
  // null.
  if (tag) return set("eTag", *tag);
  document_["data"].erase("eTag");
  return *this;
}

LumoPagesSectionBuilder& LumoPagesSectionBuilder::imageUrl(json format, const std::string& url) {
  // The first call turns the missing member (null) into an array on push_back; later calls append
  // to it.
  document_["data"]["imageUrl"].push_back({{"format", std::move(format)}, {"url", url}});
  return *this;
}

LumoPagesSectionBuilder& LumoPagesSectionBuilder::filter(int32_t id, const std::string& name,
                                                         const std::string& filterType, int32_t order,
                                                         const std::vector<Child>& children, const std::string& icon) {
  json filter = {{"id", id}, {"name", name}, {"filterType", filterType}, {"order", order}, {"children", json::array()}};
  // An empty icon name leaves out the "icon" member altogether.
  if (!icon.empty()) filter["icon"] = icon;
  for (const auto& child : children) {
    filter["children"].push_back({{"id", child.id}, {"name", child.name}, {"order", child.order}});
  }
  return rawFilter(std::move(filter));
}

LumoPagesSectionBuilder& LumoPagesSectionBuilder::rangeFilter(int32_t id, const std::string& name, int32_t order,
                                                              const std::vector<Child>& children, double step,
                                                              int32_t precision) {
  // filter() appends the new filter last, so back() is the one just built; "range" is added to it
  // afterwards.
  filter(id, name, "range", order, children);
  document_["data"]["filters"].back()["range"] = {{"step", step}, {"precision", precision}};
  return *this;
}

LumoPagesSectionBuilder& LumoPagesSectionBuilder::rawFilter(json filter) {
  document_["data"]["filters"].push_back(std::move(filter));
  return *this;
}

LumoPagesSectionBuilder& LumoPagesSectionBuilder::item(const LumoPagesItemBuilder& item) {
  return rawItem(item.build());
}

LumoPagesSectionBuilder& LumoPagesSectionBuilder::rawItem(json item) {
  document_["data"]["items"].push_back(std::move(item));
  return *this;
}

LumoPagesSectionBuilder& LumoPagesSectionBuilder::set(const std::string& key, json value) {
  document_["data"][key] = std::move(value);
  return *this;
}

LumoPagesSectionBuilder LumoPagesSectionBuilder::sample(const std::string& sectionName) {
  LumoPagesSectionBuilder section(sectionName);
  // The Colour children are given out of order, Blue (order 2) before Red (order 1), and are
  // stored that way.
  section.imageUrl(2, "https://img.example.test/v2/[FILENAME]")
      .imageUrl(1, "https://img.example.test/[WIDTH]x[HEIGHT]/[FILENAME].[TYPE]")
      .rangeFilter(100, "Price", 1, {{101, "5", 1}, {102, "15", 2}, {103, "25", 3}}, 5, 0)
      .filter(200, "Colour", "choice", 2, {{202, "Blue", 2}, {201, "Red", 1}}, "colour");
  // 1: everywhere, price 5, two phone links (one labelled).
  section.item(LumoPagesItemBuilder(1)
                   .title("Best Pizza in town")
                   .info("Wood-fired, since 1982")
                   .images({"pizza1", "pizza2"})
                   .tags({101})
                   .link2("phone", "5550101", "Office")
                   .link2("phone", "5550102")
                   .at("L00000000"));
  // 2: at LSPRING, and everywhere under another title; price 15, red.
  section.item(LumoPagesItemBuilder(2)
                   .title("Chairs (used)")
                   .info("Four oak chairs")
                   .tags({102, 201})
                   .set("defaultOrder", 5)
                   .at("LSPRING")
                   .at("L00000000", {{"title", "Chairs everywhere"}}));
  // 3: nulls; the single link form with a listing id; price 25.
  section.item(LumoPagesItemBuilder(3)
                   .title("Lamp")
                   .info("Brass, working")
                   .set("premiumLevel", nullptr)
                   .set("premiumFooter", nullptr)
                   .tags({103})
                   .link("web", "https://lamp.example.test")
                   .link("quillary", 4321)
                   .at("LSPRING", {{"title", nullptr}}));
  // 4: tagged with the parent Colour and its child Blue; at LOTHER the entry
  // adds a web link of its own, and the item's phone link stays.
  section.item(LumoPagesItemBuilder(4)
                   .title("Blue paint")
                   .info("Two tins")
                   .tags({200, 202})
                   .link2("phone", "5550104", "Shop")
                   .at("LOTHER", {{"links2", LumoPagesItemBuilder::links2("web", "https://paint.example.test", "Site")}}));
  // 5: ended one second before the fake clock's start.
  section.item(LumoPagesItemBuilder(5).title("Expired sale").dates(1'600'000'000, 1'699'999'999).at("L00000000"));
  // 6: starts long after it.
  section.item(LumoPagesItemBuilder(6).title("Future fair").dates(1'800'000'000, 0).at("L00000000"));
  // Returned by value, so each caller gets its own document.
  return section;
}

LumoPagesSectionBuilder LumoPagesSectionBuilder::generated(const std::string& sectionName, size_t items, size_t copies,
                                                           uint32_t seed) {
  static constexpr std::array<const char*, 16> kWords = {
      "pizza", "chairs", "garden", "bicycle", "lamp",    "piano",  "market",   "concert",
      "paint", "oak",    "brass",  "fresh",   "vintage", "family", "downtown", "weekend"};
  static constexpr std::array<int32_t, 5> kTags = {101, 102, 103, 201, 202};
  // Every word, order, tag and location code comes from this one generator in a fixed order of
  // draws. Adding, removing or reordering a draw changes every value after it for the same seed.
  std::mt19937 random(seed);
  const auto word = [&] { return std::string(kWords[random() % kWords.size()]); };
  LumoPagesSectionBuilder section = sample(sectionName);
  // Drops the sample's six items but keeps its templates and filters, so the tags below match real
  // filter children.
  section.set("items", json::array());
  for (size_t i = 0; i < items; ++i) {
    // Ids run from 1 to items, and the image names and phone numbers are numbered from them.
    const auto id = static_cast<int32_t>(i + 1);
    std::string info = word();
    // Info holds 25 words: the first one plus 24 more, each separated by a space.
    for (int w = 0; w < 24; ++w) info += " " + word();
    LumoPagesItemBuilder item(id);
    item.title(word() + " " + word() + " " + std::to_string(id))
        .info(info)
        .images({"image" + std::to_string(id) + "a", "image" + std::to_string(id) + "b"})
        .set("defaultOrder", static_cast<int32_t>(random() % 1000))
        .set("tags", json::array({{{"id", kTags[random() % kTags.size()]}}, {{"id", kTags[random() % kTags.size()]}}}))
        .link2("phone", std::to_string(5550000 + id), "Office")
        .link2("web", "https://shop" + std::to_string(id) + ".example.test");
    for (size_t c = 0; c < copies; ++c) {
      // A remainder of 0, one draw in ten, gives an entry for every location. The code below is
      // still drawn, so the sequence of draws does not depend on this choice.
      const bool everywhere = random() % 10 == 0;
      char code[8];
      // %04u pads to four digits, so a draw of 7 gives "L0007". At most five characters plus the
      // terminator fit the 8-byte buffer.
      std::snprintf(code, sizeof(code), "L%04u", static_cast<unsigned>(random() % 50));
      // Nothing removes repeats, so an item's copies can name the same location more than once.
      item.at(everywhere ? "L00000000" : code);
    }
    // The section stores a copy of the built object; later changes to the builder do not reach it.
    section.item(item);
  }
  return section;
}

}  // namespace kestrova::test
