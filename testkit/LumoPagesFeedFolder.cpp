/*
 * Writes a demo feed into a folder and serves it back through a LoopbackServer. write() builds the
 * header and four sections with the header and section builders. It draws every item's default
 * order from one seeded generator and stores the files with the origin mark where the server
 * address belongs. attach() installs routes that read those files on each request, replace the
 * mark with the server's own address, and add the picture route. The stored files therefore fit
 * any port, and attach() refuses a folder until write() has put a header in it.
 */
#include "testkit/LumoPagesFeedFolder.h"

#include "platform/foundation/FileLocations.h"
#include "testkit/ImageRoute.h"
#include "testkit/LumoPagesFeedServer.h"
#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"

#include <array>
#include <random>

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Seconds in a day; every item date is an offset from `now` in these units.
constexpr int64_t kDay = 24 * 3600;
// Location codes the feed uses for items at every location and for items at another location.
constexpr const char* kEverywhere = "L00000000";
constexpr const char* kElsewhere = "LELSEWHERE";

// The bracketed fields are stored as they stand; only the origin mark in front is replaced when
// the file is served, and the rest is a path that ImageRoute answers.
std::string originTemplate() {
  return std::string(LumoPagesFeedFolder::kOriginMark) + ImageRoute::kPrefix + "[WIDTH]x[HEIGHT]/[FILENAME].[TYPE]";
}

std::string sectionAddress(const std::string& name) {
  return LumoPagesFeedFolder::kOriginMark + LumoPagesFeedServer::sectionPath(name);
}

std::string replaceAll(std::string text, const std::string& mark, const std::string& value) {
  // The next search starts after the inserted value, so a value that itself contains the mark is
  // not rewritten and the loop ends.
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
    text.replace(at, mark.size(), value);
  }
  return text;
}

// For example, tags({301, 402}) gives [{"id":301},{"id":402}]: option ids of the filters the
// section declares.
json tags(std::initializer_list<int32_t> ids) {
  json list = json::array();
  for (int32_t id : ids) list.push_back({{"id", id}});
  return list;
}

// The section's items for each location: active now, with a few ended or not yet started.
struct Items {
  LumoPagesSectionBuilder& section;
  std::mt19937& random;
  int64_t now;
  int32_t nextId;  // item ids are unique across the sections

  // A start or end of 0 takes the default window, two days before to thirty days after `now`. A
  // premium level and its footer are set only above 1. Each item gets a phone link of 5550100 plus
  // its id before any extra links (id 1000 gives "5551100"), and the id advances after each item.
  void add(const std::string& title, const std::string& info, json images, json tagList, const std::string& location,
           int32_t premium = 1, const std::string& footer = "", const std::string& icon = "",
           int64_t start = 0, int64_t end = 0, const std::vector<std::array<std::string, 3>>& links = {}) {
    LumoPagesItemBuilder item(nextId);
    item.title(title).info(info).set("images", std::move(images)).set("tags", std::move(tagList));
    item.set("dateStart", start ? start : now - 2 * kDay).set("dateEnd", end ? end : now + 30 * kDay);
    // The order comes from the generator shared by all sections, so the same seed and locations
    // give the same orders everywhere.
    item.set("defaultOrder", static_cast<int32_t>(random() % 100));
    if (premium > 1) item.set("premiumLevel", premium).set("premiumFooter", footer);
    if (!icon.empty()) item.set("icon", icon);
    item.link2("phone", std::to_string(5550100 + nextId), "Office");
    for (const auto& [kind, data, type] : links) item.link2(kind, data, type);
    item.at(location);
    section.item(item);
    ++nextId;
  }
};

// One premium item at every location, then eight per location (one ended, one not yet started),
// then one at kElsewhere. With two locations that makes 18 items, ids 1000 to 1017.
LumoPagesSectionBuilder magazine(const std::vector<std::string>& locations, int64_t now, std::mt19937& random) {
  LumoPagesSectionBuilder section(LumoPagesFeedFolder::kMagazineSection);
  section.imageUrl(1, originTemplate())
      .filter(300, "Topic", "choice", 1, {{301, "Events", 1}, {302, "Food", 2}, {303, "Sports", 3}})
      .rangeFilter(400, "Ticket price", 2, {{401, "0", 1}, {402, "5", 2}, {403, "10", 3}, {404, "25", 4}}, 5, 0);
  Items items{section, random, now, 1000};
  items.add("Harbour lights on Saturday", "The lantern walk starts at the old pier at dusk.", {"lanterns"},
            tags({301, 402}), kEverywhere, 2, "Sponsored by the town council");
  for (const auto& location : locations) {
    items.add("Market day in " + location, "Fresh bread, cheese and apples from the farms around.", {"market"},
              tags({302, 401}), location);
    items.add("Chess club meets", "Beginners welcome every Tuesday evening in the library.", {"chess"},
              tags({301, 401}), location);
    items.add("Football final tickets", "Seats left for the regional final; bring a scarf.", {"football"},
              tags({303, 404}), location);
    // The extra links mix phone numbers with extensions, letters, ';' and '&', emails with and
    // without '&', and one link of kind "quillary".
    items.add("Café opens on Main Street", "Espresso, cakes and a reading corner. Opening week: free refills.",
              {"cafe", "cafe-inside", "cafe-terrace"}, tags({302, 403}), location, 1, "", "", 0, 0,
              {{{"phone", "555-0100 ext. 22", "Bookings"},
                {"phone", "1-800-FLOWERS", "Flowers"},
                {"phone", "555-0100;ext=22", "Desk"},
                {"phone", "555&x=1", "Orders"},
                {"sms", "555-0100;ext=22", "Desk"},
                {"email", "hello@cafe.example", "Owner"},
                {"email", "a&b@cafe.example", "Sales"},
                {"quillary", "1", "Listing"}}});
    // An empty array gives an item with no pictures.
    items.add("Swimming lessons", "Courses for children and adults at the lake pool.", json::array(), tags({303, 402}),
              location);
    items.add("Jazz in the park", "Three bands on the bandstand; bring a blanket.", {"jazz"}, tags({301, 403}),
              location);
    // Explicit dates replace the default window: sixty days ago until yesterday.
    items.add("Last year's fair", "This ended long ago.", {"fair"}, tags({301}), location, 1, "", "", now - 60 * kDay,
              now - kDay);
    items.add("Winter carnival", "Coming later this year.", {"carnival"}, tags({301}), location, 1, "", "",
              now + 40 * kDay, 0);
  }
  items.add("News from elsewhere", "Shown at another location only.", {"elsewhere"}, tags({301}), kElsewhere);
  return section;
}

// Six items per location, one of them ended two days ago, then a mower at every location. Ids
// start at 2000, so one location gives 2000 to 2006.
LumoPagesSectionBuilder forSale(const std::vector<std::string>& locations, int64_t now, std::mt19937& random) {
  LumoPagesSectionBuilder section(LumoPagesFeedFolder::kForSaleSection);
  section.imageUrl(1, originTemplate())
      .filter(500, "Condition", "choice", 1, {{501, "New", 1}, {502, "Used", 2}}, "condition")
      .rangeFilter(600, "Price", 2, {{601, "5", 1}, {602, "20", 2}, {603, "150", 3}, {604, "900", 4}}, 5, 0);
  Items items{section, random, now, 2000};
  for (const auto& location : locations) {
    items.add("Mountain bike, 21 gears", "Serviced last month, new tyres. Collection only.", {"bike"},
              tags({502, 603}), location, 2, "Featured seller", "bike-icon");
    items.add("Oak dining table", "Seats six; a few marks on the top.", {"table"}, tags({502, 604}), location,
              1, "", "table-icon");
    items.add("Children's books", "A box of twenty picture books.", json::array(), tags({501, 601}),
              location);
    items.add("Garden chairs (4)", "", {"chairs"}, tags({502, 602}), location);
    items.add("Piano lessons offered", "Qualified teacher, all ages, first lesson free.", json::array(), tags({501}),
              location, 3, "Premium", "piano-icon");
    items.add("Old sale", "Gone.", {"gone"}, tags({502}), location, 1, "", "", now - 90 * kDay, now - 2 * kDay);
  }
  items.add("Lawn mower", "Petrol, starts first pull.", {"mower"}, tags({502, 602}), kEverywhere);
  return section;
}

// Two items per location with ids from 3000, and only the hours filter: no price range.
LumoPagesSectionBuilder jobs(const std::vector<std::string>& locations, int64_t now, std::mt19937& random) {
  LumoPagesSectionBuilder section(LumoPagesFeedFolder::kJobsSection);
  section.imageUrl(1, originTemplate()).filter(700, "Hours", "choice", 1, {{701, "Full time", 1}, {702, "Part time", 2}});
  Items items{section, random, now, 3000};
  for (const auto& location : locations) {
    items.add("Baker's assistant", "Early mornings, weekends off.", json::array(), tags({701}), location);
    items.add("Dog walker wanted", "Two walks a day for a friendly spaniel.", {"dog"}, tags({702}), location);
  }
  return section;
}

// Notices for every location: one in html with links of each kind the page
// tells apart (with a message id, a message the home screen's strip shows),
// one plain with a picture, one plain without.
LumoPagesSectionBuilder notices(int64_t now, int32_t messageId) {
  // Fixed ids 4001 to 4003 and fixed orders 1 to 3, all at kEverywhere. The notices draw nothing
  // from the generator and do not depend on the locations.
  LumoPagesSectionBuilder section(LumoPagesFeedFolder::kNoticesSection);
  section.imageUrl(1, originTemplate());
  const std::string html =
      "<html><body><h1>Summer sale</h1><p>Half price on Saturday.</p>"
      "<p><a href=\"https://kestrova.invalid/offers\">Our offers</a></p>"
      "<p><a href=\"https://example.org/sale\">Partner shop</a></p>"
      "<p><a href=\"mailto:shop@example.org\">Write to us</a></p></body></html>";
  const auto notice = [now](int32_t id, int32_t order, const std::string& title, const std::string& info) {
    LumoPagesItemBuilder item(id);
    item.title(title).info(info).set("defaultOrder", order);
    item.set("dateStart", now - 2 * kDay).set("dateEnd", now + 30 * kDay).at(kEverywhere);
    return item;
  };
  auto sale = notice(4001, 1, "Summer sale", "Half price on Saturday.").set("html", html);
  // The default messageId of 0 leaves "messageId" out of the notice.
  if (messageId > 0) sale.set("messageId", messageId);
  section.item(sale)
      .item(notice(4002, 2, "New opening hours", "We open at eight from Monday.").images({"hours"}))
      .item(notice(4003, 3, "Road works", "Main Street is closed on Tuesday."));
  return section;
}

void store(const fs::path& file, const std::string& text) {
  // Creating the parent first makes "sections/" exist. Any failure throws std::runtime_error
  // naming the file, which ends write() at that file.
  if (!FileLocations::createFolder(file.parent_path()) || !FileLocations::writeAtomically(file, text)) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

// The stored file with the server's own address put in; none when it is missing.
std::optional<std::string> served(const fs::path& file, const std::string& origin) {
  std::string text;
  // The file is read at each call, so every request sees the folder as it stands now.
  if (!FileLocations::readFile(file, text)) return std::nullopt;
  return replaceAll(std::move(text), LumoPagesFeedFolder::kOriginMark, origin);
}

}  // namespace

void LumoPagesFeedFolder::write(const fs::path& folder, const std::vector<std::string>& locations, int64_t now,
                                uint32_t seed, int32_t messageId) {
  // The one generator for all sections, seeded so that a given seed always yields the same feed.
  std::mt19937 random(seed);
  // For example, now 5000 gives "feed-5000" for the header and "Jobs-feed-5000" for the jobs
  // section; a different `now` changes every tag.
  const std::string tag = "feed-" + std::to_string(now);
  LumoPagesHeaderBuilder header;
  header.eTag(tag)
      .magazine(kMagazineSection, sectionAddress(kMagazineSection))
      .classifieds(kForSaleSection, sectionAddress(kForSaleSection))
      .classifieds(kJobsSection, sectionAddress(kJobsSection))
      .notifications(kNoticesSection, sectionAddress(kNoticesSection));
  store(folder / "header.json", header.text());
  // A braced list is evaluated left to right, so the generator's draws go to the magazine, then
  // For Sale, then Jobs. Each builder is copied into `section`, and the copy gets the tag before
  // it is stored.
  for (auto section : {magazine(locations, now, random), forSale(locations, now, random), jobs(locations, now, random),
                       notices(now, messageId)}) {
    // The file takes the section's own name, for example "sections/Town News.json", matching the
    // address sectionAddress put in the header.
    const auto name = section.document()["data"]["sectionName"].get<std::string>();
    section.eTag(name + "-" + tag);
    store(folder / "sections" / (name + ".json"), section.text());
  }
}

bool LumoPagesFeedFolder::attach(LoopbackServer& server, const fs::path& folder) {
  // Without a header nothing is routed, not even pictures.
  if (!fs::is_regular_file(folder / "header.json")) return false;
  const std::string origin = server.url();
  // Routes come before fixed replies, and folder and origin are captured by value, so the handler
  // works on the server's threads after attach() returns.
  server.route(LumoPagesFeedServer::kHeaderPath, [folder, origin](const LoopbackServer::Request&) {
    const auto text = served(folder / "header.json", origin);
    return text ? LumoPagesFeedServer::ok(*text) : LoopbackServer::Reply::with(404);
  });
  // The wildcard takes every path under "/sections/" that has no route or reply of its own.
  server.route("/sections/*", [folder, origin](const LoopbackServer::Request& request) {
    const std::string prefix = "/sections/";
    const std::string name = request.path.substr(prefix.size());  // the server decoded it
    // Only a name that isPlainComponent accepts is looked up; any other gets 404 without touching
    // the folder.
    if (!FileLocations::isPlainComponent(name)) return LoopbackServer::Reply::with(404);
    const auto text = served(folder / "sections" / name, origin);
    return text ? LumoPagesFeedServer::ok(*text) : LoopbackServer::Reply::with(404);
  });
  // Pictures are not stored; ImageRoute answers the addresses the sections name.
  ImageRoute().attach(server);
  return true;
}

}  // namespace kestrova::test
