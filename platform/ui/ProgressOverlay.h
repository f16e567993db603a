#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace kestrova {

// A progress overlay laid over a view: a spinner or a progress figure with a
// label, shown until hidden (now or after a delay on the main loop).
class ProgressOverlay : public View {
 public:
  enum class Mode { Indeterminate, Determinate, Circular, Text };
  using View::View;

  // Makes an overlay covering `view` and shows it.
  static std::shared_ptr<ProgressOverlay> showOn(const std::shared_ptr<View>& view, bool animated = true);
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

  void hide(bool animated = true);
  void hideAfter(double seconds, bool animated = true);

 private:
  Mode mode_ = Mode::Indeterminate;
  std::string label_;
  std::string details_;
  float progress_ = 0;
};

}  // namespace kestrova
