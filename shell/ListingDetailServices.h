#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class RecordClass;
class ViewController;

// What the shell and the screens below the detail subsystem need of it:
// the detail screen over a list of listing ids or over one listing code
// fetched from the server, the correction and addition form, and the share
// sheet of the application. The detail subsystem implements it; the
// composition root installs it and tests install a recording one. Screens
// made here carry their class name as their nib name
// ("DetailViewController", "DetailEditViewController"). Main thread only.
class ListingDetailServices {
 public:
  // Types of the correction and addition form.
  static constexpr char kCorrection = 'c';
  static constexpr char kAddition = 'a';

  virtual ~ListingDetailServices() = default;

  static std::shared_ptr<ListingDetailServices> shared();
  static void install(std::shared_ptr<ListingDetailServices> services);

  // The detail screen over these listing ids (copied), showing the one at
  // `currentIndex` first. Ids that no installed location holds are fetched
  // from the server by the screen.
  virtual std::shared_ptr<ViewController> makeDetailScreenForListingIds(const std::vector<uint32_t>& listingIds,
                                                                       int64_t currentIndex) = 0;
  // The detail screen of one listing known only by its web listing code.
  virtual std::shared_ptr<ViewController> makeDetailScreenForListingCode(const std::string& listingCode) = 0;
  // The correction (kCorrection) or addition (kAddition, record id -1, no
  // listing) form over a location's facts.
  virtual std::shared_ptr<ViewController> makeDetailEditScreen(char type, int32_t listingRecordId,
                                                               std::shared_ptr<RecordClass> listing,
                                                               const std::string& dbName,
                                                               const std::string& dbDisplayName,
                                                               const std::string& dbVersion,
                                                               const std::string& dbCountryCode) = 0;
  // The form type of a screen made by makeDetailEditScreen; none for any
  // other screen.
  virtual std::optional<char> correctionOrAdditionIndicator(const ViewController& screen) const = 0;

  // Offers the application's share channels in an action sheet over the root
  // container's view (or an error alert when there is none). The caller
  // keeps the answer while the sheet or a composer is shown.
  virtual std::shared_ptr<void> shareApp() = 0;
};

}  // namespace kestrova
