#include "feedscreens/LumoPagesViewController.h"

#include "platform/ui/Application.h"

namespace kestrova {

// At most one of the filter panel, the sort table and the viewed table shows
// at a time; the search bar may show beside any of them. The transparent
// dismiss button over the list closes what is open (or the side menu).

void LumoPagesViewController::optionsButtonPressed() {
  auto& l = layout_;
  if (l.optionsToolbar->isHidden()) {
    l.optionsToolbar->setHidden(false);
  } else {
    l.optionsToolbar->setHidden(true);
    l.lumoPagesSearchBar->setHidden(true);  // the search stays in force
    hideOptionPanels();
    attachPanGesture();
  }
  view()->setNeedsLayout();
}

void LumoPagesViewController::searchOptionButtonPressed() {
  auto& l = layout_;
  if (l.lumoPagesSearchBar->isHidden()) {
    hideOptionPanels();
    l.lumoPagesSearchBar->setHidden(false);
    attachPanGesture();
  } else {
    l.lumoPagesSearchBar->setHidden(true);
  }
  view()->setNeedsLayout();
}

void LumoPagesViewController::unreadFilterOptionButtonPressed() {
  toggleOptionTable(*layout_.unreadFilterTableView, *layout_.sortTableView);
}

void LumoPagesViewController::sortOptionButtonPressed() {
  toggleOptionTable(*layout_.sortTableView, *layout_.unreadFilterTableView);
}

void LumoPagesViewController::toggleOptionTable(TableView& table, TableView& other) {
  if (table.isHidden()) {
    layout_.filterSubView->setHidden(true);
    other.setHidden(true);
    table.reloadData();
    showPanel(table);
    attachPanGesture();
    return;
  }
  table.setHidden(true);
  if (layout_.filterSubView->isHidden() && other.isHidden()) dismissButton_->setHidden(true);
}

void LumoPagesViewController::showPanel(View& panel) {
  panel.setHidden(false);
  layout_.lumoPagesSubView->bringSubviewToFront(panel.shared_from_this());
  dismissButton_->setHidden(false);
}

void LumoPagesViewController::hideOptionPanels() {
  layout_.unreadFilterTableView->setHidden(true);
  layout_.filterSubView->setHidden(true);
  layout_.sortTableView->setHidden(true);
}

void LumoPagesViewController::dismissButtonPressed() {
  if (slideOutMenuOpen_) {
    revealSideMenu();
  } else {
    hideOptionPanels();
    attachPanGesture();
  }
  dismissButton_->setHidden(true);
}

// Escape closes an open Sort, Show or Filter panel. The Close button that an
// applied filter leaves over the list is no panel: Escape then leaves the list.
bool LumoPagesViewController::accessibilityPerformEscape() {
  if (!dismissButton_) return false;  // not loaded
  const auto& l = layout_;
  const bool panelOpen = !l.filterSubView->isHidden() || !l.sortTableView->isHidden() || !l.unreadFilterTableView->isHidden();
  if (!panelOpen) return false;
  dismissButtonPressed();
  return true;
}

// ---- Search ----

void LumoPagesViewController::searchBarTextDidChange(SearchBar& bar, const std::string&) {
  lumoPagesController_->filterLumoPagesToMatchString(bar.text());
  reloadLumoPagesTableAndUpdateViewedCells();
}

// The keyboard's search key and the cancel button only close the keyboard.
void LumoPagesViewController::searchBarSearchButtonClicked(SearchBar& bar) { bar.resignFirstResponder(); }

void LumoPagesViewController::searchBarCancelButtonClicked(SearchBar& bar) { bar.resignFirstResponder(); }

// ---- The sort and viewed tables ----

std::shared_ptr<TableViewCell> LumoPagesViewController::optionCell(TableView& table, const char* identifier,
                                                                   const std::string& text, bool checked) {
  auto cell = table.dequeueReusableCell(identifier);
  if (!cell) {
    cell = TableViewCell::make(TableViewCell::Style::Default, identifier);
    cell->setBackgroundColor(optionsBackgroundColor_);
    Label& label = cell->textLabel();
    label.setTextColor(fontsAndColors_.grayTextColor(false));
    label.setFont(FontsAndColors::font(fontsAndColors_.fontName(), Application::shared().isPad() ? 26 : 13));
    label.setNumberOfLines(0);
    label.setLineBreak(Label::LineBreak::WordWrap);
  }
  cell->textLabel().setText(text);
  cell->setAccessoryType(checked ? TableViewCell::Accessory::Checkmark : TableViewCell::Accessory::None);
  return cell;
}

}  // namespace kestrova
