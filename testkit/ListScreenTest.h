#pragma once

#include "browse/ListViewController.h"
#include "platform/ui/AlertController.h"
#include "testkit/BrowseScreenTest.h"
#include "testkit/ListFixtureLocation.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrova::test {

// Fixture for the list screen: the fixture location installed as "fixture"
// (and, on request, a second location), and helpers to open the screen,
// type, let its word search finish, and read what it shows.
class ListScreenTest : public BrowseScreenTest {
 protected:
  void SetUp() override;

  // Pushes a new list screen over a home stand-in and lets it appear.
  std::shared_ptr<ListViewController> open(bool yellowPages = false, bool displaySplashScreen = false);
  // Types into the search bar, one character at a time, and settles.
  void type(const std::string& text);
  // Waits in real time, without running the main loop, until the last
  // queued word search has finished.
  void waitForSearch();
  // waitForSearch, then runs the main loop.
  void settle();
  // Taps the tab with this title.
  void tapTab(const std::string& title);

  // The listing ids of the result rows, in order.
  std::vector<int32_t> shownIds() const;
  // The visible rows of a table as their texts (listing rows: the four
  // labels joined by " | "; others: the text label).
  std::vector<std::string> rowTexts(TableView& table) const;

  std::shared_ptr<ListViewController> screen;
  std::shared_ptr<NavigationController> stack;
};

}  // namespace kestrova::test
