#pragma once

#include "feed/LumoPagesController.h"
#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"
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

  // Stores the header; with its entity tag stored too, so that a new
  // controller downloads nothing.
  void storeHeader(const LumoPagesHeaderBuilder& header, bool withTag = true);
  void storeSection(const std::string& name, const std::string& text);
  void storeSection(const std::string& name, const LumoPagesSectionBuilder& section);
  static std::optional<std::string> storedFile(const std::filesystem::path& file);
  static std::optional<std::string> storedSection(const std::string& name);
  static std::optional<std::string> storedSectionTag(const std::string& name);

  // A new controller reporting to delegate().
  std::shared_ptr<LumoPagesController> makeController();
  // Waits until none of the controller's requests is open.
  bool settle(const LumoPagesController& controller);

  RecordingLumoPagesDelegate& delegate() { return *delegate_; }
  std::shared_ptr<RecordingLumoPagesDelegate> delegatePointer() { return delegate_; }

 private:
  std::shared_ptr<RecordingLumoPagesDelegate> delegate_;
};

}  // namespace kestrova::test
