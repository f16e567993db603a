#pragma once

#include <optional>
#include <string>

namespace kestrova {

// What a LumoPagesController reports, on the main thread. Every operation is
// optional. The controller holds its delegate weakly.
class LumoPagesControllerDelegate {
 public:
  virtual ~LumoPagesControllerDelegate() = default;

  // A new header was stored and read.
  virtual void lumoPagesHeaderDownloadComplete() {}
  // A section download ended, stored or failed; none when the section asked
  // for is not known.
  virtual void lumoPagesDownloadComplete(const std::optional<std::string>& sectionName) {}
  // A read of the current section's file ended (also one that found nothing
  // usable); none when there is no current section.
  virtual void lumoPagesFileRead(const std::optional<std::string>& sectionName) {}
};

}  // namespace kestrova
