#pragma once

#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"

#include <filesystem>
#include <optional>
#include <string>

namespace kestrova::test {

// The feed's stored files under the current file locations, as the feed
// controller keeps them, written and read by tests (gtest assertions fail
// the test when a file cannot be written).
class LumoPagesStoredFeed {
 public:
  // Stores the header; with its entity tag stored too, so that a new
  // controller downloads nothing.
  static void storeHeader(const LumoPagesHeaderBuilder& header, bool withTag = true);
  static void storeSection(const std::string& name, const std::string& text);
  static void storeSection(const std::string& name, const LumoPagesSectionBuilder& section) {
    storeSection(name, section.text());
  }
  static std::optional<std::string> storedFile(const std::filesystem::path& file);
  static std::optional<std::string> storedSection(const std::string& name);
  static std::optional<std::string> storedSectionTag(const std::string& name);
};

}  // namespace kestrova::test
