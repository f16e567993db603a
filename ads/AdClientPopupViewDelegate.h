#pragma once

namespace kestrova {

// Told when a person closes or taps a pop-up advert. The screen that shows
// the pop-up must answer the close: the view does not remove itself.
class AdClientPopupViewDelegate {
 public:
  virtual ~AdClientPopupViewDelegate() = default;
  virtual void closeButtonPressed() = 0;
  virtual void popupClicked() {}
};

}  // namespace kestrova
