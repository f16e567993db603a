#pragma once

#include "testkit/ScrambledBannerWriter.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::test {

// One listing as a test describes it. Texts are UTF-8; the builder stores
// them in the location's code page (Latin-1 in the upper half).
struct BuiltListing {
  struct Phone {
    uint64_t number = 0;  // with the dialing code in front when the location has one
    std::string type;
    std::string extension;
    bool whatsApp = false;
  };

  // Record categories a location's filters keep.
  static constexpr uint32_t kCommercial = 1;     // a business, listed with its Yellow Pages categories
  static constexpr uint32_t kResidential = 3;    // a person or a household
  static constexpr uint32_t kUnregistered = 14;  // a listing whose numbers are shown only as the location allows

  int32_t listingDbId = 0;  // 0: the builder numbers listings 1000, 1001, ...
  uint32_t category = kCommercial;  // 0-63
  uint32_t displayStyle = 0;
  std::string companyName, lastName, firstName, spouseName, maidenName;
  std::string title, spouseTitle, suffix;
  int32_t showTitle = 0;
  std::string houseNumber, streetName, apartment, buildingName;
  std::string neighborhood, city, state, zip, countryCode;
  std::vector<Phone> phones;  // at most two
  std::string email, webSite, memoText;
  std::vector<uint32_t> yellowPagesCategories;             // category indexes, at most 16
  std::vector<std::pair<uint32_t, uint32_t>> links;        // (record number, link type id), at most 16
};

// Writes a whole, valid location folder from a short list of listings, or
// generates one of any size with realistic names, streets and unique phone
// numbers; generated names bunch as a town's do (a few last names cover
// several percent of the people each, about 3,100 in all). Written from the file formats, not from the readers: header, code
// page and caseless table, filter, sort, titles, suffix, link-type and
// city/state/zip tables, string arrays, the record index and bit-packed
// groups, phone files, sort files with their reverse files, word indexes,
// the listing-id order (1D00), the WhatsApp list, Yellow Pages, banner tables,
// statistics and the warning text.
//
// Listings are stored in last-name order, so record numbers follow that order
// (recordOf tells where a listing went). Deterministic: the same input (or
// seed) writes the same bytes.
class LocationBuilder {
 public:
  LocationBuilder();

  LocationBuilder& name(std::string value) { name_ = std::move(value); return *this; }
  LocationBuilder& displayName(std::string english, std::string local = {});
  LocationBuilder& country(std::string code, std::string countryName, int32_t dialingCode);
  LocationBuilder& version(int32_t code, int32_t year);
  LocationBuilder& structVersion(int32_t value) { structVersion_ = value; return *this; }
  // The release and expiry days, counted from 1970-01-01 (by default all of
  // 2024). The version year becomes the release day's year.
  LocationBuilder& validDays(int32_t releaseDay, int32_t expiryDay);
  // The header's record count, instead of the number of listings.
  LocationBuilder& recordCount(int32_t value) { recordCountOverride_ = value; return *this; }
  LocationBuilder& pages(bool white, bool yellow, bool blue);
  // Marks every filter as not shown in the Voru Dodev (by default both are).
  LocationBuilder& hideFiltersFromBluePages() { bluePagesFiltersHidden_ = true; return *this; }
  // A row of the filter table, in table order: the records' category it
  // narrows to, its name id and name, and whether the White Pages and the
  // Voru Dodev list it. Without any, the location has Commercial (category
  // 1, name id 1) and Residential (category 3, name id 3).
  LocationBuilder& filter(uint32_t category, uint32_t nameId, std::string name, bool whitePages, bool bluePages) {
    filters_.push_back({category, nameId, std::move(name), whitePages, bluePages});
    return *this;
  }
  LocationBuilder& unregisteredIndicator(int32_t value) { unregisteredIndicator_ = value; return *this; }
  LocationBuilder& splashScreen(std::string html) { splash_ = std::move(html); return *this; }
  LocationBuilder& warningText(std::string text) { warning_ = std::move(text); return *this; }
  LocationBuilder& recordsPerGroup(uint32_t value) { recordsPerGroup_ = value; return *this; }
  LocationBuilder& banner(BannerRow row) { banners_.push_back(std::move(row)); return *this; }
  // A Smart Replace rule (lower-case texts, a blank at either end for the
  // word's edge). With rules the header lists one smart-replace level and the
  // folder gets the rule table and the smart-replace names index of level 0.
  LocationBuilder& smartReplaceRule(std::string search, std::string replace) {
    smartReplaceRules_.emplace_back(std::move(search), std::move(replace));
    return *this;
  }
  // The spelling rules of a real location: ph/f, th/t, ck/k, y/i, mc/mac and ie/y.
  LocationBuilder& commonSmartReplaceRules() {
    return smartReplaceRule("ph", "f").smartReplaceRule("th", "t").smartReplaceRule("ck", "k")
        .smartReplaceRule("y", "i").smartReplaceRule(" mc", " mac").smartReplaceRule("ie ", "y ");
  }
  // A Yellow Pages category of the location's own tree (levels 1 to 255, 0
  // for a level not given). Without any, the location gets the tree of
  // yellowPagesNames().
  LocationBuilder& yellowPagesCategory(uint32_t index, int32_t level1, int32_t level2, int32_t level3,
                                       std::string name) {
    yellowPagesTree_.push_back({index, level1, level2, level3, std::move(name)});
    return *this;
  }
  // A row of the sort table, in display order. Without any, the location
  // offers Name, Phone, Street and Company.
  LocationBuilder& sortTab(int32_t sortType, int32_t nameId, int32_t imageId, std::string name) {
    sortTabs_.push_back({sortType, nameId, imageId, std::move(name)});
    return *this;
  }
  // A row of the link-type table (class 0 links, 1 similar businesses; -1 or
  // another value is shown by neither). Without any, the location has type 1
  // "Related Listing" (order 1, class 0) and 2 "Similar Business" (order 2,
  // class 1), both with display indicator 1.
  LocationBuilder& linkType(uint32_t id, std::string text, int32_t order, int32_t displayIndicator, int32_t linkClass) {
    linkTypes_.push_back({id, std::move(text), order, displayIndicator, linkClass});
    return *this;
  }
  // Leaves a file out of the folder.
  LocationBuilder& without(uint8_t fileType, uint8_t fileIncrement = 0);

  LocationBuilder& listing(BuiltListing listing);
  LocationBuilder& listing(std::string lastName, std::string firstName);

  // A location of `count` listings (at most kMaxGeneratedListings), the same
  // for the same seed: a quarter businesses (commercial), the rest people
  // (residential, one in fifty unregistered). Each kind of business is listed
  // under a Yellow Pages category of its own. Listing ids are server-wide, so each seed has a
  // range of its own: listing i is firstGeneratedListingId(seed) + 3i.
  static LocationBuilder generated(size_t count, uint32_t seed);

  // The ranges lie 2,000,000 ids apart, all of them below the listing-id
  // index's end marker (27 bits); seeds that differ by a multiple of
  // kGeneratedIdRanges share one.
  static constexpr size_t kMaxGeneratedListings = 666'666;
  static constexpr uint32_t kGeneratedIdRanges = 66;
  static int32_t firstGeneratedListingId(uint32_t seed);

  // Writes the folder (created when missing).
  void build(const std::filesystem::path& folder) const;

  // The record number of the listing added i-th, once sorted.
  uint32_t recordOf(size_t addedIndex) const;
  const std::vector<BuiltListing>& listings() const { return listings_; }

  // The Yellow Pages categories every built location carries unless it names
  // its own (as generated locations do): (index, name).
  static const std::vector<std::pair<uint32_t, std::string>>& yellowPagesNames();

 private:
  class Writer;
  friend class Writer;

  // Added-order indexes in record order.
  std::vector<size_t> recordOrder() const;

  std::string name_ = "testtown";
  std::string displayNameEnglish_ = "Test Town";
  std::string displayNameLocal_ = "Test Town";
  std::string countryCode_ = "US";
  std::string countryName_ = "United States";
  int32_t dialingCode_ = 1;
  int32_t versionCode_ = 100;
  int32_t versionYear_ = 2024;
  int32_t structVersion_ = 1;
  int32_t releaseDay_ = 19723;  // 2024-01-01
  int32_t expiryDay_ = 20088;   // 2024-12-31
  int32_t recordCountOverride_ = -1;
  bool white_ = true, yellow_ = true, blue_ = true;
  bool bluePagesFiltersHidden_ = false;
  int32_t unregisteredIndicator_ = 0x2F;
  std::string splash_;
  std::string warning_ = "Listings are provided as they are.";
  uint32_t recordsPerGroup_ = 8192;
  std::vector<BannerRow> banners_;
  std::set<std::pair<uint8_t, uint8_t>> omitted_;
  std::vector<BuiltListing> listings_;
  std::vector<std::pair<std::string, std::string>> smartReplaceRules_;
  struct YellowPagesRow {
    uint32_t index;
    int32_t level1, level2, level3;
    std::string name;
  };
  std::vector<YellowPagesRow> yellowPagesTree_;
  struct SortTabRow {
    int32_t sortType, nameId, imageId;
    std::string name;
  };
  std::vector<SortTabRow> sortTabs_;
  struct LinkTypeRow {
    uint32_t id;
    std::string text;
    int32_t order, displayIndicator, linkClass;
  };
  std::vector<LinkTypeRow> linkTypes_;
  struct FilterRow {
    uint32_t category, nameId;
    std::string name;
    bool whitePages, bluePages;
  };
  std::vector<FilterRow> filters_;
};

}  // namespace kestrova::test
