/*
 * Checks that a CircularProgressView keeps the look it was given and clamps both its thickness
 * ratio and its progress to at most 1. Once placed in a shown screen, it draws as its percentage
 * in the text rendering.
 */
#include "platform/ui/CircularProgressView.h"

#include "platform/ui/TextScreen.h"
#include "tests/ui/UiTest.h"

namespace kestrova {
namespace {

class CircularProgressViewTest : public test::UiTest {};

TEST_F(CircularProgressViewTest, KeepsItsLookAndShowsItsShare) {
  auto circle = std::make_shared<CircularProgressView>(Rect(10, 10, 40, 40));
  circle->setThicknessRatio(0.2f);
  circle->setRoundedCorners(true);
  circle->setTrackTintColor(Color::rgb(0.5f, 0.5f, 0.5f));
  circle->setProgressTintColor(Color::rgb(0, 0, 1));
  circle->setProgress(0.4f, true);
  EXPECT_EQ(circle->style(), ProgressView::Style::Circular);
  EXPECT_FLOAT_EQ(circle->thicknessRatio(), 0.2f);
  EXPECT_TRUE(circle->roundedCorners());
  EXPECT_EQ(circle->trackTintColor(), Color::rgb(0.5f, 0.5f, 0.5f));
  circle->setThicknessRatio(3);
  EXPECT_FLOAT_EQ(circle->thicknessRatio(), 1);
  circle->setProgress(1.5f);
  EXPECT_FLOAT_EQ(circle->progress(), 1);

  auto screen = std::make_shared<ViewController>();
  show(screen);
  circle->setProgress(0.4f);
  screen->view()->addSubview(circle);
  // Progress 0.4 is drawn as "(40%)" on the rendering's one line.
  EXPECT_EQ(TextScreen(window()).render(), "  (40%)\n");
}

}  // namespace
}  // namespace kestrova
