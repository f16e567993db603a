#pragma once

#include "feed/LumoPagesController.h"
#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"
#include "testkit/LumoPagesStoredFeed.h"
#include "testkit/PlatformTest.h"
#include "testkit/RecordingLumoPagesDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace kestrova::test {

// Base fixture of the feed tests: a platform test whose feed folder can be
// filled with stored files, and controllers that report to a recording delegate.
class LumoPagesFeedTest : public PlatformTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Stores and reads the feed's files (see LumoPagesStoredFeed).
  static void storeHeader(const LumoPagesHeaderBuilder& header, bool withTag = true) {
    LumoPagesStoredFeed::storeHeader(header, withTag);
  }
  static void storeSection(const std::string& name, const std::string& text) {
    LumoPagesStoredFeed::storeSection(name, text);
  }
  static void storeSection(const std::string& name, const LumoPagesSectionBuilder& section) {
    LumoPagesStoredFeed::storeSection(name, section);
  }
  static std::optional<std::string> storedFile(const std::filesystem::path& file) {
    return LumoPagesStoredFeed::storedFile(file);
  }
  static std::optional<std::string> storedSection(const std::string& name) {
    return LumoPagesStoredFeed::storedSection(name);
  }
  static std::optional<std::string> storedSectionTag(const std::string& name) {
    return LumoPagesStoredFeed::storedSectionTag(name);
  }

  // A new controller reporting to delegate().
  std::shared_ptr<LumoPagesController> makeController();
  // Waits until none of the controller's requests is open and what the
  // replies started on the parse queue is handed back.
  bool settle(const LumoPagesController& controller);

  RecordingLumoPagesDelegate& delegate() { return *delegate_; }
  std::shared_ptr<RecordingLumoPagesDelegate> delegatePointer() { return delegate_; }

 private:
  std::shared_ptr<RecordingLumoPagesDelegate> delegate_;
};

}  // namespace kestrova::test
