#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kestrova::test {

// Base fixture: a fresh temporary root for every file location, a fake clock
// driving the main run loop, in-memory user defaults, cleared crash-reporter
// and analytics records, an empty cookie store, the location services and
// local notifications back to their start, the contacts store and composers
// as on a new device, the server configuration read afresh from the new root,
// no request or feed download of an earlier test still under way, and the
// log captured.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::filesystem::path& root() const { return root_; }
  FakeClock& clock() { return *clock_; }
  RunLoop& loop() { return RunLoop::main(); }

  // Runs what is due on the main loop now.
  size_t drain() { return loop().drain(); }
  // Moves the clock forward by `seconds`, firing every timer that falls due
  // on the way at its own time, in order.
  void advance(TimeInterval seconds);
  // Waits (in real time, for work on other threads) until the condition
  // holds, draining the main loop meanwhile; false once the test kit's
  // patience (kPatience) has passed without it.
  bool waitFor(const std::function<bool()>& condition);
  // Runs the main loop for `seconds` of real time, whatever comes: for a
  // test that checks that something does NOT happen in that time (a second
  // report, a late alert). What must happen is waited for with waitFor().
  void runLoopFor(double seconds);
  // Lets the parse queue finish and hands its results to the main loop.
  void settleParsing();

  std::vector<std::string> logLines() const;
  bool logged(const std::string& fragment) const;
  // How often a line holding `fragment` was logged, its repeats in a row
  // (written as a count after it) included; flushes the log's count first.
  size_t timesLogged(const std::string& fragment) const;

 private:
  static void dropEarlierRequests();

  std::filesystem::path root_;
  std::shared_ptr<FakeClock> clock_;
  mutable std::mutex logMutex_;
  std::vector<std::string> log_;
};

}  // namespace kestrova::test
