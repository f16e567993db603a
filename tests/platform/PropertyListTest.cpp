#include "platform/foundation/PropertyList.h"
#include "testkit/PlatformTest.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

namespace kestrova {
namespace {

// Arrays nested `depth` deep in XML, around `inner`.
std::string nestedXml(size_t depth, const std::string& inner = "") {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">";
  for (size_t i = 0; i < depth; ++i) text += "<array>";
  text += inner;
  for (size_t i = 0; i < depth; ++i) text += "</array>";
  return text + "</plist>";
}

// A binary list written by its layout: "bplist00", the objects, a table of
// their offsets and the 32-byte trailer, all numbers big-endian, offsets and
// references 4 bytes wide. An object is a one-letter string, an array of
// references, or raw bytes.
struct BinaryObject {
  bool leaf = false;
  std::vector<uint64_t> refs;
  std::string raw;
};
BinaryObject arrayOf(std::vector<uint64_t> refs) { return {false, std::move(refs), {}}; }
BinaryObject letter() { return {true, {}, {}}; }
BinaryObject raw(std::string bytes) { return {false, {}, std::move(bytes)}; }
// A dictionary of one entry, key object 1 and value object 2.
const std::string kOneEntryDictionary("\xD1\0\0\0\x01\0\0\0\x02", 9);

void appendBigEndian(std::string& out, uint64_t value, int size) {
  for (int k = size - 1; k >= 0; --k) out.push_back(static_cast<char>(value >> (8 * k) & 0xFF));
}

std::string binaryList(const std::vector<BinaryObject>& objects, uint64_t top = 0) {
  std::string out = "bplist00";
  std::vector<uint64_t> offsets;
  for (const BinaryObject& object : objects) {
    offsets.push_back(out.size());
    if (!object.raw.empty()) {
      out += object.raw;
      continue;
    }
    if (object.leaf) {
      out += "\x51x";
      continue;
    }
    if (object.refs.size() < 15) {
      out.push_back(static_cast<char>(0xA0 | object.refs.size()));
    } else {
      out += "\xAF\x12";
      appendBigEndian(out, object.refs.size(), 4);
    }
    for (uint64_t ref : object.refs) appendBigEndian(out, ref, 4);
  }
  const uint64_t table = out.size();
  for (uint64_t offset : offsets) appendBigEndian(out, offset, 4);
  out += std::string(6, '\0') + "\x04\x04";
  appendBigEndian(out, objects.size(), 8);
  appendBigEndian(out, top, 8);
  appendBigEndian(out, table, 8);
  return out;
}

// Arrays nested `depth` deep around one string.
std::string nestedBinary(size_t depth) {
  std::vector<BinaryObject> objects(depth + 1);
  for (size_t i = 0; i < depth; ++i) objects[i].refs = {i + 1};
  objects[depth].leaf = true;
  return binaryList(objects);
}

size_t depthOf(const nlohmann::json& value) {
  size_t depth = 0;
  for (const nlohmann::json* at = &value; at->is_array() && !at->empty(); at = &(*at)[0]) ++depth;
  return depth;
}

// Deep nesting is refused before it is built: libplist's binary reader, its
// freeing and the conversion all recurse once per level.
TEST(PropertyListTest, NestingIsBoundedInBothFormats) {
  const size_t limit = PropertyList::kMaxDepth;
  struct Case {
    const char* what;
    std::string bytes;
    bool parsed;
  };
  const Case cases[] = {
      {"XML at the limit", nestedXml(limit, "<string>x</string>"), true},
      {"XML one level deeper", nestedXml(limit + 1, "<string>x</string>"), false},
      {"XML of a few thousand levels", nestedXml(5000), false},
      {"XML of 200,000 levels", nestedXml(200'000), false},
      {"XML dictionaries", [] {
         std::string text = "<plist>";
         for (size_t i = 0; i <= PropertyList::kMaxDepth; ++i) text += "<dict><key>k</key>";
         text += "<true/>";
         for (size_t i = 0; i <= PropertyList::kMaxDepth; ++i) text += "</dict>";
         return text + "</plist>";
       }(), false},
      {"closing tags in a comment do not lower the count", [] {
         const size_t half = PropertyList::kMaxDepth / 2;
         std::string text = "<plist>" + std::string();
         for (size_t i = 0; i < half; ++i) text += "<array>";
         text += "<!--";
         for (int i = 0; i < 20; ++i) text += "</array>";
         text += "-->";
         for (size_t i = half; i <= PropertyList::kMaxDepth; ++i) text += "<array>";
         for (size_t i = 0; i <= PropertyList::kMaxDepth; ++i) text += "</array>";
         return text + "</plist>";
       }(), false},
      {"opening tags in a comment do not raise it", nestedXml(3, "<!-- " + nestedXml(limit + 10) + " -->"), true},
      {"empty arrays nest nothing", nestedXml(2, std::string(1000, ' ') + [] {
         std::string empties;
         for (int i = 0; i < 1000; ++i) empties += "<array/>";
         return empties;
       }()), true},
      {"binary at the limit", nestedBinary(limit), true},
      {"binary one level deeper", nestedBinary(limit + 1), false},
      {"binary of 200,000 levels", nestedBinary(200'000), false},
  };
  for (const Case& c : cases) {
    Error error;
    const auto value = PropertyList::parse(c.bytes, &error);
    EXPECT_EQ(value.has_value(), c.parsed) << c.what;
    if (!c.parsed) {
      EXPECT_EQ(error.code, 3840) << c.what;
    }
  }
  const auto atTheLimit = PropertyList::parse(nestedBinary(limit));
  ASSERT_TRUE(atTheLimit);
  EXPECT_EQ(depthOf(*atTheLimit), limit);
}

// A binary list can share an object among many references; libplist builds
// a copy per reference. The walk visits each object once, bounds the copies
// and refuses references that lead outside the list or back into themselves.
TEST(PropertyListTest, BinaryStructureIsCheckedBeforeItIsRead) {
  // `fan` references at each of `levels` levels to the same next level.
  const auto sharedLevels = [](size_t levels, size_t fan) {
    std::vector<BinaryObject> objects(levels + 1);
    for (size_t i = 0; i < levels; ++i) objects[i].refs.assign(fan, i + 1);
    objects[levels].leaf = true;
    return binaryList(objects);
  };
  // One more level than allowed, reached only after a shared leaf at every level.
  std::vector<BinaryObject> deepAtTheEnd(PropertyList::kMaxDepth + 2);
  for (size_t i = 0; i + 1 < deepAtTheEnd.size(); ++i) deepAtTheEnd[i].refs = {deepAtTheEnd.size() - 1, i + 1};
  deepAtTheEnd.back().leaf = true;

  struct Case {
    const char* what;
    std::string bytes;
    bool parsed;
  };
  const Case cases[] = {
      {"one string shared 100,000 times", sharedLevels(1, 100'000), true},
      {"a shared array of a thousand copies", sharedLevels(3, 10), true},
      {"forty copies at 300 levels: 40^300 objects", sharedLevels(300, 40), false},
      {"ten copies at 7 levels: ten million objects", sharedLevels(7, 10), false},
      {"too deep behind shared leaves", binaryList(deepAtTheEnd), false},
      {"an array holding itself", binaryList({arrayOf({0})}), false},
      {"a cycle of two", binaryList({arrayOf({1}), arrayOf({0})}), false},
      {"a reference past the objects", binaryList({arrayOf({7})}), false},
      {"a top object past the objects", binaryList({letter()}, 3), false},
      {"a trailer alone", "bplist00" + std::string(32, '\0'), false},
      // libplist asserts that a string holds no zero character.
      {"a UTF-16 string holding a zero", binaryList({arrayOf({1}), raw(std::string("\x63\0a\0\0\0b", 7))}), false},
      {"a key holding a zero", binaryList({raw(kOneEntryDictionary), raw(std::string("\x62\0a\0\0", 5)), letter()}), false},
      {"a UTF-16 key", binaryList({raw(kOneEntryDictionary), raw(std::string("\x62\0a\0b", 5)), letter()}), true},
      {"cut short", nestedBinary(10).substr(0, 30), false},
  };
  for (const Case& c : cases) {
    Error error;
    EXPECT_EQ(PropertyList::parse(c.bytes, &error).has_value(), c.parsed) << c.what;
  }
  const auto shared = PropertyList::parse(sharedLevels(3, 10));
  ASSERT_TRUE(shared);
  EXPECT_EQ((*shared)[9][9][9], "x");
  const auto keyed = PropertyList::parse(binaryList({raw(kOneEntryDictionary), raw(std::string("\x62\0a\0b", 5)), letter()}));
  EXPECT_EQ(keyed, (nlohmann::json{{"ab", "x"}}));
}

class PropertyListFileTest : public test::PlatformTest {};

TEST_F(PropertyListFileTest, ReadsOnlyRegularFilesOfBoundedSize) {
  const auto good = root() / "good.plist";
  std::ofstream(good) << *PropertyList::serialize(nlohmann::json{"a", "b"});
  EXPECT_EQ(PropertyList::readFile(good), (nlohmann::json{"a", "b"}));

  const auto huge = root() / "huge.plist";
  std::ofstream(huge).close();
  std::filesystem::resize_file(huge, PropertyList::kMaxFileBytes + 1);
  const auto deep = root() / "deep.plist";
  std::ofstream(deep) << nestedXml(100'000);
  for (const std::filesystem::path& file : {std::filesystem::path("/dev/zero"), huge, deep, root() / "missing"}) {
    Error error;
    EXPECT_FALSE(PropertyList::readFile(file, &error)) << file;
    EXPECT_NE(error.code, 0) << file;
  }
}

}  // namespace
}  // namespace kestrova
