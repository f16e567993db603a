/*
 * Checks RecordPacked's table of field codes and the members that field positions fill. The code
 * table maps positions to codes and fieldPosition maps them back, with 0 meaning no position.
 * setField(position, value) fills one member per position, and the slot setters for links, link
 * types, phones and Yellow Pages categories log and ignore out-of-range slots. clear zeroes every
 * member.
 */
#include "engine/RecordPacked.h"

#include "testkit/PlatformTest.h"

namespace kestrova {
namespace {

class RecordPackedTest : public test::PlatformTest {};

TEST_F(RecordPackedTest, FieldTableHoldsTheCodesInOrder) {
  const auto& codes = RecordPacked::fieldCodes();
  // Codes come in groups: phone fields from 0x500 at position 17, memo 0x700 at 25, sixteen links
  // 0x710-0x71F at 26-41, link types from 0x720 at 42, and sixteen Yellow Pages categories
  // 0x800-0x80F at 58-73.
  EXPECT_EQ(codes[0], 0u);
  EXPECT_EQ(codes[1], 0x100u);
  EXPECT_EQ(codes[17], 0x500u);
  EXPECT_EQ(codes[20], 0x501u);
  EXPECT_EQ(codes[25], 0x700u);
  EXPECT_EQ(codes[26], 0x710u);
  EXPECT_EQ(codes[41], 0x71Fu);
  EXPECT_EQ(codes[42], 0x720u);
  EXPECT_EQ(codes[58], 0x800u);
  EXPECT_EQ(codes[73], 0x80Fu);
  // Unknown codes and code 0 all give position 0, so only positions from 1 up are checked for the
  // round trip.
  for (uint32_t code : {0x0u, 0x999u, 0x810u, 0x502u})
    EXPECT_EQ(RecordPacked::fieldPosition(code), 0) << std::hex << code;
  for (int position = 1; position < RecordPacked::kFieldCount; ++position)
    EXPECT_EQ(RecordPacked::fieldPosition(codes[position]), position);
}

TEST_F(RecordPackedTest, FieldPositionsFillTheirMembers) {
  RecordPacked r;
  // Each position gets 1000 plus itself, so a getter returning 1017 proves that it reads position
  // 17.
  for (int position = 1; position < RecordPacked::kFieldCount; ++position) r.setField(position, 1000 + position);
  EXPECT_EQ(r.dbId(), 1001u);
  EXPECT_EQ(r.category(), 1002u);
  EXPECT_EQ(r.companyNameOffset(), 1008u);
  EXPECT_EQ(r.maidenNameOffset(), 1011u);
  EXPECT_EQ(r.addressBuildingOffset(), 1016u);
  EXPECT_EQ(r.getPhoneHeaderOffset(0), 1017u);
  EXPECT_EQ(r.getPhoneFooter(0), 1018u);
  EXPECT_EQ(r.getPhoneExtensionOffset(1), 1022u);
  EXPECT_EQ(r.memoOffset(), 1025u);
  EXPECT_EQ(r.getLink(15), 1041u);
  EXPECT_EQ(r.getLinkType(0), 1042u);
  EXPECT_EQ(r.getYellowPagesCategory(15), 1073u);
  EXPECT_EQ(r.getYellowPagesCategories()[0], 1058u);
}

TEST_F(RecordPackedTest, OutOfRangeSlotsAreLoggedAndIgnored) {
  struct Case {
    void (RecordPacked::*set)(int, uint32_t);
    uint32_t (RecordPacked::*get)(int) const;
    int badSlot;
    const char* message;
  };
  const Case cases[] = {
      {&RecordPacked::setLinkType, &RecordPacked::getLinkType, 16, "Index is more than max links!"},
      {&RecordPacked::setLink, &RecordPacked::getLink, -1, "Index is more than max links!"},
      {&RecordPacked::setYellowPagesCategory, &RecordPacked::getYellowPagesCategory, 16,
       "Index is more than max categories!"},
      {&RecordPacked::setPhoneFooter, &RecordPacked::getPhoneFooter, 2, "Index is more than max phones!"},
      {&RecordPacked::setPhoneHeaderOffset, &RecordPacked::getPhoneHeaderOffset, 2, "Index is more than max phones!"},
      {&RecordPacked::setPhoneExtensionOffset, &RecordPacked::getPhoneExtensionOffset, 5,
       "Index is more than max phones!"},
  };
  for (const Case& c : cases) {
    RecordPacked r;
    (r.*c.set)(c.badSlot, 7);
    EXPECT_TRUE(logged(c.message)) << c.message;
    EXPECT_EQ((r.*c.get)(c.badSlot), 0u);
    for (int slot = 0; slot < 16; ++slot) EXPECT_EQ((r.*c.get)(slot), 0u) << "nothing else changed";
  }
}

TEST_F(RecordPackedTest, ClearZeroesEveryMember) {
  RecordPacked r;
  // Every position, including 0, is first set to all ones, so the OR of all getters is zero only
  // if clear reset each member.
  for (int position = 0; position < RecordPacked::kFieldCount; ++position) r.setField(position, 0xFFFFFFFF);
  r.clear();
  EXPECT_EQ(r.dbId() | r.category() | r.recordDisabled() | r.displayStyle() | r.lastNameOffset() |
                r.firstNameOffset() | r.spouseNameOffset() | r.companyNameOffset() | r.titleCode() | r.suffixCode() |
                r.maidenNameOffset() | r.houseNumberOffset() | r.addressStreetOffset() |
                r.addressApartmentOffset() | r.cityCode() | r.addressBuildingOffset() | r.emailOffset() |
                r.websiteOffset() | r.memoOffset(),
            0u);
  for (int slot = 0; slot < 16; ++slot) {
    EXPECT_EQ(r.getLink(slot) | r.getLinkType(slot) | r.getYellowPagesCategory(slot), 0u);
  }
  for (int phone = 0; phone < 2; ++phone) {
    EXPECT_EQ(r.getPhoneHeaderOffset(phone) | r.getPhoneFooter(phone) | r.getPhoneExtensionOffset(phone), 0u);
  }
}

}  // namespace
}  // namespace kestrova
