#include "detail/DetailEditViewController.h"

#include "engine/ContactsDBController.h"
#include "engine/ListingDB.h"
#include "platform/ui/Application.h"

#include <nlohmann/json.hpp>

namespace kestrova {

// The location button opens the list of installed locations in place of the
// form, and closes it again; with one location there is nothing to choose.
void DetailEditViewController::selectDatabase() {
  hideKeyboard();
  const auto registry = ContactsDBController::getController();
  if (databaseTableview_->isHidden()) {
    if (!registry || registry->getNumberDatabases() <= 1) return;
    readPickerNames();
    databaseTableview_->reloadData();
    databaseTableview_->setHidden(false);
    listingScrollView_->setHidden(true);
  } else {
    databaseTableview_->setHidden(true);
    listingScrollView_->setHidden(false);
  }
}

// Each location's header is read once per opening of the list.
void DetailEditViewController::readPickerNames() {
  pickerNames_.clear();
  const auto registry = ContactsDBController::getController();
  if (!registry) return;
  for (const auto& name : registry->dbList()) {
    const auto info = ListingDB::getDatabaseInfo(ContactsDBController::getFilePath(name));
    const auto display = info.find("DisplayNameEnglish");
    pickerNames_.push_back(display != info.end() && display->is_string() ? display->get<std::string>() : std::string());
  }
}

int DetailEditViewController::numberOfRows(TableView&, int) { return static_cast<int>(pickerNames_.size()); }

std::shared_ptr<TableViewCell> DetailEditViewController::cellForRow(TableView& table, IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kPickerCell);
  if (!cell) cell = TableViewCell::make(TableViewCell::Style::Default, kPickerCell);
  const bool pad = Application::shared().isPad();
  cell->textLabel().setFont(FontsAndColors::font(fontsAndColors_.semiBoldFontName(), pad ? 28 : 14));
  cell->textLabel().setTextColor(fontsAndColors_.grayTextColor());
  cell->textLabel().setAlignment(Label::Alignment::Left);
  cell->setBackgroundColor(fontsAndColors_.lightBlueColor());
  const auto row = static_cast<size_t>(indexPath.row);
  cell->textLabel().setText(row < pickerNames_.size() ? pickerNames_[row] : std::string());
  return cell;
}

std::optional<float> DetailEditViewController::heightForRow(TableView&, IndexPath) {
  return Application::shared().isPad() ? 88.0f : 44.0f;
}

// The chosen location only names where the listing belongs: it is opened to
// read its facts and released, and the application's current location stays.
void DetailEditViewController::didSelectRow(TableView& table, IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (const auto registry = ContactsDBController::getController()) {
    const OpenedDatabase opened = ContactsDBController::openDatabaseDirect(*registry, indexPath.row);
    if (opened.db) {
      chosen_ = {opened.db->getDatabaseName(), opened.db->getDatabaseDisplayName(),
                 opened.db->getDatabaseVersionString(), opened.db->getDatabaseCountryCode()};
      setLocationButtonTitle();
    }
  }
  databaseTableview_->setHidden(true);
  listingScrollView_->setHidden(false);
}

}  // namespace kestrova
