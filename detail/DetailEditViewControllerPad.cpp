#include "detail/DetailEditViewController.h"

#include "shell/MenuButton.h"

#include <algorithm>

namespace kestrova {
namespace {

constexpr float kPadSpacing = 8;
constexpr float kPadFieldX = 260;
constexpr float kPadLabelDrop = 6;
constexpr float kPadPickerHeight = 250;

// Twice as wide and twice as high, at `origin`.
Rect doubledAt(const View& view, Point origin) {
  return Rect(origin.x, origin.y, view.frame().width() * 2, view.frame().height() * 2);
}

void doubleInPlace(View& view) { view.setFrame(doubledAt(view, view.frame().origin)); }

}  // namespace

// On a pad the phone-sized layout is enlarged once: every caption, input and
// button twice as wide and high, the inputs in one column at x 260, the
// bottom bar along the bottom edge.
void DetailEditViewController::adjustFieldSizesForIpad() {
  layOutPadHeading();
  layOutPadBottomBar();
  layOutPadScrollArea();
}

// Below the heading: the given location, or the register-business text and
// button; then the location box and the picker under it.
void DetailEditViewController::layOutPadHeading() {
  const Rect heading = headingLabel_->frame();
  headingLabel_->setFrame(Rect(heading.minX(), heading.minY(), heading.width(), heading.height() * 1.5f));
  const float top = headingLabel_->frame().maxY() + kPadSpacing;
  databaseLabel_->setFrame(doubledAt(*databaseLabel_, Point{databaseLabel_->frame().minX(), top}));
  const Rect button = registerBusinessButton_->frame();
  registerBusinessButton_->setFrame(Rect(button.minX() - button.width() * 2, top, button.width() * 2, button.height() * 2));
  const float textRight = registerBusinessButton_->frame().minX() - kPadSpacing;
  const Rect text = doubledAt(*registerBusinessLabel_, Point{0, top});
  const float textLeft = std::max(kPadSpacing, textRight - text.width());
  registerBusinessLabel_->setFrame(Rect(textLeft, top, std::max(0.0f, textRight - textLeft), text.height()));

  const float boxTop = std::max({databaseLabel_->frame().maxY(), registerBusinessButton_->frame().maxY(),
                                 registerBusinessLabel_->frame().maxY()});
  const Rect box = selectDatabaseSubview_->frame();
  selectDatabaseSubview_->setFrame(Rect(box.minX(), boxTop, box.width(), box.height() * 2));
  doubleInPlace(*selectDatabaseButton_);
  const float width = view()->frame().width();
  databaseTableview_->setFrame(Rect(0, selectDatabaseSubview_->frame().maxY(), width / 3, kPadPickerHeight));
}

// The bottom bar keeps its bottom edge: the menu button and the
// alternate-submission text grow upwards, the submit button and the
// required-field note sit directly above the text.
void DetailEditViewController::layOutPadBottomBar() {
  MenuButton::enlargeForPad(*menuButton_, 0, 0);
  const Rect text = alternateSubmissionLabel_->frame();
  const float textX = menuButton_->frame().maxX() + kPadSpacing;
  const float textHeight = text.height() * 2;
  alternateSubmissionLabel_->setFrame(Rect(textX, text.maxY() - textHeight,
                                           std::max(0.0f, view()->frame().width() - textX - 2 * kPadSpacing), textHeight));
  const float textTop = alternateSubmissionLabel_->frame().minY();
  const Rect submit = submitButton_->frame();
  submitButton_->setFrame(Rect(submit.minX(), textTop - submit.height() * 2, submit.width(), submit.height() * 2));
  const Rect required = doubledAt(*requiredFieldLabel_, requiredFieldLabel_->frame().origin);
  requiredFieldLabel_->setFrame(Rect(required.minX(), textTop - required.height(), required.width(), required.height()));
}

// The scroll area spans from the location box to the submit button; each
// input starts at x 260, 8 points below the one before, its caption 6
// points lower than its top and the asterisk right after the caption.
void DetailEditViewController::layOutPadScrollArea() {
  const float top = selectDatabaseSubview_->frame().maxY();
  const Rect scroll = listingScrollView_->frame();
  listingScrollView_->setFrame(
      Rect(scroll.minX(), top, scroll.width(), std::max(0.0f, submitButton_->frame().minY() - top)));
  float y = lastName_->frame().minY();
  const auto placeRow = [&y](const Row& row) {
    row.input->setFrame(doubledAt(*row.input, Point{kPadFieldX, y}));
    row.label->setFrame(doubledAt(*row.label, Point{row.label->frame().minX(), y + kPadLabelDrop}));
    if (row.asterisk) {
      row.asterisk->setFrame(doubledAt(*row.asterisk, Point{row.label->frame().maxX(), row.label->frame().minY()}));
    }
    y = row.input->frame().maxY() + kPadSpacing;
  };
  for (const auto& row : listingRows()) placeRow(row);
  const Rect note = provideUserInfoLabel_->frame();
  provideUserInfoLabel_->setFrame(Rect(note.minX(), y, view()->frame().width() - 2 * kPadSpacing, note.height() * 2));
  y = provideUserInfoLabel_->frame().maxY() + kPadSpacing;
  for (const auto& row : submitterRows()) placeRow(row);
  commentLabel_->setFrame(doubledAt(*commentLabel_, Point{commentLabel_->frame().minX(), y}));
  y = commentLabel_->frame().maxY() + kPadSpacing;
  comment_->setFrame(doubledAt(*comment_, Point{comment_->frame().minX(), y}));
}

}  // namespace kestrova
