#include "platform/foundation/ObjectSerial.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace kestrova {
namespace {

// An object made where a freed one stood takes a number of its own; a copy
// is another object and does too, and an object given another's values
// keeps the number it had.
TEST(ObjectSerialTest, NoTwoObjectsShareANumber) {
  alignas(ObjectSerial) unsigned char place[sizeof(ObjectSerial)];
  auto* first = new (place) ObjectSerial();
  const uint64_t freed = first->value();
  first->~ObjectSerial();
  auto* second = new (place) ObjectSerial();
  EXPECT_NE(second->value(), freed);
  EXPECT_NE(second->value(), 0u);

  const ObjectSerial copy(*second);
  EXPECT_NE(copy.value(), second->value());
  ObjectSerial assigned;
  const uint64_t own = assigned.value();
  assigned = copy;
  EXPECT_EQ(assigned.value(), own);
  second->~ObjectSerial();
}

// 0 is the number of no object (a drawn control's identity that names
// none): the first object a program makes is numbered too. A program of its
// own, in which nothing was made before, makes one and says by its exit
// status whether it took 0.
TEST(ObjectSerialTest, TheFirstObjectOfAProgramIsNotNumberedZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ObjectSerial().value() == 0 ? 1 : 0), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrova
