/*
 * Writes a test location as a folder of typed files from a builder's listings and settings, and
 * makes seeded random builders. build creates a Writer for one call. The Writer fixes the record
 * order by caseless last and first name and converts each listing's texts to the single-byte code
 * page. It then writes header, code page, tables, record groups with their text tables, sort
 * orders, word indexes, Yellow Pages, banners and statistics. Record numbers in the files are
 * positions in that order, not the order listings were added, and generated fills a builder
 * through a std::mt19937 so one seed always gives the same location.
 */
#include "testkit/LocationBuilder.h"

#include "testkit/ByteWriter.h"
#include "testkit/FlatNumberFileWriter.h"
#include "testkit/HeaderFileBuilder.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/NumberArrayWriter.h"
#include "testkit/RecordGroupWriter.h"
#include "testkit/RowFileWriter.h"
#include "testkit/StringArrayWriter.h"
#include "testkit/TableFileWriter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <map>
#include <numeric>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_set>

namespace kestrova::test {
namespace {

// UTF-8 to the builder's code page: bytes 128-255 are U+0080-U+00FF.
std::string toCodePage(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<uint8_t>(utf8[i]);
    // ASCII passes through unchanged.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      // A two-byte sequence keeps its code point when it fits a byte, so "é" (C3 A9) becomes 0xE9,
      // while anything from U+0100 up becomes '?'. A lead byte with no byte after it falls to the
      // branch below.
      const uint32_t cp = (c & 0x1F) << 6 | (static_cast<uint8_t>(utf8[i + 1]) & 0x3F);
      out.push_back(cp <= 0xFF ? static_cast<char>(cp) : '?');
      i += 2;
    } else {
      // Three- and four-byte sequences become one '?' and are skipped whole. A stray continuation
      // byte or a lone lead byte becomes '?', and only that byte is skipped.
      out.push_back('?');
      i += (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    }
  }
  return out;
}

// The caseless comparison value of a code page byte.
uint8_t caseless(uint8_t b) {
  // ASCII capitals fold to lower case.
  if (b >= 'A' && b <= 'Z') return static_cast<uint8_t>(b + 32);
  // Code page capitals from 0xC0 to 0xDE fold 32 up, except 0xD7, the multiplication sign in that
  // range.
  if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<uint8_t>(b + 32);
  return b;
}

std::string caselessKey(std::string_view bytes) {
  // Folding every byte makes plain std::string comparison of keys give caseless order.
  std::string key(bytes);
  for (char& c : key) c = static_cast<char>(caseless(static_cast<uint8_t>(c)));
  return key;
}

// Words between runs of white space, numbered from the start of the text (a
// text starting with white space has an empty word 0).
std::vector<std::string> words(std::string_view text) {
  // The result starts with word 0 already present, so a leading blank leaves it empty. "a  b "
  // gives "a", "b" and a last empty word, and "" gives one empty word.
  std::vector<std::string> result(1);
  bool inSpace = false;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      inSpace = true;
    } else {
      if (inSpace) result.emplace_back();
      inSpace = false;
      result.back().push_back(c);
    }
  }
  // Trailing white space ends with an empty word, so the count reflects every gap.
  if (inSpace) result.emplace_back();
  return result;
}

// A street name made sortable: a leading single digit gets a "0" in front,
// also after "E ". The byte after the digit may be the text's end ('5' is
// '05', 'E 5' is 'E 05').
std::string sortableStreet(std::string s) {
  auto digit19 = [](char c) { return c >= '1' && c <= '9'; };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  auto singleDigitAt = [&](size_t i) {
    return s.size() > i && digit19(s[i]) && (s.size() == i + 1 || !isDigit(s[i + 1]));
  };
  // "12 St" and "0 St" stay as they are, since only a lone digit from 1 to 9 is padded.
  if (singleDigitAt(0)) return "0" + s;
  // insert(2, "0") turns "E 5 St" into "E 05 St".
  if (s.size() >= 3 && s[0] == 'E' && s[1] == ' ' && singleDigitAt(2)) return s.insert(2, "0");
  return s;
}

// A word rewritten through Smart Replace rules: read left to right with a
// blank before and after the word; the longest rule starting at a place
// wins and its output is not read again. Of two rules for one text the later
// counts.
std::string smartReplaced(const std::string& word, const std::vector<std::pair<std::string, std::string>>& rules) {
  // A std::map keeps one replacement per search text (the later one) and drops empty searches. It
  // also fixes the order in which rules are tried.
  std::map<std::string, std::string> byText;
  for (const auto& [search, replace] : rules)
    if (!search.empty()) byText[search] = replace;
  const std::string padded = " " + word + " ";
  std::string out;
  // The trailing blank is never a starting place, but a rule can still take it as its last
  // character.
  for (size_t i = 0; i + 1 < padded.size();) {
    const std::pair<const std::string, std::string>* best = nullptr;
    for (const auto& rule : byText)
      if (padded.compare(i, rule.first.size(), rule.first) == 0 && (!best || rule.first.size() > best->first.size()))
        best = &rule;
    if (best) {
      out += best->second;
      i += best->first.size();
    } else {
      // Unmatched characters are copied, except the leading blank at place 0. With the rule " st"
      // to "saint", "stpeter" becomes "saintpeter".
      if (i > 0) out += padded[i];
      ++i;
    }
  }
  return out;
}

std::string numberArray(const std::vector<uint32_t>& values) {
  // Values get the width NumberArrayWriter picks for them, but never less than one bit, so an
  // all-zero array still has width 1.
  return NumberArrayWriter().widths({std::max<uint8_t>(1, NumberArrayWriter::widthFor(values))}).values(values).body();
}

uint32_t bitsFor(uint32_t value) {
  uint32_t bits = 0;
  while (bits < 32 && (value >> bits) != 0) ++bits;
  return bits;
}

// A string array whose texts are stored once each; string 0 is the empty text.
class TextTable {
 public:
  explicit TextTable(uint16_t slotSize = 1) : slotSize_(slotSize) {
    writer_.offsetMultiply(slotSize);
    // Adding "" first makes it string 0, so every empty field stores 0.
    add("");
  }
  uint32_t add(const std::string& bytes) {
    // A slot size above 1 cuts texts to slotSize - 1 bytes before lookup, so texts alike in those
    // bytes share one number.
    std::string stored = slotSize_ > 1 ? bytes.substr(0, slotSize_ - 1u) : bytes;
    // A text already stored returns its first number; only new texts reach the writer and the
    // longest length.
    auto [it, fresh] = numbers_.try_emplace(stored, 0);
    if (fresh) {
      it->second = writer_.add(stored);
      longest_ = std::max(longest_, stored.size());
    }
    return it->second;
  }
  std::string body() {
    // Must come after the last add, since the maximum length is taken from what has been stored.
    // It is one byte over the longest text, capped at 0xFFFF.
    writer_.maxStringLength(static_cast<uint16_t>(std::min<size_t>(longest_ + 1, 0xFFFF)));
    return writer_.body();
  }

 private:
  uint16_t slotSize_;
  StringArrayWriter writer_;
  std::map<std::string, uint32_t> numbers_;
  size_t longest_ = 0;
};

// For sort orders 1 to 4 in turn: the file type of the record list in that order, and the file
// type of its inverse.
constexpr std::array<std::pair<uint8_t, uint8_t>, 4> kSortFiles = {{{0x12, 0x13}, {0x16, 0x17}, {0x14, 0x15}, {0x1B, 0x1C}}};

int32_t compressCode(int32_t l1, int32_t l2, int32_t l3) {
  // Packs three levels one byte each: level 1 in bits 16-23, level 2 in 8-15 and level 3 in 0-7,
  // so (2, 1, 0) gives 0x020100.
  return (l1 * 65536 & 0xFFFFFF) | (l2 * 256 & 0xFFFF) | (l3 & 0xFF);
}

}  // namespace

// Writes the files of one location; lives for one build().
class LocationBuilder::Writer {
 public:
  Writer(const LocationBuilder& builder, std::filesystem::path folder)
      : b_(builder), folder_(std::move(folder)), order_(builder.recordOrder()) {
    // cp_ is filled in record order, so cp_[r] and at(r) describe the same record.
    for (size_t added : order_) {
      const BuiltListing& l = b_.listings_[added];
      cp_.push_back({toCodePage(l.lastName), toCodePage(l.firstName), toCodePage(l.spouseName),
                     toCodePage(l.companyName), toCodePage(l.houseNumber), toCodePage(l.streetName),
                     toCodePage(l.apartment), toCodePage(l.buildingName)});
    }
  }

  void writeAll() {
    // The folder is created before any file is written into it.
    std::filesystem::create_directories(folder_);
    writeHeader();
    writeCodePage();
    writeTables();
    writeRecords();
    writeSortFiles();
    writeWordIndexes();
    writeYellowPages();
    writeBanners();
    writeStatistics();
  }

 private:
  // Code page texts of one record: last, first, spouse, company, house, street, apartment, building.
  using Texts = std::array<std::string, 8>;

  // Maps a record number to its listing in the builder.
  const BuiltListing& at(uint32_t record) const { return b_.listings_[order_[record]]; }
  uint32_t count() const { return static_cast<uint32_t>(order_.size()); }

  void file(uint8_t type, uint8_t increment, std::string_view body) const {
    // A type and increment named through without() is never written, whatever the body.
    if (b_.omitted_.count({type, increment})) return;
    LocationFileWriter().fileType(type).fileIncrement(increment).write(
        LocationFileWriter::path(folder_, type, increment), body);
  }

  void writeHeader() const {
    HeaderFileBuilder h;
    h.number(0x0101, b_.structVersion_).text(0x0102, b_.name_);
    if (!b_.splash_.empty()) h.text(0x0103, b_.splash_);
    if (!b_.displayNameEnglish_.empty()) h.text(0x0201, b_.displayNameEnglish_);
    if (!b_.displayNameLocal_.empty()) h.text(0x0202, b_.displayNameLocal_);
    h.number(0x0301, b_.versionCode_).number(0x0302, b_.versionYear_);
    h.number(0x0401, b_.releaseDay_).number(0x0402, b_.expiryDay_);
    h.text(0x0501, b_.countryCode_).text(0x0502, b_.countryName_).number(0x0503, b_.dialingCode_);
    h.number(0x0601, b_.white_).number(0x0602, b_.yellow_).number(0x0603, b_.unregisteredIndicator_);
    h.number(0x0604, b_.blue_);
    // A non-negative override is written instead of the true record count.
    h.number(0x0701, b_.recordCountOverride_ >= 0 ? b_.recordCountOverride_ : static_cast<int32_t>(count()));
    if (!b_.smartReplaceRules_.empty()) h.number(0x0A01, 0x00010001);  // one smart-replace level
    file(0x01, 0, h.body());
  }

  void writeCodePage() const {
    std::vector<char16_t> upper(128);
    // Bytes 128-255 map to U+0080-U+00FF in order, the same mapping toCodePage assumes.
    std::iota(upper.begin(), upper.end(), char16_t{0x80});
    file(0x04, 0, FlatNumberFileWriter::codePage(upper));
    std::vector<uint8_t> values(256);
    // The caseless table lists caseless() for all 256 bytes, the same folding every sort key here
    // uses.
    for (int c = 0; c < 256; ++c) values[c] = caseless(static_cast<uint8_t>(c));
    file(0x06, 0, FlatNumberFileWriter::caselessTable(values));
  }

  void writeTables() const {
    TableFileWriter filters;
    filters.column(0x0101, 2).column(0x0102, 2).column(0x0103, 1).column(0x0201, 4).column(0x0302, 2).column(0x0303, 24);
    if (!b_.filters_.empty()) {
      filters.column(0x0401, 1).column(0x0403, 1);  // where each is listed
      for (size_t i = 0; i < b_.filters_.size(); ++i) {
        const auto& f = b_.filters_[i];
        // Each filter row holds: id from 1, position from 0, a fixed 1, then the filter's
        // category, name id, name and its white and blue pages flags.
        filters.row({uint64_t{i + 1}, uint64_t{i}, uint64_t{1}, uint64_t{f.category}, uint64_t{f.nameId}, f.name,
                     uint64_t{f.whitePages}, uint64_t{f.bluePages}});
      }
    } else {
      // Commercial listings (the businesses) and residential ones (the
      // people), each filter's name id the kind it keeps; both are listed in
      // the Voru Dodev too unless hidden, which the kinds are not without
      // the column saying so.
      filters.column(0x0403, 1);
      // Both default rows share one value for the blue pages column.
      const uint64_t inBluePages = b_.bluePagesFiltersHidden_ ? 0 : 1;
      filters.row({uint64_t{1}, uint64_t{0}, uint64_t{1}, uint64_t{BuiltListing::kCommercial}, uint64_t{1},
                   std::string("Commercial"), inBluePages});
      filters.row({uint64_t{2}, uint64_t{1}, uint64_t{1}, uint64_t{BuiltListing::kResidential}, uint64_t{3},
                   std::string("Residential"), inBluePages});
    }
    file(0x07, 0, filters.body());

    TableFileWriter sorts;
    if (b_.sortTabs_.empty()) {
      // The usual tabs: each tab's name id and image id are those of its sort order.
      sorts.column(0x0101, 2).column(0x0102, 2).column(0x0103, 1).column(0x0201, 1).column(0x0301, 2);
      sorts.column(0x0302, 2).column(0x0303, 24);
      const char* titles[] = {"Name", "Phone", "Street", "Company"};
      const uint64_t types[] = {0, 2, 3, 4};
      for (uint64_t i = 0; i < 4; ++i) {
        // Each default tab uses its sort type as its image and name id too: Name 0, Phone 2,
        // Street 3, Company 4.
        sorts.row({i + 1, i, uint64_t{1}, types[i], types[i], types[i], std::string(titles[i])});
      }
    } else {
      sorts.column(0x0101, 2).column(0x0102, 2).column(0x0103, 1).column(0x0201, 1).column(0x0301, 2);
      sorts.column(0x0302, 2).column(0x0303, 24);
      for (size_t i = 0; i < b_.sortTabs_.size(); ++i) {
        const auto& tab = b_.sortTabs_[i];
        sorts.row({uint64_t{i + 1}, uint64_t{i}, uint64_t{1}, static_cast<uint64_t>(tab.sortType),
                   static_cast<uint64_t>(tab.imageId), static_cast<uint64_t>(tab.nameId), tab.name});
      }
    }
    file(0x08, 0, sorts.body());

    TableFileWriter links;
    links.column(0x0101, 4).column(0x0201, 24).column(0x0301, 4).column(0x0401, 4).column(0x0501, 4);
    // Row 0 is an empty link type; set or default types follow it.
    links.row({uint64_t{0}, std::string(), uint64_t{0}, uint64_t{0}, uint64_t{0}});
    auto types = b_.linkTypes_;
    if (types.empty()) types = {{1, "Related Listing", 1, 1, 0}, {2, "Similar Business", 2, 1, 1}};
    // Casting through uint32_t stores a negative value as its 32-bit pattern, so -1 becomes
    // 0xFFFFFFFF rather than a 64-bit pattern.
    const auto cell = [](int32_t value) { return uint64_t{static_cast<uint32_t>(value)}; };
    for (const auto& type : types) {
      links.row({uint64_t{type.id}, type.text, cell(type.order), cell(type.displayIndicator), cell(type.linkClass)});
    }
    file(0x0A, 0, links.body());
  }

  // Rows of a code table, row 0 being the empty row.
  template <typename Key>
  static uint32_t rowOf(std::map<Key, uint32_t>& rows, const Key& key) {
    // The new row number is taken before the key goes in. So the first key gets 1, a repeated key
    // gets its first row, and row 0 stays free.
    return rows.try_emplace(key, static_cast<uint32_t>(rows.size() + 1)).first->second;
  }

  void writeRecords() {
    TextTable company, last, first, spouse, memo, extensions, emails, websites, streets, houses, apartments, buildings;
    // Slot size 16 cuts phone types to 15 bytes, so types alike in their first 15 bytes share one
    // number.
    TextTable phoneTypes(16);
    std::map<std::tuple<std::string, std::string, int32_t>, uint32_t> titleRows;
    std::map<std::string, uint32_t> suffixRows;
    std::map<std::array<std::string, 5>, uint32_t> cityRows;
    std::map<uint32_t, uint32_t> phoneHeaderOffsets;
    // Header offset 0 points at a zero entry, so a record's offset 0 means no phone in that slot.
    std::vector<uint32_t> phoneHeader = {0};
    std::vector<uint32_t> whatsApp;
    size_t maxLinks = 0, maxCategories = 0;
    for (const auto& l : b_.listings_) {
      // The link and category slot counts are the most any listing has, at most 16 each. Every
      // record gets that many slots, with 0 filling the unused ones.
      maxLinks = std::max(maxLinks, std::min<size_t>(l.links.size(), 16));
      maxCategories = std::max(maxCategories, std::min<size_t>(l.yellowPagesCategories.size(), 16));
    }

    // Field codes in record layout order, and their values per record.
    std::vector<uint16_t> codes = {0x100, 0x200, 0x220, 0x300, 0x310, 0x320, 0x330, 0x340, 0x350, 0x360, 0x400,
                                   0x410, 0x420, 0x430, 0x440, 0x500, 0x510, 0x520, 0x501, 0x511, 0x521, 0x600,
                                   0x610, 0x700};
    // These slot codes follow the 24 fixed codes, in the same order as the values pushed below.
    for (size_t s = 0; s < maxLinks; ++s) codes.push_back(static_cast<uint16_t>(0x710 + s));
    for (size_t s = 0; s < maxLinks; ++s) codes.push_back(static_cast<uint16_t>(0x720 + s));
    for (size_t s = 0; s < maxCategories; ++s) codes.push_back(static_cast<uint16_t>(0x800 + s));
    std::vector<std::vector<uint32_t>> values(count());

    for (uint32_t r = 0; r < count(); ++r) {
      const BuiltListing& l = at(r);
      const Texts& t = cp_[r];
      std::vector<uint32_t>& v = values[r];
      // Fifteen values in code order. The maiden name goes into the last-name table. The title row
      // is 0 only with no title, no spouse title and showTitle 0, and the suffix row is 0 when the
      // suffix is empty. A listing with no city, state, zip, country or neighborhood still takes a
      // city row.
      v = {static_cast<uint32_t>(l.listingDbId), l.category & 0x3F, l.displayStyle, last.add(t[0]), first.add(t[1]),
           spouse.add(t[2]), company.add(t[3]),
           l.title.empty() && l.spouseTitle.empty() && l.showTitle == 0
               ? 0
               : rowOf(titleRows, std::make_tuple(toCodePage(l.title), toCodePage(l.spouseTitle), l.showTitle)),
           l.suffix.empty() ? 0 : rowOf(suffixRows, toCodePage(l.suffix)), last.add(toCodePage(l.maidenName)),
           houses.add(t[4]), streets.add(t[5]), apartments.add(t[6]),
           rowOf(cityRows, std::array<std::string, 5>{toCodePage(l.city), toCodePage(l.state), toCodePage(l.zip),
                                                       toCodePage(l.countryCode), toCodePage(l.neighborhood)}),
           buildings.add(t[7])};
      for (size_t p = 0; p < 2; ++p) {
        uint32_t headerOffset = 0, footer = 0, extension = 0;
        // Only the first two phones are stored, and one whose low 14 bits are zero is stored as
        // absent.
        if (p < l.phones.size() && (l.phones[p].number & 0x3FFF) != 0) {
          const auto& phone = l.phones[p];
          const uint32_t typeSlot = phone.type.empty() ? 0 : phoneTypes.add(toCodePage(phone.type));
          // The header entry holds the number's bits above the low 14, shifted up 6, with the type
          // number in the low 6 bits; the low 14 bits become the footer. Number 16385 with type 2
          // gives entry 1 << 6 | 2 = 66 and footer 1.
          const uint32_t entry = static_cast<uint32_t>((phone.number >> 14) << 6) | (typeSlot & 0x3F);
          // Records with the same high part and type share one header entry.
          auto [it, fresh] = phoneHeaderOffsets.try_emplace(entry, static_cast<uint32_t>(phoneHeader.size()));
          if (fresh) phoneHeader.push_back(entry);
          headerOffset = it->second;
          footer = static_cast<uint32_t>(phone.number & 0x3FFF);
          extension = extensions.add(toCodePage(phone.extension));
          // Only the low 32 bits of the number are kept.
          if (phone.whatsApp) whatsApp.push_back(static_cast<uint32_t>(phone.number));
        }
        // Each phone slot adds three values (header offset, footer and extension), all zero when
        // the slot is absent.
        v.insert(v.end(), {headerOffset, footer, extension});
      }
      v.insert(v.end(), {emails.add(toCodePage(l.email)), websites.add(toCodePage(l.webSite)),
                         memo.add(toCodePage(l.memoText))});
      for (size_t s = 0; s < maxLinks; ++s) v.push_back(s < l.links.size() ? l.links[s].first : 0);
      for (size_t s = 0; s < maxLinks; ++s) v.push_back(s < l.links.size() ? l.links[s].second : 0);
      for (size_t s = 0; s < maxCategories; ++s) {
        v.push_back(s < l.yellowPagesCategories.size() ? l.yellowPagesCategories[s] : 0);
      }
    }
    // The text table bodies are taken only after this, once every record has added its texts.
    writeGroups(codes, values);

    file(0x21, 0, company.body());
    file(0x22, 0, last.body());
    file(0x23, 0, first.body());
    file(0x24, 0, spouse.body());
    file(0x25, 0, memo.body());
    file(0x32, 0, extensions.body());
    file(0x33, 0, phoneTypes.body());
    file(0x34, 0, emails.body());
    file(0x35, 0, websites.body());
    file(0x41, 0, streets.body());
    file(0x42, 0, houses.body());
    file(0x43, 0, apartments.body());
    file(0x46, 0, buildings.body());
    file(0x31, 0, numberArray(phoneHeader));
    // The WhatsApp list is written sorted and without duplicates.
    std::sort(whatsApp.begin(), whatsApp.end());
    whatsApp.erase(std::unique(whatsApp.begin(), whatsApp.end()), whatsApp.end());
    file(0x36, 0, FlatNumberFileWriter().variableSize(4).values(whatsApp).body());
    // Code tables are written last, once every title, suffix and city key has been seen.
    writeCodeTables(titleRows, suffixRows, cityRows);
    writeListingIdOrder();
  }

  void writeGroups(const std::vector<uint16_t>& codes, const std::vector<std::vector<uint32_t>>& values) const {
    // Each field's width is the widest value in any record, so one large value widens that field
    // for every record. A field that is 0 everywhere gets width 0.
    std::vector<uint32_t> widths(codes.size(), 0);
    for (const auto& v : values)
      for (size_t f = 0; f < codes.size(); ++f) widths[f] = std::max(widths[f], bitsFor(v[f]));
    // Records per group are at least the set number and at least enough for 127 groups. With 1000
    // listings that is 8 per group and 125 groups, unless more per group are set.
    const uint32_t perGroup =
        std::max<uint32_t>(b_.recordsPerGroup_, static_cast<uint32_t>((count() + 126) / 127));
    // A record's place in its group uses the low 16 bits of its index entry, so a group may hold
    // at most 65536 records.
    if (perGroup > 65536) throw std::length_error("too many listings for one location");
    std::vector<uint32_t> index(count());
    // The group == 1 test writes group 1 even when there are no listings; that group then holds no
    // records.
    for (uint32_t group = 1, first = 0; first < count() || group == 1; ++group, first += perGroup) {
      RecordGroupWriter writer;
      for (size_t f = 0; f < codes.size(); ++f) writer.field(codes[f], static_cast<uint16_t>(widths[f]));
      for (uint32_t r = first; r < std::min(count(), first + perGroup); ++r) {
        writer.record(values[r]);
        // Index entry: category from bit 26, group number from bit 16 and place in the group in
        // the low 16 bits. The first record of group 2 with category 1 gives 1 << 26 | 2 << 16.
        index[r] = (at(r).category & 0x3F) << 26 | group << 16 | (r - first);
      }
      // Group files use increments from 1; increment 0 of the same type holds the index.
      file(0x02, static_cast<uint8_t>(group), writer.body());
      if (count() == 0) break;
    }
    file(0x02, 0, numberArray(index));
  }

  void writeCodeTables(const std::map<std::tuple<std::string, std::string, int32_t>, uint32_t>& titleRows,
                       const std::map<std::string, uint32_t>& suffixRows,
                       const std::map<std::array<std::string, 5>, uint32_t>& cityRows) const {
    TableFileWriter titles;
    titles.column(0x0101, 4).column(0x0201, 16).column(0x0301, 16).column(0x0401, 4);
    // One row more than the keys, with row 0 all zeros and empty texts. Rows are then placed by
    // row number, since the map iterates by key.
    std::vector<std::vector<TableFileWriter::Cell>> rows(titleRows.size() + 1,
                                                         {uint64_t{0}, std::string(), std::string(), uint64_t{0}});
    for (const auto& [key, row] : titleRows) {
      rows[row] = {uint64_t{row}, std::get<0>(key), std::get<1>(key), static_cast<uint64_t>(std::get<2>(key))};
    }
    for (auto& row : rows) titles.row(row);
    file(0x03, 0, titles.body());

    TableFileWriter suffixes;
    suffixes.column(0x0101, 4).column(0x0201, 16);
    std::vector<std::string> suffixTexts(suffixRows.size() + 1);
    for (const auto& [text, row] : suffixRows) suffixTexts[row] = text;
    for (uint32_t row = 0; row < suffixTexts.size(); ++row) suffixes.row({uint64_t{row}, suffixTexts[row]});
    file(0x09, 0, suffixes.body());

    TextTable cityTexts;
    TableFileWriter cities;
    // Cities store city, state, zip and neighborhood as numbers into their own text table, and the
    // country code as text.
    cities.column(0x0101, 4).column(0x0201, 4).column(0x0301, 4).column(0x0401, 4).column(0x0501, 4).column(0x0601, 4);
    std::vector<std::array<std::string, 5>> cityKeys(cityRows.size() + 1);
    for (const auto& [key, row] : cityRows) cityKeys[row] = key;
    for (uint32_t row = 0; row < cityKeys.size(); ++row) {
      const auto& k = cityKeys[row];
      cities.row({uint64_t{row}, uint64_t{cityTexts.add(k[0])}, uint64_t{cityTexts.add(k[1])},
                  uint64_t{cityTexts.add(k[2])}, k[3], uint64_t{cityTexts.add(k[4])}});
    }
    file(0x44, 0, cities.body());
    file(0x45, 0, cityTexts.body());
  }

  void writeListingIdOrder() const {
    std::vector<uint32_t> records(count());
    std::iota(records.begin(), records.end(), 0u);
    // Record numbers ordered by listing id; equal ids keep record order.
    std::stable_sort(records.begin(), records.end(),
                     [&](uint32_t a, uint32_t c) { return at(a).listingDbId < at(c).listingDbId; });
    file(0x1D, 0, numberArray(records));
  }

  void writeSortFile(int order, const std::vector<std::string>& keys) const {
    std::vector<uint32_t> sorted(count());
    std::iota(sorted.begin(), sorted.end(), 0u);
    std::stable_sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t c) { return keys[a] < keys[c]; });
    std::vector<uint32_t> reverse(count());
    // The inverse gives each record its position. Keys "c", "a", "b" sort to records 1, 2, 0 and
    // invert to positions 2, 0, 1.
    for (uint32_t position = 0; position < count(); ++position) reverse[sorted[position]] = position;
    // Orders run from 1, so kSortFiles is read at order - 1.
    file(kSortFiles[order - 1].first, 0, numberArray(sorted));
    file(kSortFiles[order - 1].second, 0, numberArray(reverse));
  }

  void writeSortFiles() const {
    std::array<std::vector<std::string>, 4> keys;
    for (uint32_t r = 0; r < count(); ++r) {
      const Texts& t = cp_[r];
      const BuiltListing& l = at(r);
      // Name order is last, then spouse, then first. '\1' sorts below every byte but 0, so a
      // shorter last name comes before a longer one it begins, whatever follows.
      keys[0].push_back(caselessKey(t[0]) + '\1' + caselessKey(t[2]) + '\1' + caselessKey(t[1]));
      std::string digits = l.phones.empty() ? std::string() : std::to_string(l.phones[0].number);
      // The first phone's digits are padded with zeros to 20, so string order is numeric order. A
      // listing without a phone gets all zeros and comes first.
      keys[1].push_back(std::string(20 - std::min<size_t>(20, digits.size()), '0') + digits);
      // Streets sort after sortableStreet, so "5 Ave" sorts as "05 Ave", ahead of "12 Ave".
      keys[2].push_back(caselessKey(sortableStreet(t[5])));
      keys[3].push_back(caselessKey(t[3]));
    }
    for (int order = 1; order <= 4; ++order) writeSortFile(order, keys[order - 1]);
  }

  // Entries sorted by their word in caseless order, then by entry.
  // With `rules`, sorted by the lower-cased word rewritten through them.
  void writeWordIndex(uint8_t type, const std::vector<int>& fields, int fieldShift, uint32_t maxWords,
                      uint8_t increment = 0,
                      const std::vector<std::pair<std::string, std::string>>* rules = nullptr) const {
    std::vector<std::pair<std::string, uint32_t>> entries;
    for (uint32_t r = 0; r < count(); ++r) {
      for (size_t f = 0; f < fields.size(); ++f) {
        const auto ws = words(cp_[r][fields[f]]);
        // Only the first maxWords words of a field are indexed. Empty words are skipped but keep
        // their numbers.
        for (uint32_t w = 0; w < ws.size() && w < maxWords; ++w) {
          if (ws[w].empty()) continue;
          // Keys use at most 31 bytes, both before and after the rules.
          std::string key = caselessKey(ws[w].substr(0, 31));
          if (rules) key = smartReplaced(key, *rules).substr(0, 31);
          // Entry value: record from bit 8, field from fieldShift, word in the low bits. With
          // shift 4, record 2, field 1, word 0 gives 0x210. Field and word stay below bit 8, since
          // words are fewer than 16 with shift 4 and fewer than 8 with shift 3.
          entries.emplace_back(std::move(key), r << 8 | static_cast<uint32_t>(f) << fieldShift | w);
        }
      }
    }
    // Sorting the pairs orders equal words by entry value: by record, then field, then word.
    std::sort(entries.begin(), entries.end());
    std::vector<uint32_t> values;
    for (const auto& e : entries) values.push_back(e.second);
    file(type, increment, numberArray(values));
  }

  void writeWordIndexes() const {
    writeWordIndex(0x19, {0, 1, 2, 3}, 4, 16);  // last, first, spouse, company
    writeWordIndex(0x1A, {4, 5, 6, 7}, 3, 8);   // house, street, apartment, building
    // Smart replace is written only when there are rules, the same condition that sets its level
    // in the header.
    if (!b_.smartReplaceRules_.empty()) writeSmartReplace();
    // Entry b: the first record whose lower-cased last name starts at or after byte b.
    // Records follow last-name order, so first bytes never decrease.
    std::vector<uint32_t> lastNames(257, count());
    // The backward pass leaves, for each first byte, its lowest record; an empty last name counts
    // as byte 0.
    for (uint32_t r = count(); r-- > 0;) {
      const std::string& name = cp_[r][0];
      lastNames[name.empty() ? 0 : caseless(static_cast<uint8_t>(name[0]))] = r;
    }
    // An entry with no record of its own takes the next entry's value, and entry 256 stays
    // count(). First bytes 'a', 'a', 's' give 0 up to 'a', 2 from 'b' to 's', and 3 after 's'.
    for (int byte = 255; byte >= 0; --byte) lastNames[byte] = std::min(lastNames[byte], lastNames[byte + 1]);
    file(0x11, 0, numberArray(lastNames));
  }

  // The rule table and the smart-replace names index of level 0.
  void writeSmartReplace() const {
    TableFileWriter table;
    table.column(0x0101, 2).column(0x0201, 32).column(0x0301, 32);
    uint64_t id = 1;
    // Rule ids count from 1 in the order given, duplicate search texts included; the index applies
    // only the later of two duplicates.
    for (const auto& [search, replace] : b_.smartReplaceRules_) table.row({id++, search, replace});
    file(0x1E, 0, table.body());
    // The index goes into the same file type as the rule table, at increment 0x40.
    writeWordIndex(0x1E, {0, 1, 2, 3}, 4, 16, 0x40, &b_.smartReplaceRules_);
  }

  void writeYellowPages() const {
    TextTable names;
    TableFileWriter table;
    table.column(0x0101, 4).column(0x0201, 4).column(0x0301, 4).column(0x0401, 4);
    std::vector<YellowPagesRow> rows = b_.yellowPagesTree_;
    // Without a set tree, the eight default names take the fixed level triples in order, one
    // triple per name.
    if (rows.empty()) {
      const auto& categories = yellowPagesNames();
      const int32_t levels[][3] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {2, 0, 0}, {2, 1, 0}, {3, 0, 0}, {3, 1, 0}, {4, 0, 0}};
      for (size_t row = 0; row < categories.size(); ++row) {
        rows.push_back({categories[row].first, levels[row][0], levels[row][1], levels[row][2], categories[row].second});
      }
    }
    // Row 0 holds index 0, which listings use for an empty slot.
    table.row({uint64_t{0}, uint64_t{0}, uint64_t{0}, uint64_t{0}});
    for (size_t row = 0; row < rows.size(); ++row) {
      const auto& r = rows[row];
      // Rows number from 1 and carry the packed levels, the category index and the name's number
      // in the names table.
      table.row({uint64_t{row + 1}, static_cast<uint64_t>(compressCode(r.level1, r.level2, r.level3)), uint64_t{r.index},
                 uint64_t{names.add(toCodePage(r.name))}});
    }
    file(0x52, 0, table.body());
    file(0x53, 0, names.body());
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t r = 0; r < count(); ++r)
      for (uint32_t category : at(r).yellowPagesCategories)
        if (category != 0) pairs.emplace_back(category, r);
    std::sort(pairs.begin(), pairs.end());
    std::vector<uint32_t> values;
    uint32_t maxCategory = 0;
    for (const auto& [category, record] : pairs) {
      values.insert(values.end(), {category, record});
      maxCategory = std::max(maxCategory, category);
    }
    const auto width = [](uint32_t v) { return static_cast<uint8_t>(std::max<uint32_t>(1, bitsFor(v))); };
    // Category values get the width of the largest category, and record values the width of
    // count(), each at least one bit.
    file(0x51, 0, NumberArrayWriter().widths({width(maxCategory), width(count())}).values(values).body());
  }

  void writeBanners() const {
    ScrambledBannerWriter banners(0x5A);
    TableFileWriter images;
    images.column(0x0101, 2).column(0x0301, 2).column(0x0302, 2).column(0x0601, 32);
    for (const BannerRow& row : b_.banners_) {
      banners.banner(row);
      // Each banner also adds an image row of 320 by 50 named after its id, such as "banner1.png".
      images.row({uint64_t{row.id}, uint64_t{320}, uint64_t{50}, "banner" + std::to_string(row.id) + ".png"});
    }
    file(0x54, 0, banners.tableBody());
    file(0x55, 0, banners.textBody());
    file(0x56, 0, images.body());
  }

  void writeStatistics() const {
    // Counts distinct non-empty code page texts of one field across all records.
    auto distinct = [&](int field) {
      std::set<std::string> texts;
      for (const Texts& t : cp_)
        if (!t[field].empty()) texts.insert(t[field]);
      return static_cast<uint32_t>(texts.size());
    };
    // Entry k counts the listings of category k, the code a filter keeps.
    std::array<uint32_t, 16> filterTotals{};
    for (uint32_t r = 0; r < count(); ++r) {
      const uint32_t category = at(r).category & 0x3F;
      // Only categories 0 to 15 are counted; categories 16 to 63 are left out of the totals.
      if (category < filterTotals.size()) ++filterTotals[category];
    }
    RowFileWriter stats;
    auto number = [](uint32_t v) { return ByteWriter().u32(v).str(); };
    // The distinct counts are of last, first, spouse, company and street texts, each stored as a
    // 32-bit value.
    stats.item(0x0101, number(count())).item(0x0201, number(distinct(0))).item(0x0202, number(distinct(1)));
    stats.item(0x0203, number(distinct(2))).item(0x0301, number(distinct(3))).item(0x0401, number(distinct(5)));
    for (uint16_t k = 0; k < filterTotals.size(); ++k) stats.item(static_cast<uint16_t>(0x0900 + k), number(filterTotals[k]));
    file(0x61, 0, stats.body());
    StringArrayWriter warning;
    // The warning is one string, converted to the code page. Its maximum length comes from the
    // UTF-8 text, which is never shorter than the converted one.
    warning.add(toCodePage(b_.warning_));
    warning.maxStringLength(static_cast<uint16_t>(std::min<size_t>(b_.warning_.size() + 1, 0xFFFF)));
    file(0x62, 0, warning.body());
  }

  const LocationBuilder& b_;
  std::filesystem::path folder_;
  std::vector<size_t> order_;
  std::vector<Texts> cp_;
};

LocationBuilder::LocationBuilder() = default;

LocationBuilder& LocationBuilder::displayName(std::string english, std::string local) {
  displayNameEnglish_ = std::move(english);
  displayNameLocal_ = std::move(local);
  return *this;
}

LocationBuilder& LocationBuilder::country(std::string code, std::string countryName, int32_t dialingCode) {
  countryCode_ = std::move(code);
  countryName_ = std::move(countryName);
  dialingCode_ = dialingCode;
  return *this;
}

LocationBuilder& LocationBuilder::validDays(int32_t releaseDay, int32_t expiryDay) {
  releaseDay_ = releaseDay;
  expiryDay_ = expiryDay;
  // releaseDay counts days from 1970-01-01, and its year replaces any year set before, so day 0
  // gives 1970. A later call to version sets the year again.
  const std::chrono::year_month_day released{std::chrono::sys_days{std::chrono::days{releaseDay}}};
  versionYear_ = static_cast<int32_t>(released.year());
  return *this;
}

LocationBuilder& LocationBuilder::version(int32_t code, int32_t year) {
  versionCode_ = code;
  versionYear_ = year;
  return *this;
}

LocationBuilder& LocationBuilder::pages(bool white, bool yellow, bool blue) {
  white_ = white;
  yellow_ = yellow;
  blue_ = blue;
  return *this;
}

LocationBuilder& LocationBuilder::without(uint8_t fileType, uint8_t fileIncrement) {
  omitted_.insert({fileType, fileIncrement});
  return *this;
}

LocationBuilder& LocationBuilder::listing(BuiltListing listing) {
  // An id of 0 becomes 1000 plus the number of listings added before, so the third listing added
  // gets 1002.
  if (listing.listingDbId == 0) listing.listingDbId = 1000 + static_cast<int32_t>(listings_.size());
  listings_.push_back(std::move(listing));
  return *this;
}

LocationBuilder& LocationBuilder::listing(std::string lastName, std::string firstName) {
  BuiltListing l;
  l.lastName = std::move(lastName);
  l.firstName = std::move(firstName);
  return listing(std::move(l));
}

std::vector<size_t> LocationBuilder::recordOrder() const {
  std::vector<size_t> order(listings_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::vector<std::string> keys;
  // Records sort by caseless last name, then first name; equal keys keep the order in which they
  // were added.
  for (const auto& l : listings_) keys.push_back(caselessKey(toCodePage(l.lastName)) + '\1' + caselessKey(toCodePage(l.firstName)));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t c) { return keys[a] < keys[c]; });
  return order;
}

uint32_t LocationBuilder::recordOf(size_t addedIndex) const {
  // The order is recomputed on each call. An index never added gives the listing count.
  const auto order = recordOrder();
  return static_cast<uint32_t>(std::find(order.begin(), order.end(), addedIndex) - order.begin());
}

// The Writer lives only for this call.
void LocationBuilder::build(const std::filesystem::path& folder) const { Writer(*this, folder).writeAll(); }

namespace {

const char* const kLastNames[] = {
    "Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis", "Rodriguez", "Martinez",
    "Hernandez", "Lopez", "Gonzalez", "Wilson", "Anderson", "Thomas", "Taylor", "Moore", "Jackson", "Martin",
    "Lee", "Perez", "Thompson", "White", "Harris", "Sanchez", "Clark", "Ramirez", "Lewis", "Robinson",
    "Walker", "Young", "Allen", "King", "Wright", "Scott", "Torres", "Nguyen", "Hill", "Flores",
    "Green", "Adams", "Nelson", "Baker", "Hall", "Rivera", "Campbell", "Mitchell", "Carter", "Roberts",
    "Müller", "Öztürk", "Dubois", "Lefèvre", "O'Brien", "Van der Berg", "Kowalski", "Rossi", "Cohen", "Levi"};
const char* const kFirstNames[] = {
    "James", "Mary", "Robert", "Patricia", "John", "Jennifer", "Michael", "Linda", "David", "Elizabeth",
    "William", "Barbara", "Richard", "Susan", "Joseph", "Jessica", "Thomas", "Sarah", "Charles", "Karen",
    "Daniel", "Lisa", "Matthew", "Nancy", "Anthony", "Betty", "Mark", "Sandra", "Donald", "Ashley",
    "Steven", "Emily", "Paul", "Donna", "Andrew", "Michelle", "Joshua", "Carol", "Kenneth", "Amanda",
    "José", "Zoë", "André", "Chloé", "Noah", "Ava", "Liam", "Mia", "Ethan", "Isabella"};
const char* const kStreets[] = {
    "Main St", "Oak Ave", "Maple Dr", "Cedar Ln", "Park Rd", "Elm St", "Pine St", "Washington Blvd", "Lake View Dr",
    "Hillcrest Rd", "5 Ave", "E 5 St", "Broadway", "Sunset Blvd", "Church St", "Mill Rd", "River Rd", "PO Box",
    "Highland Ave", "Spring St", "Center St", "Forest Ave", "Chestnut St", "Walnut St", "2 Ave"};
const char* const kCities[][3] = {{"Springfield", "IL", "62701"}, {"Riverton", "WY", "82501"},
                                  {"Fairview", "TX", "75069"},    {"Greenville", "SC", "29601"},
                                  {"Madison", "WI", "53703"},     {"Franklin", "TN", "37064"},
                                  {"Clinton", "IA", "52732"},     {"Salem", "OR", "97301"}};
const char* const kCompanyWords[] = {"Acme", "Summit", "Pioneer", "Liberty", "Golden", "Blue Sky", "Evergreen",
                                     "Harbor", "Keystone", "Northern"};
// A kind of business of generated locations, and the index of its Yellow Pages category.
struct BusinessKind {
  const char* word;
  uint32_t category;
};
const BusinessKind kCompanyKinds[] = {{"Pizza", 2},       {"Plumbing", 6}, {"Law Office", 9}, {"Dental Care", 12},
                                      {"Sushi Bar", 3},   {"Hardware", 7}, {"Bakery", 4},     {"Auto Repair", 14},
                                      {"Insurance", 10},  {"Florist", 16}};
// The Yellow Pages tree of generated locations: every kind a second-level
// category under a first-level group, as the type-ahead category matches
// look for them.
struct GeneratedCategory {
  uint32_t index;
  int32_t level1, level2;
  const char* name;
};
const GeneratedCategory kGeneratedCategories[] = {
    {1, 1, 0, "Restaurants"},    {2, 1, 1, "Pizza"},       {3, 1, 2, "Sushi"},
    {4, 1, 3, "Bakeries"},       {5, 2, 0, "Home Services"}, {6, 2, 1, "Plumbers"},
    {7, 2, 2, "Hardware Stores"}, {8, 3, 0, "Professional Services"}, {9, 3, 1, "Lawyers"},
    {10, 3, 2, "Insurance Agents"}, {11, 4, 0, "Health Care"}, {12, 4, 1, "Dentists"},
    {13, 5, 0, "Automotive"},    {14, 5, 1, "Auto Repair"}, {15, 6, 0, "Shopping"},
    {16, 6, 1, "Florists"}};
constexpr int32_t kGeneratedIdStep = 3;
constexpr int32_t kGeneratedIdRangeWidth = 2'000'000;
// One location's ids, firstId plus 3 per listing, stay within one range width.
static_assert(LocationBuilder::kMaxGeneratedListings * kGeneratedIdStep < kGeneratedIdRangeWidth);
// Keeps the ids of the last range below 0x7FFFFFF.
static_assert(int64_t{kGeneratedIdRangeWidth} * (LocationBuilder::kGeneratedIdRanges + 1) < 0x7FFFFFF);
const char* const kPhoneTypes[] = {"Home", "Mobile", "Office", "Fax"};
const char* const kAreaCodes[] = {"212", "312", "415", "617", "713", "206", "303", "404"};
const char* const kTitles[][2] = {{"Mr", "Mrs"}, {"Dr", "Mrs"}, {"Ms", ""}, {"Rev", "Mrs"}};

template <size_t N>
const char* pick(std::mt19937& random, const char* const (&list)[N]) {
  // Modulo picks one entry; the same generator state always picks the same one.
  return list[random() % N];
}

// Names drawn as a town's names are spread: a name's share falls with its
// rank (Zipf-Mandelbrot, weight 1 / (rank + 2)), so the first last name is
// about 4.7% of the people, the tenth about 1.2% and the 3,000th one in
// 20,000. The common names lead, in order; the rest of the list is made of
// name beginnings and endings, shuffled with a fixed seed so that every
// generated location has the same names at the same ranks.
class NameSpread {
 public:
  NameSpread(std::vector<std::string> names) : names_(std::move(names)) {
    double total = 0;
    cumulative_.reserve(names_.size());
    for (size_t rank = 1; rank <= names_.size(); ++rank) {
      // The running sum is divided by the total below, so the last cumulative value is 1.
      total += 1.0 / (static_cast<double>(rank) + 2.0);
      cumulative_.push_back(total);
    }
    for (double& c : cumulative_) c /= total;
  }

  // One name; `random` alone decides which, so a seed gives the same names.
  const std::string& pick(std::mt19937& random) const {
    // Dividing by 2^32 maps a 32-bit mt19937 draw into [0, 1).
    const double u = static_cast<double>(random()) / 4294967296.0;
    // upper_bound finds the first name whose cumulative share exceeds u. The clamp keeps rounding
    // from stepping past the last name.
    const auto at = std::upper_bound(cumulative_.begin(), cumulative_.end(), u) - cumulative_.begin();
    return names_[std::min(static_cast<size_t>(at), names_.size() - 1)];
  }
  size_t size() const { return names_.size(); }

 private:
  std::vector<std::string> names_;
  std::vector<double> cumulative_;
};

// `common` in order, then made names up to `count`, none twice.
std::vector<std::string> rankedNames(std::span<const char* const> common, std::span<const char* const> beginnings,
                                     std::span<const char* const> endings, size_t count) {
  std::vector<std::string> names(common.begin(), common.end());
  std::unordered_set<std::string> seen(names.begin(), names.end());
  std::vector<std::string> made;
  for (const char* beginning : beginnings) {
    for (const char* ending : endings) {
      std::string name = std::string(beginning) + ending;
      // A made name equal to a common name or to an earlier made name is dropped.
      if (seen.insert(name).second) made.push_back(std::move(name));
    }
  }
  std::mt19937 random(2718);  // fixed: the same ranks in every location
  // A Fisher-Yates shuffle under the fixed seed. The list then stops at count names, or sooner if
  // too few were made.
  for (size_t i = made.size(); i > 1; --i) std::swap(made[i - 1], made[random() % i]);
  for (auto& name : made) {
    if (names.size() >= count) break;
    names.push_back(std::move(name));
  }
  return names;
}

const NameSpread& lastNameSpread() {
  static const char* const kBeginnings[] = {
      "Ab", "Ack", "Ad", "Al", "Ald", "Am", "And", "Ar", "Ash", "At", "Bal", "Bar", "Bed", "Bel", "Ben", "Ber", "Bir",
      "Black", "Bon", "Bor", "Brad", "Bram", "Bren", "Brock", "Bur", "Cal", "Cam", "Car", "Cas", "Chad", "Chap",
      "Clay", "Col", "Cor", "Cran", "Cul", "Dal", "Dar", "Dav", "Del", "Den", "Dor", "Drum", "Dun", "Ed", "El", "Elm",
      "Em", "Er", "Fair", "Far", "Fel", "Fen", "Fin", "Fitz", "Flem", "For", "Fos", "Gal", "Gar", "Gil", "Glad", "Gold",
      "Gor", "Gran", "Grim", "Hal", "Ham", "Har", "Has", "Hel", "Hen", "Her", "Hol", "Hor", "Hun", "Ing", "Jar", "Jen",
      "Ker", "Kin", "Kirk", "Lam", "Lan", "Lar", "Law", "Leh", "Lind", "Lock", "Lor", "Lund", "Mal", "Man", "Mar",
      "Mel", "Mer", "Mil", "Mor", "Nash", "Nel", "New", "Nor", "Oak", "Ol", "Or", "Os", "Pal", "Par", "Pem", "Pen",
      "Per", "Pit", "Quin", "Ral", "Ram", "Red", "Ren", "Rich", "Rid", "Rob", "Rock", "Ros", "Rud", "Sal", "Sand",
      "Sel", "Shel", "Sher", "Stan", "Ster", "Stock", "Sum", "Sut", "Tal", "Tan", "Ter", "Thorn", "Tol", "Tor", "Ul",
      "Van", "Ver", "Wal", "War", "Wel", "Wen", "West", "Whit", "Wil", "Win", "Wolf", "Yar", "York", "Zel"};
  static const char* const kEndings[] = {"son", "ton", "ley", "man", "er", "ford", "wood", "field", "berg", "stein",
                                         "ski", "ez", "ini", "ard", "ett", "ing", "ham", "well", "by", "mont"};
  // Built once on first use, as a function-local static.
  static const NameSpread spread(rankedNames(kLastNames, kBeginnings, kEndings, 3100));
  return spread;
}

const NameSpread& firstNameSpread() {
  static const char* const kBeginnings[] = {"Al", "Ben", "Cal", "Dan", "El", "Fran", "Gil", "Hal", "Ir", "Jan", "Kar",
                                            "Lor", "Mar", "Nor", "Ol", "Per", "Ros", "Sel", "Ter", "Val", "Wen"};
  static const char* const kEndings[] = {"a", "ina", "ene", "ie", "o", "an", "ia", "en", "ise", "ton", "ella", "ric"};
  static const NameSpread spread(rankedNames(kFirstNames, kBeginnings, kEndings, 300));
  return spread;
}

// A unique NANP number with the country code in front; never one whose low
// 14 bits are all zero, which a record cannot store.
uint64_t uniquePhone(std::mt19937& random, std::unordered_set<uint64_t>& used) {
  for (;;) {
    const uint64_t area = std::stoull(pick(random, kAreaCodes));
    // The number is 1, the area code and a local part from 2000000 to 9999999: area 212 with draw
    // 0 gives 12122000000.
    const uint64_t number = 10000000000ull + area * 10000000ull + 2000000 + random() % 8000000;
    // Retries until the number is unused in this location and its low 14 bits are not all zero.
    if ((number & 0x3FFF) != 0 && used.insert(number).second) return number;
  }
}

BuiltListing generatedListing(std::mt19937& random, size_t i, int32_t firstId, std::unordered_set<uint64_t>& used) {
  BuiltListing l;
  // Ids step by 3 from firstId, so listing 2 of a location starting at 2000000 gets 2000006.
  l.listingDbId = firstId + static_cast<int32_t>(i) * kGeneratedIdStep;
  // Every random() call draws from the one shared generator, so changing the order or number of
  // draws changes every later listing for the same seed. About one listing in four is a business.
  const bool business = random() % 4 == 0;
  if (business) {
    const BusinessKind& kind = kCompanyKinds[random() % std::size(kCompanyKinds)];
    l.companyName = std::string(pick(random, kCompanyWords)) + " " + kind.word;
    l.category = BuiltListing::kCommercial;
    l.webSite = "www.example.com/" + std::to_string(i);
    l.email = "info" + std::to_string(i) + "@example.com";
    l.yellowPagesCategories = {kind.category};
  } else {
    l.lastName = lastNameSpread().pick(random);
    l.firstName = firstNameSpread().pick(random);
    // About one person in 50 is unregistered.
    l.category = random() % 50 == 0 ? BuiltListing::kUnregistered : BuiltListing::kResidential;
    if (random() % 3 == 0) {
      const auto& titles = kTitles[random() % std::size(kTitles)];
      l.title = titles[0];
      l.spouseTitle = titles[1];
      l.showTitle = static_cast<int32_t>(random() % 4);
      l.spouseName = firstNameSpread().pick(random);
    }
    if (random() % 20 == 0) l.suffix = "Jr";
  }
  const auto& city = kCities[random() % std::size(kCities)];
  l.city = city[0];
  l.state = city[1];
  l.zip = city[2];
  l.countryCode = "US";
  l.houseNumber = std::to_string(1 + random() % 9999);
  l.streetName = pick(random, kStreets);
  if (random() % 10 == 0) l.apartment = std::to_string(1 + random() % 30) + "B";
  // One or two phones, the second about one time in five, so every listing has at least one phone.
  const size_t phoneCount = 1 + (random() % 5 == 0 ? 1 : 0);
  for (size_t p = 0; p < phoneCount; ++p) {
    BuiltListing::Phone phone;
    phone.number = uniquePhone(random, used);
    phone.type = pick(random, kPhoneTypes);
    if (random() % 30 == 0) phone.extension = std::to_string(100 + random() % 900);
    phone.whatsApp = random() % 4 == 0;
    l.phones.push_back(phone);
  }
  if (random() % 25 == 0) l.memoText = "Open weekdays 9 to 5";
  return l;
}

}  // namespace

int32_t LocationBuilder::firstGeneratedListingId(uint32_t seed) {
  // 1 + seed % kGeneratedIdRanges skips range 0, so ids never start below 2000000; seed 0 starts
  // there.
  return kGeneratedIdRangeWidth * static_cast<int32_t>(1 + seed % kGeneratedIdRanges);
}

LocationBuilder LocationBuilder::generated(size_t count, uint32_t seed) {
  if (count > kMaxGeneratedListings) {
    throw std::invalid_argument("a generated location has at most " + std::to_string(kMaxGeneratedListings) +
                                " listings");
  }
  LocationBuilder builder;
  builder.name("generated" + std::to_string(seed)).displayName("Generated " + std::to_string(count));
  // Every generated location carries the same category tree, so each business kind's category
  // index has a row.
  for (const auto& c : kGeneratedCategories) builder.yellowPagesCategory(c.index, c.level1, c.level2, 0, c.name);
  std::mt19937 random(seed);
  std::unordered_set<uint64_t> used;
  // Room for two phones per listing, the most generatedListing makes.
  used.reserve(count * 2);
  const int32_t firstId = firstGeneratedListingId(seed);
  for (size_t i = 0; i < count; ++i) builder.listing(generatedListing(random, i, firstId, used));
  // Only when there is a listing: the banner points at the first added listing's first phone,
  // which generatedListing always makes.
  if (count > 0) {
    BannerRow banner;
    banner.id = 1;
    banner.dbId = 0;
    banner.phone = builder.listings_[0].phones.front().number;
    banner.showValue = 1;
    banner.lineOne = "Call us today";
    banner.lineTwo = "Best in town";
    banner.backColor = 0x003366;
    banner.textColorOne = 0xFFFFFF;
    banner.textColorTwo = 0xFFCC00;
    builder.banner(banner);
  }
  return builder;
}

const std::vector<std::pair<uint32_t, std::string>>& LocationBuilder::yellowPagesNames() {
  // The default names in index order; writeYellowPages gives them levels by position, one per row
  // of its level list.
  static const std::vector<std::pair<uint32_t, std::string>> names = {
      {1, "Restaurants"}, {2, "Pizza"},  {3, "Sushi"},      {4, "Plumbers"},
      {5, "Emergency Plumbing"}, {6, "Lawyers"}, {7, "Family Law"}, {8, "Dentists"}};
  return names;
}

}  // namespace kestrova::test
