#include "platform/ui/TextScreen.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TableView.h"
#include "tests/ui/UiTest.h"

namespace kestrova {
namespace {

// What a person can press on the screen, and by which names.
class TextScreenTargetsTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    show(NavigationController::make(screen));
  }
  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
};

// Rows whose cells show the given texts; an empty text shows nothing.
class Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  explicit Rows(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  int numberOfRows(TableView&, int) override { return static_cast<int>(texts_.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "row");
    cell->textLabel().setText(texts_[static_cast<size_t>(ip.row)]);
    return cell;
  }
  void didSelectRow(TableView&, IndexPath ip) override { selected.push_back(ip.row); }
  std::vector<int> selected;

 private:
  std::vector<std::string> texts_;
};

// The rows between groups show nothing: they are neither drawn nor pressed,
// and the other rows keep the numbers a script counts them by.
TEST_F(TextScreenTargetsTest, ARowThatShowsNothingIsNeitherDrawnNorATarget) {
  auto rows = std::make_shared<Rows>(std::vector<std::string>{"Pizza", "", "Sushi", ""});
  auto table = std::make_shared<TableView>(Rect(0, 0, 375, 400));
  table->setDataSource(rows);
  table->setDelegate(rows);
  screen->view()->addSubview(table);
  ScreenDriver driver(window());
  EXPECT_EQ(driver.draw(), "  ==  ==\n  #0 Pizza\n  #2 Sushi\n");
  ASSERT_EQ(driver.targets().size(), 2u);
  Error error;
  ASSERT_TRUE(driver.activate(1, &error)) << error.message;
  ASSERT_TRUE(driver.row(1, &error)) << error.message;
  EXPECT_EQ(rows->selected, (std::vector<int>{2, 1}));
}

}  // namespace
}  // namespace kestrova
