#include "browse/BrowseScreenFactory.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/SearchBar.h"
#include "testkit/ListScreenTest.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kestrova {
namespace {

// The home screen's search bar as the shell has it: the search key opens
// the White Pages through the browse seam with the typed text, focused,
// pushed without animation.
class HomeStandIn : public ViewController, public SearchBarDelegate {
 public:
  HomeStandIn() : ViewController("HomeViewController") { setTitle("Home"); }

  void viewDidLoad() override {
    bar_ = std::make_shared<SearchBar>(Rect(0, 0, 375, 44));
    bar_->setPlaceholder("Search listings");
    bar_->setDelegate(sharedAs<SearchBarDelegate>());
    view()->addSubview(bar_);
  }
  void searchBarSearchButtonClicked(SearchBar& bar) override {
    // The list screen comes from whichever factory ListingBrowseServices holds, given the bar's
    // text.
    auto list = ListingBrowseServices::shared()->makeListScreen(true, true, bar.text(), false);
    navigationController()->push(list, false);
  }

 private:
  std::shared_ptr<SearchBar> bar_;
};

class ListScriptTest : public test::ListScreenTest {};

TEST_F(ListScriptTest, TypingANameOnTheHomeScreenShowsTheRankedList) {
  // Installed before the script runs, since pressing return asks ListingBrowseServices for the
  // list screen.
  ListingBrowseServices::install(std::make_shared<BrowseScreenFactory>());
  registry();
  show(std::make_shared<HomeStandIn>());
  std::ostringstream out;
  // "wait" lets the screen's word search finish and its results arrive.
  ScriptRunner runner(window(), out, [this](double) {
    if (auto list = std::dynamic_pointer_cast<ListViewController>(frontStack()->topViewController())) {
      screen = list;
      settle();
    }
  });
  std::istringstream script(
      "type \"jo sm\"\n"
      "return\n"
      "wait 1\n"
      "screen\n");
  Error error;
  ASSERT_TRUE(runner.run(script, &error)) << error.message << "\n" << out.str();
  const std::string printed = out.str();
  // rfind takes the last printed screen, so earlier output cannot satisfy the checks.
  const std::string list = printed.substr(printed.rfind("White Pages - Fixture Town"));
  const char* const rows[] = {"#0 Jones | (212) 555-0101 | Smitty", "#1 Smith | (212) 555-0102 | John",
                              "#2 Brown | (212) 555-0103 | Joe", "#3 Adams - Johnny's Deli", "#4 Van Joslin",
                              "#5 De Jong - The Smoke House"};
  size_t at = 0;
  for (const char* row : rows) {
    // Each search starts at the previous match, so the rows must appear in this order.
    const size_t found = list.find(row, at);
    ASSERT_NE(found, std::string::npos) << row << "\n" << list;
    at = found;
  }
  // A seventh row would mean more than the six results were shown.
  EXPECT_EQ(list.find("#6"), std::string::npos) << list;
}

}  // namespace
}  // namespace kestrova
