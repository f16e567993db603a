// Search on a generated 500,000-listing location: the word search for each
// keystroke of a few typed names, with Smart Replace off and on, beside the
// same queries as SQLite FTS5 prefix queries over the same listings' names
// and addresses (one table with prefix indexes, built once); the jump
// look-up in the phone order; how soon a running all-field search returns
// once cancelled; and the global search over three 200,000-listing locations.
//
// Every word-search figure carries "fts5_ms" (the FTS5 query's mean time,
// measured in the same process just before) and "vs_fts5" (FTS5 time over
// ours: above 1 means faster than FTS5).

#include "bench/QuietBenchmarkMain.h"
#include "engine/AllFieldSearchOperation.h"
#include "engine/ContactsDBController.h"
#include "engine/DatabaseSearcher.h"
#include "engine/ListingDB.h"
#include "engine/SearchOperation.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SerialOperationQueue.h"
#include "testkit/LocationBuilder.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kestrova;
using Clock = std::chrono::steady_clock;

constexpr size_t kListings = 500'000;
constexpr size_t kGlobalListings = 200'000;
// The keystrokes of typed names as successive queries, ending with two-word queries.
const char* const kQueries[] = {"s", "sm", "smi", "smit", "smith", "smith j", "jo sm"};

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Spelling variants of the kind a location's rule table holds.
test::LocationBuilder withRules(test::LocationBuilder builder) {
  // Rules are added to the builder, which is passed and returned by value.
  builder.smartReplaceRule("ph", "f").smartReplaceRule("th", "t").smartReplaceRule("ck", "k");
  builder.smartReplaceRule("y", "i").smartReplaceRule(" mc", " mac").smartReplaceRule("ie ", "y ");
  return builder;
}

std::filesystem::path benchRoot() {
  static const std::filesystem::path root = std::filesystem::temp_directory_path() / "kestrova-bench-search";
  return root;
}

const std::filesystem::path& locationFolder() {
  // Built once per process after removing any earlier folder, with seed 42, so every benchmark
  // below searches the same listings.
  static const std::filesystem::path folder = [] {
    auto path = benchRoot() / "location-500k";
    std::filesystem::remove_all(path);
    withRules(test::LocationBuilder::generated(kListings, 42)).build(path);
    return path;
  }();
  return folder;
}

std::shared_ptr<ListingDB> openedLocation() {
  // One opened location shared by the word search, the FTS5 build and the cancellation benchmarks.
  static std::shared_ptr<ListingDB> db = ListingDB::open(locationFolder());
  return db;
}

// ---------------------------------------------------------------- FTS5 peer

class Fts5Listings {
 public:
  // The names and addresses of every listing of the location, rowid = record number.
  explicit Fts5Listings(const ListingDB& db) {
    sqlite3_open(":memory:", &sqlite_);
    // prefix='1 2 3 4 5' has FTS5 keep extra indexes for token prefixes of one to five characters,
    // which serve prefix queries up to that length.
    exec("CREATE VIRTUAL TABLE listings USING fts5(names, addresses, prefix='1 2 3 4 5')");
    // One transaction around all inserts instead of one per row.
    exec("BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(sqlite_, "INSERT INTO listings(rowid, names, addresses) VALUES(?, ?, ?)", -1, &insert,
                       nullptr);
    RecordPacked record;
    // Record numbers whose raw record cannot be read are skipped, so rowids follow record numbers
    // with gaps.
    for (int64_t n = 0; n < db.getMaxRecords(); ++n) {
      if (!db.getActualRawRecord(n, record)) continue;
      const std::string names = db.getLastName(record) + " " + db.getFirstName(record) + " " +
                                db.getSpouseName(record) + " " + db.getCompanyName(record);
      const std::string addresses = db.getHouseNumber(record) + " " + db.getStreetName(record) + " " +
                                    db.getApartmentName(record) + " " + db.getBuildingName(record);
      sqlite3_bind_int64(insert, 1, n);
      // SQLITE_TRANSIENT makes SQLite copy the text, as names and addresses end with each loop
      // pass.
      sqlite3_bind_text(insert, 2, names.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, addresses.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      // Resetting lets the one prepared statement be reused for every row.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec("COMMIT");
    // Ordered by rowid, so rows come back in record-number order.
    sqlite3_prepare_v2(sqlite_, "SELECT rowid FROM listings WHERE listings MATCH ? ORDER BY rowid", -1, &query_,
                       nullptr);
  }
  ~Fts5Listings() {
    sqlite3_finalize(query_);
    sqlite3_close(sqlite_);
  }

  // Every word as a prefix, all words required: what the word search asks.
  static std::string matchExpression(const std::string& text) {
    std::string expression;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(' ', start);
      if (end == std::string::npos) end = text.size();
      // Each non-empty word becomes a quoted prefix term joined by AND, e.g. "jo sm" gives "jo"*
      // AND "sm"*; repeated spaces yield no empty terms, and empty text yields an empty
      // expression.
      if (end > start) expression += (expression.empty() ? "\"" : " AND \"") + text.substr(start, end - start) + "\"*";
      start = end + 1;
    }
    return expression;
  }

  size_t run(const std::string& expression, std::vector<int64_t>& rows) {
    rows.clear();
    // Rows are cleared first, so after a call they hold only this query's matches.
    sqlite3_bind_text(query_, 1, expression.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(query_) == SQLITE_ROW) rows.push_back(sqlite3_column_int64(query_, 0));
    // Resetting lets the next call rebind the same statement.
    sqlite3_reset(query_);
    return rows.size();
  }

  // Mean time of a query, in milliseconds.
  double meanMilliseconds(const std::string& text, int runs = 5) {
    std::vector<int64_t> rows;
    const std::string expression = matchExpression(text);
    // The first run is left out of the mean.
    run(expression, rows);  // warm
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) run(expression, rows);
    return millisecondsSince(start) / runs;
  }

 private:
  void exec(const char* sql) { sqlite3_exec(sqlite_, sql, nullptr, nullptr, nullptr); }

  sqlite3* sqlite_ = nullptr;
  sqlite3_stmt* query_ = nullptr;
};

Fts5Listings& fts5() {
  static Fts5Listings listings(*openedLocation());
  return listings;
}

// ---------------------------------------------------------------- word search

void BM_WordSearch(benchmark::State& state) {
  const std::string text = kQueries[state.range(0)];
  const bool smartReplace = state.range(1) != 0;
  const auto db = openedLocation();
  // The FTS5 mean is taken in this process just before the timed loop.
  const double fts5Milliseconds = fts5().meanMilliseconds(text);
  // Output buffer sized to the record count, reused across iterations.
  std::vector<int64_t> positions(static_cast<size_t>(db->getNumRecords()));
  int32_t found = 0;
  // Our time is wall time over the whole loop divided by iterations, so it includes building the
  // searcher each time.
  const auto start = Clock::now();
  for (auto _ : state) {
    DatabaseSearcher searcher(db);
    found = searcher.seekMatchingNamesAndAddresses(text, smartReplace, positions);
    benchmark::DoNotOptimize(positions.data());
  }
  const double ownMilliseconds = millisecondsSince(start) / static_cast<double>(state.iterations());
  std::vector<int64_t> rows;
  state.SetLabel("'" + text + "'" + (smartReplace ? " smart replace" : ""));
  state.counters["found"] = found;
  // FTS5's match count for the same text, beside found.
  state.counters["fts5_found"] = static_cast<double>(fts5().run(Fts5Listings::matchExpression(text), rows));
  state.counters["fts5_ms"] = fts5Milliseconds;
  // Above 1 means the word search beat the FTS5 query.
  state.counters["vs_fts5"] = fts5Milliseconds / ownMilliseconds;
}
// Seven queries, each with Smart Replace off and on: fourteen cases.
BENCHMARK(BM_WordSearch)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 6, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_Fts5PrefixQuery(benchmark::State& state) {
  const std::string text = kQueries[state.range(0)];
  const std::string expression = Fts5Listings::matchExpression(text);
  auto& listings = fts5();
  std::vector<int64_t> rows;
  // The same rows vector is refilled on each run.
  for (auto _ : state) benchmark::DoNotOptimize(listings.run(expression, rows));
  state.SetLabel(expression);
  state.counters["found"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_Fts5PrefixQuery)->DenseRange(0, 6, 1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- jump look-up

void BM_JumpLookupPhoneOrder(benchmark::State& state) {
  // A separate opened location with sort order 2, so the shared location's order is left as it
  // was.
  static std::shared_ptr<ListingDB> db = [] {
    std::shared_ptr<ListingDB> opened = ListingDB::open(locationFolder());
    opened->setSortOrder(2);
    return opened;
  }();
  const char* const prefixes[] = {"1", "14", "141", "1415", "14155", "141555", "1415555", "1 (415) 555-12"};
  const std::string text = prefixes[state.range(0)];
  int64_t position = -1;
  bool complete = false;
  for (auto _ : state) {
    DatabaseSearcher searcher(db);
    // position receives the looked-up position; the counter shows the value left by the last
    // iteration.
    benchmark::DoNotOptimize(searcher.lookupString(text, &position, &complete));
  }
  state.SetLabel("'" + text + "'");
  state.counters["position"] = static_cast<double>(position);
}
BENCHMARK(BM_JumpLookupPhoneOrder)->DenseRange(0, 7, 1)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- cancellation

// Signals when its search has begun.
class SignallingSearch : public AllFieldSearchOperation {
 public:
  using AllFieldSearchOperation::AllFieldSearchOperation;
  void main() override {
    // Set before the base search runs; the benchmark spins until it sees it, so the delay counts
    // from inside the search.
    started = true;
    AllFieldSearchOperation::main();
  }
  std::atomic<bool> started{false};
};

// From cancel() on the main thread to the queue being idle again, with the
// search ("s j", Smart Replace on, about 1.5 ms whole) cancelled the given
// number of microseconds into its run.
void BM_CancelToReturn(benchmark::State& state) {
  const auto db = openedLocation();
  const auto delay = std::chrono::microseconds(state.range(0));
  SerialOperationQueue queue("search");
  bool stillRunning = true;
  for (auto _ : state) {
    auto operation = std::make_shared<SignallingSearch>("s j", db, 's', true);
    queue.addOperation(operation);
    while (!operation->started) std::this_thread::yield();
    const auto started = Clock::now();
    // Busy-waiting rather than sleeping, to hold microsecond delays.
    while (Clock::now() - started < delay) {
    }
    // Only the time from cancel() to the idle queue is recorded.
    const auto start = Clock::now();
    operation->cancel();
    queue.waitUntilAllOperationsAreFinished();
    // With UseManualTime, this value in seconds is the iteration's time.
    state.SetIterationTime(millisecondsSince(start) / 1e3);
    // A nonzero result count in any iteration changes the label to say some runs ended before the
    // cancel.
    stillRunning = stillRunning && operation->resultCount() == 0;
    // Runs main-thread work queued by the operation before the next iteration.
    RunLoop::main().drain();
  }
  state.SetLabel(stillRunning ? "cancelled while running" : "some runs ended before the cancel");
}
// Delays of 0 to 1000 microseconds, each over exactly 100 iterations.
BENCHMARK(BM_CancelToReturn)->Arg(0)->Arg(250)->Arg(500)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);

// The whole search it cancels, for scale.
void BM_AllFieldSearchWhole(benchmark::State& state) {
  const auto db = openedLocation();
  for (auto _ : state) {
    AllFieldSearchOperation operation("s j", db, 's', true);
    // Runs on the benchmark thread, with no queue.
    operation.main();
    benchmark::DoNotOptimize(operation.resultCount());
  }
}
BENCHMARK(BM_AllFieldSearchWhole)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- global search

std::shared_ptr<ContactsDBController> globalRegistry() {
  static std::shared_ptr<ContactsDBController> registry = [] {
    // Paths from getFilePath depend on this root, so it is set before any location is looked up.
    FileLocations::setRoot(benchRoot() / "home");
    for (uint32_t seed : {1u, 2u, 3u}) {
      const std::string name = "global" + std::to_string(seed);
      const auto folder = ContactsDBController::getFilePath(name);
      // A location is built only when its 0100.dat is absent, so later runs reuse earlier builds.
      if (!std::filesystem::exists(folder / "0100.dat")) {
        test::LocationBuilder::generated(kGlobalListings, seed).name(name).build(folder);
      }
    }
    return std::make_shared<ContactsDBController>();
  }();
  return registry;
}

// Notes when the twentieth result arrives.
class FirstResults : public SearchOperationDelegate {
 public:
  void searchResultsUpdated() override {
    // Only the twentieth update sets the time point.
    if (++count == 20) twentieth = Clock::now();
  }
  size_t count = 0;
  Clock::time_point twentieth{};
};

void BM_GlobalSearch(benchmark::State& state) {
  const auto registry = globalRegistry();
  const std::string text = state.range(0) == 0 ? "smith j" : "415555";
  double firstTwenty = 0;
  size_t results = 0;
  for (auto _ : state) {
    auto delegate = std::make_shared<FirstResults>();
    // Searches every registered location, from index 0 to the last.
    SearchOperation search(text, 0, registry->getNumberDatabases() - 1, 1, registry);
    search.setDelegate(delegate);
    const auto start = Clock::now();
    search.main();
    // Summed over iterations, then averaged for the first20_ms counter.
    firstTwenty += std::chrono::duration<double, std::milli>(delegate->twentieth - start).count();
    results = search.resultCount();
  }
  state.SetLabel("'" + text + "' over " + std::to_string(registry->getNumberDatabases()) + " locations");
  state.counters["first20_ms"] = firstTwenty / static_cast<double>(state.iterations());
  state.counters["results"] = static_cast<double>(results);
}
// Case 0 searches "smith j", case 1 "415555".
BENCHMARK(BM_GlobalSearch)->DenseRange(0, 1, 1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kestrova::runBenchmarksQuietly(argc, argv); }
