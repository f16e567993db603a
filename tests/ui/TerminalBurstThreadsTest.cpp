// Keys that arrive together (a paste, a macro, a slow link) act as if typed
// one by one: each on the screen as the keys before it left it, once the
// search they started on another thread has shown its results.
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SerialOperationQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TerminalDriver.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"
#include "testkit/Eventually.h"
#include "testkit/Patience.h"
#include "testkit/RunWatchdog.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kestrova {
namespace {

// Names that start with what is typed, searched on a queue of the screen's
// own, as a large location's list does: its results come a while after the
// text changed.
class QueuedSearchScreen : public ViewController,
                           public TableViewDataSource,
                           public TableViewDelegate,
                           public SearchBarDelegate {
 public:
  explicit QueuedSearchScreen(std::vector<std::string> names) : all_(std::move(names)), shown_(all_) {
    setTitle("Names");
  }
  ~QueuedSearchScreen() override { queue_->shutDown(); }

  std::shared_ptr<SearchBar> searchBar;
  std::shared_ptr<TableView> table;
  std::vector<std::string> searched;

  void loadView() override {
    ViewController::loadView();
    searchBar = std::make_shared<SearchBar>(Rect(0, 0, 375, 44));
    table = std::make_shared<TableView>(Rect(0, 44, 375, 400));
    view()->addSubview(searchBar);
    view()->addSubview(table);
  }
  void viewDidLoad() override {
    searchBar->setDelegate(sharedAs<SearchBarDelegate>());
    table->setDataSource(sharedAs<TableViewDataSource>());
    table->setDelegate(sharedAs<TableViewDelegate>());
  }
  int numberOfRows(TableView&, int) override { return static_cast<int>(shown_.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& view, IndexPath ip) override {
    auto cell = view.dequeueReusableCell("name");
    if (!cell) cell = TableViewCell::make(TableViewCell::Style::Default, "name");
    cell->textLabel().setText(shown_[static_cast<size_t>(ip.row)]);
    return cell;
  }
  void didSelectRow(TableView&, IndexPath ip) override {
    navigationController()->push(std::make_shared<test::DetailScreen>(shown_[static_cast<size_t>(ip.row)]), false);
  }
  void searchBarTextDidChange(SearchBar&, const std::string& text) override {
    searched.push_back(text);
    queue_->cancelAllOperations();
    auto found = std::make_shared<std::vector<std::string>>();
    auto operation = std::make_shared<BlockOperation>([found, text, all = all_](const Operation&) {
      // The time a search of a hundred thousand listings takes.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      for (const auto& name : all) {
        if (name.rfind(text, 0) == 0) found->push_back(name);
      }
    });
    std::weak_ptr<QueuedSearchScreen> self = std::static_pointer_cast<QueuedSearchScreen>(shared_from_this());
    operation->completion = [self, found, done = std::weak_ptr<Operation>(operation)] {
      auto screen = self.lock();
      auto finished = done.lock();
      if (!screen || !finished || finished->isCancelled()) return;
      screen->shown_ = *found;
      screen->table->reloadData();
    };
    queue_->addOperation(operation);
  }

 private:
  std::vector<std::string> all_;
  std::vector<std::string> shown_;
  std::unique_ptr<SerialOperationQueue> queue_ = SerialOperationQueue::awaited("names-search");
};

class TerminalBurstThreadsTest : public test::UiTest {
 protected:
  std::shared_ptr<QueuedSearchScreen> screen =
      std::make_shared<QueuedSearchScreen>(std::vector<std::string>{"Adams", "Baker", "Harbor Pizza", "Smith", "Smythe"});
  std::shared_ptr<NavigationController> stack;
  std::ostringstream out;

  void SetUp() override {
    UiTest::SetUp();
    stack = NavigationController::make(screen);
    show(stack);
  }
  std::string opened() const { return stack->topViewController() == screen ? "" : stack->topViewController()->title(); }
};

// "/Sm", Escape, Down, Enter in one burst open the first name the search
// found, as typed one by one: Down and Enter wait for the search's rows.
TEST_F(TerminalBurstThreadsTest, KeysReadTogetherActOnTheRowsTheSearchBeforeThemFound) {
  const struct {
    std::string typed;
    std::string opened;
  } cases[] = {{"Sm", "Smith"}, {"Har", "Harbor Pizza"}, {"B", "Baker"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TerminalDriver driver(window(), out);
    // A search that does not hand back fails the case, at the test kit's patience.
    driver.setLongestWait(test::kPatienceSeconds);
    ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys("/" + c.typed + "\x1b\x1b[B\r")));
    EXPECT_EQ(opened(), c.opened) << driver.frame();
    // The characters typed together were one text change.
    EXPECT_EQ(screen->searched.back(), c.typed);
    stack->popToRoot(false);
    drain();
    screen->searchBar->setText("");
    screen->searched.clear();
  }
}

// Awaited work that never ends holds the keys no longer than the driver is
// told, in all: then they act without it, one after another, and the
// driver returns (false at a "q").
TEST_F(TerminalBurstThreadsTest, KeysGoOnWithoutAwaitedWorkThatDoesNotEnd) {
  TerminalDriver driver(window(), out);
  driver.setLongestWait(0.1);
  RunLoop::main().beginAwaitedWork();  // work that never hands back
  EXPECT_TRUE(driver.handleAll(TerminalDriver::parseKeys("\x1b[B\x1b[B\r")));
  EXPECT_EQ(opened(), "Baker") << driver.frame();
  // A "q" past the wait quits as ever.
  EXPECT_FALSE(driver.handleAll(TerminalDriver::parseKeys("q")));
  RunLoop::main().endAwaitedWork();
}

// The same in the terminal's own loop: the burst goes on without the work,
// and its "q" ends the run.
TEST_F(TerminalBurstThreadsTest, TheTerminalsLoopGoesOnWithoutAwaitedWorkThatDoesNotEnd) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  TerminalDriver driver(window(), out);
  driver.setLongestWait(0.1);
  RunLoop::main().beginAwaitedWork();  // work that never hands back
  Timer::scheduled(0, false, [master](Timer&) {
    const std::string burst = "\x1b[B\x1b[B\rq";
    ASSERT_EQ(::write(master, burst.data(), burst.size()), static_cast<ssize_t>(burst.size()));
  });
  // Should the keys wait for the work for ever, an asked end ends the run.
  std::atomic<bool> ended{false};
  std::thread watch([&ended] {
    if (!eventually([&ended] { return ended.load(); })) RunLoop::main().requestEnd();
  });
  EXPECT_EQ(driver.run(slave), 0);
  ended = true;
  watch.join();
  RunLoop::main().endAwaitedWork();
  ::close(slave);
  ::close(master);
  EXPECT_FALSE(RunLoop::main().isEndRequested()) << "the keys waited for the work";
  EXPECT_EQ(opened(), "Baker") << driver.frame();
}

// The same through the terminal's own loop, in one read, the burst ending
// in "q": the run ends on the listing the search found.
TEST_F(TerminalBurstThreadsTest, TheTerminalsLoopActsOnABurstAsTypedOneByOne) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  Timer::scheduled(0, false, [master](Timer&) {
    const std::string burst = "/Sm\x1b\x1b[B\rq";
    ASSERT_EQ(::write(master, burst.data(), burst.size()), static_cast<ssize_t>(burst.size()));
  });
  TerminalDriver driver(window(), out);
  test::RunWatchdog watchdog;
  EXPECT_EQ(driver.run(slave), 0);
  EXPECT_FALSE(watchdog.stop()) << "the run went on";
  ::close(slave);
  ::close(master);
  EXPECT_EQ(opened(), "Smith") << driver.frame();
}

}  // namespace
}  // namespace kestrova
