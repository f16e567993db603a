#pragma once

#include "engine/CustomTableReader.h"
#include "engine/SmartReplace.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace kestrova {

// Reads a location's Smart Replace rule table (file type 0x1E, increment the
// location's smart-replace level) into a SmartReplace.
//
// A table file whose rows carry the text to replace (column 0x0201, lower
// case) and its replacement (column 0x0301), both code page texts ended by a
// zero byte or by the column's width; column 0x0101 is not used. Rows are
// read in file order, so of two rules for the same text the later wins; a
// row without either text column adds no rule.
class SmartReplaceReader : public CustomTableReader {
 public:
  static constexpr uint16_t kSearchStringTag = 0x0201;
  static constexpr uint16_t kReplaceStringTag = 0x0301;

  // The reader with every rule read, or none with the file's error or a
  // format violation of the table in *error.
  static std::unique_ptr<SmartReplaceReader> open(const std::string& path,
                                                  std::shared_ptr<const StringManager> stringManager,
                                                  Error* error = nullptr);

  // The rules read; never null.
  std::shared_ptr<const SmartReplace> getSmartReplace() const { return smartReplace_; }

 private:
  SmartReplaceReader() = default;
  void readRules();

  void handleColumn(uint16_t tag, int index) override {}
  void handleData(uint16_t tag, std::span<const uint8_t> data) override;

  std::shared_ptr<SmartReplace> smartReplace_ = std::make_shared<SmartReplace>();
  // The texts of the row being read.
  std::optional<std::string> searchString_;
  std::optional<std::string> replaceString_;
};

}  // namespace kestrova
