#pragma once

#include "testkit/LocationBuilder.h"

#include <cstdint>
#include <string>

namespace kestrova::test {

// A small location for the list screen's tests, with a Yellow Pages tree of
// its own:
//   Home Services (index 1): Plumbers (leaf, 2); Electricians (3) with
//     Emergency Electric (4) and Wiring (5)
//   Restaurants (6): Pizza (leaf, 7); Asian Food (8) with Sushi (9) and
//     Plum Garden Cuisine (10)
//   Legal (11): Lawyers (12) with Family Law (13)
// and listings for typed searches ("jo sm" ranks Jones Smitty, Smith John,
// Brown Joe, Adams Smokey, Van Joslin, De Jong), plumbing businesses, an
// unregistered Smithers, and phones for the phone order (one starting 1 12).
// Listing ids are 5000 + the order added (see the constants). Sort tabs:
// Name, Phone, Street and Company. It has a Smart Replace table.
class ListFixtureLocation {
 public:
  enum Listing : int32_t {
    kJonesSmitty = 5000,
    kSmithJohn,
    kBrownJoe,
    kAdamsSmokey,
    kVanJoslin,
    kDeJong,
    kJordanPeter,
    kAcmePlumbing,
    kSmithPipes,
    kGoldenPlum,
    kSparkyElectric,
    kSmithersUnregistered,
    kPizzaPalace,
    kLawFamily,
    kEarlyBird,
  };
  static constexpr const char* kDisplayName = "fixture town";

  static LocationBuilder builder();
};

}  // namespace kestrova::test
