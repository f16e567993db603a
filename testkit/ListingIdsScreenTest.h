#pragma once

#include "platform/ui/TableView.h"
#include "testkit/BrowseScreenTest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrova::test {

// Fixture for the screens that find listings across locations (global
// search, favourites, recents): two installed locations with listings of
// known ids and names, the registry's listing-id index built over them, and
// helpers to read a list as a user sees it.
//
//   "north" (North Bay):  7001 Zimmer, Anna; 7002 adams, bea (lower case);
//                         7003 Harbor Pizza (a company); 7004 no name at all;
//                         7005 Smith, John; 7006 Brown, Carl (bold, italic)
//   "south" (South Hill): 8001 Smith, Jane; 8002 Harbor Law (a company);
//                         8003 Young, Zed; 8004 Smith, John
// No installed location holds kNowhere.
class ListingIdsScreenTest : public BrowseScreenTest {
 protected:
  enum Listing : int32_t {
    kZimmerAnna = 7001, kAdamsBea, kHarborPizza, kNoName, kSmithJohnNorth, kBrownCarl,
    kSmithJane = 8001, kHarborLaw, kYoungZed, kSmithJohnSouth,
    kNowhere = 9999,
  };
  static constexpr const char* kNorth = "north";
  static constexpr const char* kSouth = "south";

  void SetUp() override;

  static LocationBuilder northBuilder();
  static LocationBuilder southBuilder();
  // The registry over what is installed, with its listing-id index rebuilt
  // and `current` made the current location.
  std::shared_ptr<ContactsDBController> openRegistry(const std::string& current = kNorth);

  // The visible rows as a user reads them: every label of the row in
  // drawing order, joined by " | ".
  static std::vector<std::string> rowTexts(TableView& table);
};

}  // namespace kestrova::test
