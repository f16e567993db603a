// Reloading a long list and drawing its visible rows, as the list screen does on
// each keystroke: with the table's fixed row height (the delegate gives none,
// so the rows are placed by arithmetic), and with a height asked of the
// delegate for every row (the phone's own cost model for that case).
#include "platform/ui/TableView.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kestrova;

class Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  explicit Rows(int count) : count_(count) {}
  int numberOfRows(TableView&, int) override { return count_; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) cell = TableViewCell::make(TableViewCell::Style::Subtitle, "row");
    cell->textLabel().setText("Listing");
    return cell;
  }

 private:
  int count_;
};

class RowsWithHeights : public Rows {
 public:
  using Rows::Rows;
  std::optional<float> heightForRow(TableView&, IndexPath ip) override { return ip.row % 2 ? 44.0f : 60.0f; }
};

template <typename Source>
void reload(benchmark::State& state) {
  auto rows = std::make_shared<Source>(static_cast<int>(state.range(0)));
  auto table = std::make_shared<TableView>(Rect(0, 0, 375, 600));
  table->setDataSource(rows);
  table->setDelegate(rows);
  for (auto _ : state) {
    table->reloadData();
    benchmark::DoNotOptimize(table->visibleCells().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReloadFixedHeight(benchmark::State& state) { reload<Rows>(state); }
void BM_ReloadDelegateHeight(benchmark::State& state) { reload<RowsWithHeights>(state); }

BENCHMARK(BM_ReloadFixedHeight)->Arg(10'000)->Arg(100'000)->Arg(500'000);
BENCHMARK(BM_ReloadDelegateHeight)->Arg(10'000)->Arg(100'000)->Arg(500'000);

}  // namespace

BENCHMARK_MAIN();
