#pragma once

#include "platform/foundation/Clock.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace kestrova {

class Timer;

// A progress overlay laid over a view: a spinner, a progress figure or a
// custom view (a tick, say) with a label. It is at least its minimum size,
// centred on its host, and once shown it stays at least its minimum show
// time: an earlier hide waits for it on the main loop.
class ProgressOverlay : public View {
 public:
  enum class Mode { Indeterminate, Determinate, Circular, CustomView, Text };
  using View::View;

  // Makes an overlay covering `view` and shows it.
  static std::shared_ptr<ProgressOverlay> showOn(const std::shared_ptr<View>& view, bool animated = true);
  // Makes an overlay for `view`, not yet shown.
  static std::shared_ptr<ProgressOverlay> makeFor(const std::shared_ptr<View>& view);
  // The overlay shown on `view`, if any.
  static std::shared_ptr<ProgressOverlay> overlayOn(const View& view);

  Mode mode() const { return mode_; }
  void setMode(Mode mode) { mode_ = mode; }
  const std::string& labelText() const { return label_; }
  void setLabelText(std::string text) { label_ = std::move(text); }
  const std::string& detailsText() const { return details_; }
  void setDetailsText(std::string text) { details_ = std::move(text); }
  float progress() const { return progress_; }
  void setProgress(float progress);
  Size minimumSize() const { return minimumSize_; }
  void setMinimumSize(Size size) { minimumSize_ = size; }
  TimeInterval minimumShowTime() const { return minimumShowTime_; }
  void setMinimumShowTime(TimeInterval seconds) { minimumShowTime_ = seconds; }
  // The box drawn in the middle: the minimum size, centred on the overlay.
  Rect boxFrame() const;

  // Shows it over its host again (a pending hide is withdrawn).
  void show(bool animated = true);
  bool isShown() const { return superview() != nullptr; }
  void hide(bool animated = true);
  void hideAfter(double seconds, bool animated = true);

 private:
  void removeNow();

  Mode mode_ = Mode::Indeterminate;
  std::string label_;
  std::string details_;
  float progress_ = 0;
  Size minimumSize_;
  TimeInterval minimumShowTime_ = 0;
  TimeInterval shownAt_ = 0;
  std::weak_ptr<View> host_;
  std::shared_ptr<Timer> pendingHide_;
};

}  // namespace kestrova
