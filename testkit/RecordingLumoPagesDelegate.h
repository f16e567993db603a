#pragma once

#include "feed/LumoPagesControllerDelegate.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::test {

// Records what a LumoPagesController reports, in order, as "header",
// "download:<name>" and "read:<name>" ("(none)" for no name).
class RecordingLumoPagesDelegate : public LumoPagesControllerDelegate {
 public:
  void lumoPagesHeaderDownloadComplete() override;
  void lumoPagesDownloadComplete(const std::optional<std::string>& sectionName) override;
  void lumoPagesFileRead(const std::optional<std::string>& sectionName) override;

  std::vector<std::string> events;
  // Runs after a read is recorded (to act from inside the report).
  std::function<void(const std::optional<std::string>&)> onFileRead;
};

}  // namespace kestrova::test
