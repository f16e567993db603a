/*
 * Gives each test a fresh temporary root and a fake clock, and resets the platform's shared
 * services before the test and again after it. Log lines are captured under a mutex. Tests move
 * time with advance(), which fires timers one due time at a time, while waitFor() and runLoopFor()
 * run the loop in real time. TearDown lets parsing settle and drops requests before it removes the
 * root.
 */
#include "testkit/PlatformTest.h"

#include "feed/LumoPagesDownloads.h"
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/CookieStorage.h"
#include "platform/foundation/CrashReporter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/ParseQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpTransport.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/services/ContactsStore.h"
#include "platform/services/ImageCache.h"
#include "platform/services/LocalNotificationCenter.h"
#include "platform/services/LocationServices.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/MessageComposeViewController.h"
#include "platform/services/SocialComposeViewController.h"
#include "testkit/Patience.h"

#include <cstdio>
#include <cstdlib>

namespace kestrova::test {

void PlatformTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the path of the created folder.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  FileLocations::setRoot(root_);
  clock_ = std::make_shared<FakeClock>();
  Clock::install(clock_);
  dropEarlierRequests();
  RunLoop::main().reset();
  UserDefaults::install(UserDefaults::inMemory());
  Device::set(DeviceInfo{});
  CrashReporter::shared().reset();
  CookieStorage::shared().reset();
  AnalyticsClient::shared().reset();
  LocationServices::shared().reset();
  LocalNotificationCenter::shared().reset();
  ContactsStore::reset();
  MailComposeViewController::setCanSendMail(true);
  MessageComposeViewController::setCanSendText(true);
  SocialComposeViewController::resetServices();
  ServerConfiguration::install(nullptr);  // read again from this test's root
  ImageCache::install(nullptr);           // made again under this test's root
  // The sink can be called from other threads, hence the lock. Each line is stored as "<level>:
  // <line>", the shape timesLogged parses.
  Log::setSink([this](LogLevel level, const std::string& line) {
    std::lock_guard lock(logMutex_);
    log_.push_back(std::string(logLevelName(level)) + ": " + line);
  });
}

void PlatformTest::TearDown() {
  // Nothing parsed for this test may reach the next one.
  ParseQueue::settle();
  // Requests are dropped both before and after each test.
  dropEarlierRequests();
  LocalNotificationCenter::shared().reset();
  RunLoop::main().reset();
  Log::setSink({});
  Clock::install(nullptr);
  ServerConfiguration::install(nullptr);
  ImageCache::install(nullptr);
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of TearDown.
  std::filesystem::remove_all(root_, ec);
}

void PlatformTest::dropEarlierRequests() {
  // A request still on its way (a name look-up can take seconds) would
  // otherwise report into the next test, and its feed download would be
  // joined there instead of the test asking its own server.
  HttpTransport::shared().resetForTests();
  LumoPagesDownloads::resetForTests();
}

void PlatformTest::advance(TimeInterval seconds) {
  // The target is fixed before draining, so work run now cannot shift it.
  const TimeInterval target = clock_->now() + seconds;
  drain();
  // From t=0, advance(10) with timers due at 3 and 7 sets the clock to 3, drains, then to 7,
  // drains, then ends at 10. A timer added during a drain and due before the target is picked up
  // on the next pass.
  while (auto due = loop().nextTimerDue()) {
    if (*due > target) break;
    // An overdue timer runs at the current time, so the clock never moves back.
    if (*due > clock_->now()) clock_->set(*due);
    drain();
  }
  clock_->set(target);
  drain();
}

void PlatformTest::settleParsing() { ParseQueue::settle(); }

// Gives up and returns false after kPatienceSeconds of real time.
bool PlatformTest::waitFor(const std::function<bool()>& condition) { return loop().runUntil(condition, kPatienceSeconds); }

void PlatformTest::runLoopFor(double seconds) {
  // The condition never holds, so this always runs for the full time.
  loop().runUntil([] { return false; }, seconds);
}

std::vector<std::string> PlatformTest::logLines() const {
  std::lock_guard lock(logMutex_);
  return log_;
}

bool PlatformTest::logged(const std::string& fragment) const {
  for (const auto& line : logLines()) {
    if (line.find(fragment) != std::string::npos) return true;
  }
  return false;
}

size_t PlatformTest::timesLogged(const std::string& fragment) const {
  // The flush writes out any pending repeat count, so that line is in the log before it is read.
  Log::flush();
  const auto lines = logLines();
  size_t times = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(fragment) == std::string::npos) continue;
    ++times;
    unsigned long repeats = 0;
    // A match followed by a line such as "info: last line repeated 3 times" counts 1 + 3 = 4. The
    // level part must be lowercase letters for the count to be read.
    const bool counted = i + 1 < lines.size() &&
                         std::sscanf(lines[i + 1].c_str(), "%*[a-z]: last line repeated %lu time", &repeats) == 1;
    if (counted) times += repeats;
  }
  return times;
}

}  // namespace kestrova::test
