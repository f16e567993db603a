/*
 * Builds the favourites list and draws its rows. refresh reads the stored ids of the "Favorites"
 * group and keeps those the resolver can place. It then drops repeats, sorts by display name and
 * hands the ids to the base class. cellForRow draws each row from those ids, with alternating row
 * colours and the location's name as the accessory. Deleting goes to the store for that one group
 * only.
 */
#include "browse/FavoritesViewController.h"

#include "platform/ui/Label.h"

#include <algorithm>

namespace kestrova {
namespace {

constexpr const char* kCellIdentifier = "favoritesCell";

}  // namespace

FavoritesViewController::FavoritesViewController()
    : ListingIdsViewController(Values{kNibName, kTitle, 40, 8}) {}

void FavoritesViewController::viewDidLoad() {
  ListingIdsViewController::viewDidLoad();
  auto& table = *tableView();
  table.setAllowsMultipleSelectionDuringEditing(false);
  table.setSeparatorStyle(TableView::SeparatorStyle::None);
  table.setBackgroundColor(fontsAndColors_.lightGrayBackgroundColor());
  contentView()->setBackgroundColor(fontsAndColors_.lightGrayBackgroundColor());
}

void FavoritesViewController::refresh() {
  const std::vector<int32_t> stored = favoritesDatabase_.getFavoritesList(FavoritesDatabase::kFavoritesGroup);
  std::vector<int32_t> shown;
  // resolveAll returns positions into `stored`, not ids, so each position is mapped back to its
  // id. Ids it leaves out are missing from the rows but stay in the store.
  for (size_t position : resolver().resolveAll(stored)) shown.push_back(stored[position]);
  resolver().keepOnly(shown);
  // A favourite stored twice is one row.
  std::sort(shown.begin(), shown.end());
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  std::vector<std::pair<std::string, int32_t>> byName;
  byName.reserve(shown.size());
  // Each name is looked up once, so the sort compares ready strings instead of looking a name up
  // on every comparison.
  for (int32_t id : shown) byName.emplace_back(getListingDisplayName(id), id);
  // std::string compares bytes as unsigned, which for UTF-8 is code-point order.
  std::sort(byName.begin(), byName.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int32_t> rows;
  rows.reserve(byName.size());
  for (const auto& [name, id] : byName) rows.push_back(id);
  setListingIds(std::move(rows));
  if (isViewLoaded()) tableView()->reloadData();
}

std::shared_ptr<TableViewCell> FavoritesViewController::cellForRow(TableView& table, IndexPath indexPath) {
  // On a pad the font doubles, so 15 points becomes 30.
  const float scale = isPad() ? 2 : 1;
  // A dequeued cell already has its font and colour set, so only a newly made cell gets them.
  auto cell = table.dequeueReusableCell(kCellIdentifier);
  if (!cell) {
    cell = TableViewCell::make(TableViewCell::Style::Default, kCellIdentifier);
    cell->textLabel().setFont(FontsAndColors::font(fontsAndColors_.fontName(), 15 * scale));
    cell->textLabel().setTextColor(fontsAndColors_.grayTextColor(false));
  }
  // A row number indexes the id list directly, because the list has a single section.
  const int32_t id = listingIds()[static_cast<size_t>(indexPath.row)];
  cell->textLabel().setText(getListingDisplayName(id));
  const Color rowColor =
      indexPath.row % 2 == 0 ? fontsAndColors_.lightBlueColor() : fontsAndColors_.lightGrayBackgroundColor();
  auto location = accessoryLabel(table, getlistingDatabaseDisplayName(id));
  // The accessory label takes the row colour so it does not stand out against the cell behind it.
  location->setBackgroundColor(rowColor);
  cell->setAccessoryView(location);
  paint(*cell, rowColor);
  return cell;
}

void FavoritesViewController::deleteListing(int32_t listingId) {
  // Only the "Favorites" group is named, so the same listing stored under any other group stays.
  favoritesDatabase_.deleteListingFromFavorites(listingId, std::string(FavoritesDatabase::kFavoritesGroup));
}

}  // namespace kestrova
