/*
 * Provides screens built the way product screens use the toolkit, for the ui tests to drive: one
 * that logs its life-cycle calls, a table cell that counts its reuses, a detail screen whose
 * button asks for confirmation, a searchable contact list, and a browser screen that vets
 * navigations. The list and browser screens create their views in loadView and attach themselves
 * as delegates in viewDidLoad, so loadView must have run first. Tests check the outcome through
 * the public fields these screens fill in.
 */
#pragma once

// Small screens written the way product screens use the toolkit; the ui tests
// drive them.

#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WebView.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrova::test {

// Every life-cycle call of the screens that share it, as "Name.call".
using CallLog = std::shared_ptr<std::vector<std::string>>;

// Appends each life-cycle callback as "Name.call" to a log that other screens may share, so a test
// can check the order of calls across screens. Appear and disappear calls get "(moving)" while the
// screen is being added to or removed from a parent.
class LoggingScreen : public ViewController {
 public:
  LoggingScreen(std::string name, CallLog log) : name_(std::move(name)), log_(std::move(log)) { setTitle(name_); }

  // Runs after the viewDidLoad note, so anything it triggers is logged after that note.
  std::function<void(LoggingScreen&)> onLoad;
  bool attachedWhenLoaded = false;

  void viewDidLoad() override {
    // Records whether a navigation controller was already reachable when the view loaded.
    attachedWhenLoaded = navigationController() != nullptr;
    note("viewDidLoad");
    if (onLoad) onLoad(*this);
  }
  void viewWillAppear(bool) override { note(isMovingToParent() ? "viewWillAppear(moving)" : "viewWillAppear"); }
  void viewDidAppear(bool) override { note("viewDidAppear"); }
  void viewWillDisappear(bool) override { note(isMovingFromParent() ? "viewWillDisappear(moving)" : "viewWillDisappear"); }
  void viewDidDisappear(bool) override { note("viewDidDisappear"); }

 protected:
  void note(const std::string& call) { log_->push_back(name_ + "." + call); }

 private:
  std::string name_;
  CallLog log_;
};

// A cell that counts how often it was reused.
class CountingCell : public TableViewCell {
 public:
  explicit CountingCell(std::string id) : TableViewCell(Style::Subtitle, std::move(id)) {}
  // Calls the base first, so the cell is reset before the count rises; a newly made cell stays at
  // 0.
  void prepareForReuse() override {
    TableViewCell::prepareForReuse();
    ++reuses;
  }
  int reuses = 0;
};

// A detail screen: the name, a "Call" button asking for confirmation in an alert.
class DetailScreen : public ViewController {
 public:
  explicit DetailScreen(std::string name) : name_(std::move(name)) { setTitle(name_); }
  int callsConfirmed = 0;

  // The base call comes first so that view() exists before the label and button are added.
  void loadView() override {
    ViewController::loadView();
    auto label = std::make_shared<Label>(Rect(10, 10, 300, 20), name_);
    auto call = Button::make(Button::Type::System, Rect(10, 40, 100, 30));
    call->setTitle("Call");
    call->addTarget(Control::Event::TouchUpInside, [this](Control&) { confirmCall(); });
    view()->addSubview(label);
    view()->addSubview(call);
  }

 private:
  void confirmCall() {
    auto alert = AlertController::make("Call " + name_ + "?", "The number will be dialled.");
    alert->addButton("Cancel", AlertController::ButtonStyle::Cancel);
    // Only the "Call" button has a handler, so "Cancel" leaves callsConfirmed unchanged.
    alert->addButton("Call", AlertController::ButtonStyle::Default, [this](AlertController&, int) { ++callsConfirmed; });
    present(alert, true);
  }

  std::string name_;
};

// A list of names with a search bar that narrows it; a row pushes a detail screen,
// "Sort" opens an action sheet.
class ContactsScreen : public ViewController,
                       public TableViewDataSource,
                       public TableViewDelegate,
                       public SearchBarDelegate,
                       public AlertControllerDelegate {
 public:
  // shown_ starts as a copy of all_, so every name is listed before any search.
  explicit ContactsScreen(std::vector<std::string> names) : all_(std::move(names)), shown_(all_) {
    setTitle("Contacts");
  }

  std::shared_ptr<TableView> table;
  std::shared_ptr<SearchBar> searchBar;
  int cellsMade = 0;
  std::vector<std::string> searchEvents;
  std::vector<int> sheetPresses;

  void loadView() override {
    ViewController::loadView();
    searchBar = std::make_shared<SearchBar>(Rect(0, 0, 375, 44));
    searchBar->setPlaceholder("Search");
    table = std::make_shared<TableView>(Rect(0, 44, 375, 440));
    view()->addSubview(searchBar);
    view()->addSubview(table);
  }

  // Dereferences searchBar and table, which loadView created.
  void viewDidLoad() override {
    searchBar->setDelegate(sharedAs<SearchBarDelegate>());
    table->setDataSource(sharedAs<TableViewDataSource>());
    table->setDelegate(sharedAs<TableViewDelegate>());
    navigationItem().setRightBarButtonItem(BarButtonItem::titled("Sort", [this](BarButtonItem&) { showSortSheet(); }));
  }

  // A screen in front of the side menu lets the menu be dragged open over it.
  void viewWillAppear(bool) override {
    // Adds the container's drag gesture only when this screen's stack is not the rear one; the
    // contact list in the front stack gets it, the menu screen does not.
    auto* container = slideOutContainer();
    auto* stack = navigationController();
    if (container && stack != container->rearViewController().get()) {
      view()->addGestureRecognizer(container->panGestureRecognizer());
    }
  }

  int numberOfRows(TableView&, int) override { return static_cast<int>(shown_.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
    // A new CountingCell is made only when none can be reused, so cellsMade counts creations, not
    // rows shown.
    auto cell = t.dequeueReusableCell("contact");
    if (!cell) {
      cell = std::make_shared<CountingCell>("contact");
      ++cellsMade;
    }
    cell->textLabel().setText(shown_[static_cast<size_t>(ip.row)]);
    return cell;
  }
  void didSelectRow(TableView& t, IndexPath ip) override {
    t.deselectRow(ip, true);
    // Pushes a detail screen named after the tapped row of the filtered list, not of the full
    // list.
    navigationController()->push(std::make_shared<DetailScreen>(shown_[static_cast<size_t>(ip.row)]), true);
  }

  // rfind(text, 0) == 0 is a prefix test: "Sm" keeps "Smith" and "Smyth" and drops "Adams", and
  // empty text keeps every name. reloadData then makes the table ask for the new row count.
  void searchBarTextDidChange(SearchBar&, const std::string& text) override {
    searchEvents.push_back(text);
    shown_.clear();
    for (const auto& name : all_) {
      if (name.rfind(text, 0) == 0) shown_.push_back(name);
    }
    table->reloadData();
  }

  // Stores the index exactly as the sheet reports it.
  void alertClickedButtonAtIndex(AlertController&, int index) override { sheetPresses.push_back(index); }

 private:
  void showSortSheet() {
    // The sheet reports presses through alertClickedButtonAtIndex, since this screen is its
    // delegate.
    AlertController::actionSheet("Sort by", sharedAs<AlertControllerDelegate>(), "Cancel", "", {"First name", "Last name"})
        ->show();
  }

  // all_ never changes after construction; shown_ holds the names matching the last search, in the
  // order of all_.
  std::vector<std::string> all_;
  std::vector<std::string> shown_;
};

// Records every navigation the web view asks about; cancels any host but the own one.
class BrowserScreen : public ViewController, public WebViewNavigationDelegate {
 public:
  std::shared_ptr<WebView> web;
  std::vector<NavigationAction> asked;
  std::vector<std::string> events;

  void loadView() override {
    ViewController::loadView();
    web = std::make_shared<WebView>(Rect(0, 0, 375, 600));
    view()->addSubview(web);
  }
  void viewDidLoad() override { web->setNavigationDelegate(sharedAs<WebViewNavigationDelegate>()); }

  void decidePolicy(WebView&, const NavigationAction& action, std::function<void(NavigationPolicy)> decide) override {
    asked.push_back(action);
    const bool own = action.request.url.rfind("https://own.example/", 0) == 0 || action.request.url == "about:blank";
    if (!own) Application::shared().openURL(action.request.url);
    decide(own ? NavigationPolicy::Allow : NavigationPolicy::Cancel);
  }
  // The events list the navigation steps in the order the web view reports them, with the URL at
  // commit and finish.
  void didStartProvisionalNavigation(WebView& w) override { events.push_back("start"); }
  void didCommitNavigation(WebView& w) override { events.push_back("commit " + w.url()); }
  void didFinishNavigation(WebView& w) override { events.push_back("finish " + w.url()); }
  void didFailProvisionalNavigation(WebView&, const Error& e) override {
    events.push_back("fail " + std::to_string(e.code));
  }
};

}  // namespace kestrova::test
