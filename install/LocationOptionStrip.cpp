/*
 * Works out a row's option strip without touching any view: itemsFor picks the buttons and their
 * places counted from the right, and the frame helpers place the strip in its row and each button
 * in the strip from those places.
 */
#include "install/LocationOptionStrip.h"

namespace kestrova {

std::vector<LocationOptionStrip::Item> LocationOptionStrip::itemsFor(bool installed, int64_t databaseIndex,
                                                                     int64_t installedCount, bool pad) {
  const char* size = pad ? "70" : "35";
  auto image = [size](const char* stem, const char* colour) {
    return std::string("icons8-") + stem + "-" + size + "_" + colour + ".png";
  };
  std::vector<Item> items{{Action::Close, 1, image("multiply-filled", "gray"), "Close"},
                          {Action::Info, 2, image("info", "blue"), "Info"}};
  if (!installed) return items;
  items.push_back({Action::Delete, 3, image("trash-can", "blue"), "Delete"});
  // Down needs a known index short of the last. With 3 installed, index 1 gets Down at k 4 and Up
  // at k 5; index 2 gets only Up, at k 4, so the buttons stay packed.
  const bool down = databaseIndex >= 0 && databaseIndex < installedCount - 1;
  if (down) items.push_back({Action::Down, 4, image("down-arrow", "blue"), "Down"});
  if (databaseIndex > 0) items.push_back({Action::Up, down ? 5 : 4, image("up", "blue"), "Up"});
  return items;
}

float LocationOptionStrip::width(size_t buttons, bool pad) {
  const auto d = static_cast<float>(buttons);
  return buttonSize(pad) * d + gap(pad) * (d + 1);
}

Rect LocationOptionStrip::frame(size_t buttons, float rowWidth, float rowHeight, bool pad) {
  const float w = width(buttons, pad);
  return Rect(rowWidth - w, 0, w, rowHeight);
}

Rect LocationOptionStrip::buttonFrame(int k, float stripWidth, float rowHeight, bool pad) {
  const float w = buttonSize(pad);
  // Example on a phone: a 3-button strip is 3·40 + 4·10 = 160 wide, and k 1 starts at 160 − 50 =
  // 110, leaving a gap of 10 at the right.
  return Rect(stripWidth - static_cast<float>(k) * (w + gap(pad)), (rowHeight - w) / 2, w, w);
}

}  // namespace kestrova
