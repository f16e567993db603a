/*
 * Writes a test file with the default prologue under the fixture's root and returns its path.
 */
#include "testkit/LocationFileTest.h"

#include "testkit/LocationFileWriter.h"

namespace kestrova::test {

std::string LocationFileTest::write(const std::string& name, const std::string& body) {
  const std::string path = (root() / name).string();
  LocationFileWriter().write(path, body);
  return path;
}

}  // namespace kestrova::test
