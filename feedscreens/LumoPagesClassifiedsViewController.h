#pragma once

#include "feedscreens/LumoPagesClassifiedsRows.h"
#include "feedscreens/LumoPagesViewController.h"
#include "feedscreens/RowPictures.h"
#include "platform/ui/Font.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kestrova {

class ImageView;

// The list screen of the classifieds sections: the section list with its
// options, downloads, deep link and viewed marking, but each item in several
// rows (see LumoPagesClassifiedsRows): its title with icon and unread mark,
// one row per tagged parent filter, and its text with its first picture;
// premium items framed in blue. Touching a row highlights the item's other
// rows with it; tapping one opens the item's detail pages. The segments at
// the top switch between the classifieds sections, the section shown is
// remembered for the home screen ("LastViewedClassifiedsSection"), and the
// toolbar gains the button to the classified submission page.
//
// Main thread only.
class LumoPagesClassifiedsViewController : public LumoPagesViewController {
 public:
  static constexpr const char* kScreenNameSubmit = "Submit Classified";
  static constexpr const char* kSubmitPath = "/register/yp/formtoregister?classi";
  // What an item's title, filter and info rows and the separators between
  // items come to on average, in points on a phone.
  static constexpr float kEstimatedRowHeight = 44;

  using LumoPagesViewController::LumoPagesViewController;

  const LumoPagesClassifiedsRows& rows() const { return rows_; }
  const LumoPagesClassifiedsRows::Metrics& metrics() const { return metrics_; }
  int32_t imageWidth() const { return imageWidth_; }
  int32_t imageHeight() const { return imageHeight_; }
  bool nibsRegistered() const { return nibsRegistered_; }

  void viewDidLoad() override;
  void reloadLumoPagesTableAndUpdateViewedCells() override;
  void addVisibleLumoPagesCellsToViewedList() override;
  // Opens the classifieds detail pages at current item `index`.
  void displayDetailForLumoPagesInfoAtIndex(int64_t index, bool inAppNotif) override;
  // Registers the six premium cells and takes the fonts and picture size of
  // the phone's cells (the pad's on a pad) for the ordinary rows.
  void registerNibsAndSetFonts();
  // Opens the classified submission page.
  void addClassifieds();

  int numberOfRows(TableView& table, int section) override;
  std::optional<float> heightForRow(TableView& table, IndexPath indexPath) override;
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  void didHighlightRow(TableView& table, IndexPath indexPath) override;
  void didSelectRow(TableView& table, IndexPath indexPath) override;
  void didEndDisplayingCell(TableView& table, TableViewCell& cell, IndexPath indexPath) override;

 private:
  void fillSegments();
  std::shared_ptr<TableViewCell> borderCell(TableView& table, IndexPath indexPath, char kind);
  std::shared_ptr<TableViewCell> titleCell(TableView& table, IndexPath indexPath);
  std::shared_ptr<TableViewCell> filterCell(TableView& table, IndexPath indexPath);
  std::shared_ptr<TableViewCell> infoCell(TableView& table, IndexPath indexPath);
  // The address of the picture an info row shows, if it shows one.
  std::optional<std::string> infoPictureURL(const LumoPagesInfo& info) const;
  // The picture as a row has it at once: the one handed to the row before,
  // else the image cache's memory; none when it must be loaded.
  std::optional<Image> pictureAtHand(const std::string& url);
  // Shows the picture in the cell's view: at once when at hand, else when its load ends.
  void showPicture(const std::shared_ptr<ImageView>& view, const std::string& url,
                   const std::shared_ptr<TableViewCell>& cell);
  // Loads the picture of an ordinary info row and draws the row again when it arrives.
  void loadPictureForRow(int row, const std::string& url);
  void pictureArrived(int row, const std::string& url, const Image& image);

  LumoPagesClassifiedsRows rows_;
  RowPictures pictures_;
  LumoPagesClassifiedsRows::Metrics metrics_;
  int32_t imageWidth_ = 0;
  int32_t imageHeight_ = 0;
  bool nibsRegistered_ = false;
};

}  // namespace kestrova
