#pragma once

#include "testkit/PlatformTest.h"

#include <string>

namespace kestrova::test {

// Base fixture for tests of one location file reader: a PlatformTest that
// writes files, with the standard prologue, into its fresh root.
class LocationFileTest : public PlatformTest {
 protected:
  // Writes the prologue and body as root()/name and returns that path.
  std::string write(const std::string& name, const std::string& body);
};

}  // namespace kestrova::test
