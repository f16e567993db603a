#pragma once

// The first fault of each kind a walk test's walks find, and how many
// walks found one: each kind fails the test once, with its first case.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace kestrova::test {

class WalkFaults {
 public:
  void add(const std::string& invariant, const std::string& detail) {
    auto& fault = faults_[invariant];
    if (fault.first++ == 0) fault.second = detail;
  }
  void report(const std::string& screen) const {
    for (const auto& [invariant, fault] : faults_) {
      ADD_FAILURE() << invariant << " (" << fault.first << " times; the first below)\nscreen: " << screen << "\n"
                    << fault.second;
    }
  }

 private:
  std::map<std::string, std::pair<int, std::string>> faults_;
};

}  // namespace kestrova::test
