// Keystrokes on the list screen over generated locations whose last names
// bunch as a town's do (500,000 and 50,000 listings), end to end: the
// keystroke handling on the main thread (dispatch, category matching, banner
// choice), the word search on the screen's queue with the mixing and
// re-ranking of its results, the hand-over on the main thread, and the
// table's reload with the visible rows drawn. Beside each, in the same run:
// the engine's word search alone for the same text, and the same query as an
// SQLite FTS5 prefix query with its results sorted as the list sorts them
// (the same exact-prefix rank, then the list's order).
//
// Counters of BM_Keystroke (per keystroke): "results" (rows shown),
// "main_ms" (main-thread work, its CPU time: handling plus hand-over and
// drawing; aim under 4), "whole_ms" (from the keystroke to the drawn
// results), "cpu_ms" (CPU time of the main thread and the search queue
// together, which the machine's load changes less than "whole_ms"),
// "main_faults" (page faults of the main thread; aim none once warm),
// "search_ms" (engine search alone), "fts5_ms", "vs_fts5" (FTS5 over the
// whole keystroke: aim at least 2). The phone keystroke compares with the
// engine's jump look-up and an FTS5 prefix query over the phone numbers.
//
// Also: the category matching of a word that matches one 5,000-listing
// category (which is unfolded at once), and mixing 5,000 category listings
// into 100,000 results.
//
// Figures vary with the machine's load: run with --benchmark_repetitions=5
// and read the medians.

#include "bench/QuietBenchmarkMain.h"
#include "bench/WhitePagesScreen.h"
#include "browse/CategoryMatchList.h"
#include "browse/ListViewController.h"
#include "browse/YellowPagesCategoryTree.h"
#include "engine/ContactsDBController.h"
#include "engine/DatabaseSearcher.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Window.h"
#include "testkit/LocationBuilder.h"
#include "testkit/RecordingAdClient.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kestrova;
using Clock = std::chrono::steady_clock;

// The keystroke locations: (database name, listings).
const std::pair<const char*, size_t> kLocations[] = {{"skewed500k", 500'000}, {"skewed50k", 50'000}};
constexpr size_t kCategoryListings = 200'000;  // about 5,000 listings per leaf category
const char* const kTexts[] = {"s", "sm", "smi", "smit", "smith", "smith j", "jo sm"};
constexpr const char* kPhonePrefix = "4155551";

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Page faults of the calling thread so far.
long threadPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

std::filesystem::path benchRoot() {
  static const std::filesystem::path root = std::filesystem::temp_directory_path() / "kestrova-bench-list";
  return root;
}

// The location of the search benchmark: generated listings with the spelling
// rules of a real location (Smart Replace on, which the re-ranking needs).
void buildLocation(const std::string& name, size_t listings, uint32_t seed) {
  const auto folder = ContactsDBController::getFilePath(name);
  if (std::filesystem::exists(folder / "0100.dat")) return;
  auto builder = test::LocationBuilder::generated(listings, seed);
  builder.smartReplaceRule("ph", "f").smartReplaceRule("th", "t").smartReplaceRule("ck", "k");
  builder.smartReplaceRule("y", "i").smartReplaceRule(" mc", " mac").smartReplaceRule("ie ", "y ");
  builder.name(name).build(folder);
}

// ---------------------------------------------------------------- the screen

bench::WhitePagesScreen& listScreen() {
  static bench::WhitePagesScreen list = [] {
    FileLocations::setRoot(benchRoot() / "home");
    UserDefaults::install(UserDefaults::inMemory());
    test::RecordingAdClient::install();
    for (const auto& [name, listings] : kLocations) buildLocation(name, listings, 42);
    // The category benchmark's location lives beside it.
    return bench::showWhitePages(kLocations[0].first);
  }();
  return list;
}

// The list screen over the location of kLocations[index], made current and
// taken up by the screen as at an appearance.
ListViewController& listScreenOver(size_t index) {
  auto& list = listScreen();
  const std::string name = kLocations[index].first;
  if (list.screen->db()->getDatabaseName() != name) {
    list.registry->openDatabaseName(name);
    list.screen->viewWillAppear(false);
    list.screen->viewDidAppear(false);
    RunLoop::main().drain();
  }
  return *list.screen;
}

// Whether the screen shows rows handed over after `previous` (a shared array
// a hand-over made: the same one on every ask, which the lookup's own array
// is not).
bool showsNewRows(ListViewController& screen, const ListViewController::Positions& previous) {
  const auto shown = screen.searchResults();
  return shown && shown == screen.searchResults() && shown != previous;
}

// CPU time of the calling thread, or of the whole process, in milliseconds.
double cpuMilliseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One keystroke: the handling, the search, the hand-over and the drawing.
struct KeystrokeTimes {
  double mainMs = 0;   // the main thread's CPU time
  double wholeMs = 0;  // from the keystroke to the drawn rows
  double cpuMs = 0;    // CPU time of both threads
  long mainFaults = 0;

  void add(const KeystrokeTimes& times) {
    mainMs += times.mainMs;
    wholeMs += times.wholeMs;
    cpuMs += times.cpuMs;
    mainFaults += times.mainFaults;
  }
  // The means per iteration as the benchmark's counters.
  void report(benchmark::State& state) const {
    const double runs = static_cast<double>(state.iterations());
    state.counters["main_ms"] = mainMs / runs;
    state.counters["whole_ms"] = wholeMs / runs;
    state.counters["cpu_ms"] = cpuMs / runs;
    state.counters["main_faults"] = static_cast<double>(mainFaults) / runs;
  }
};

// A text change made by `change` (a keystroke or a paste), until its rows are drawn.
KeystrokeTimes textChange(ListViewController& screen, const std::function<void()>& change) {
  const auto previousRows = screen.searchResults();
  const auto previousSearch = screen.allFieldSearchOperation();
  const long faultsBefore = threadPageFaults();
  const double mainCpuBefore = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
  const double cpuBefore = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
  const auto start = Clock::now();
  change();
  const auto search = screen.allFieldSearchOperation();
  if (search && search != previousSearch) {
    // Sleeps until the hand-over is posted, then runs it.
    RunLoop::main().runUntil([&] { return showsNewRows(screen, previousRows) || search->isCancelled(); }, 10);
  }
  RunLoop::main().drain();
  benchmark::DoNotOptimize(screen.listTableView()->visibleCells().size());
  return {cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - mainCpuBefore, millisecondsSince(start),
          cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore, threadPageFaults() - faultsBefore};
}

KeystrokeTimes keystroke(ListViewController& screen, const std::string& text) {
  return textChange(screen, [&] { screen.searchTextDidChange(text); });
}

// ---------------------------------------------------------------- FTS5 peer

// The listings' fields in an FTS5 table (rowid = record number, which is the
// location's name order). A query finds every word as a prefix, then sorts
// as the list does: by the same exact-prefix rank (texts of two characters or
// more), then in the list's order.
class Fts5Listings {
 public:
  explicit Fts5Listings(const ListingDB& db) {
    sqlite3_open(":memory:", &sqlite_);
    exec("CREATE VIRTUAL TABLE listings USING fts5(last, first, spouse, company, street, address, "
         "prefix='1 2 3 4 5')");
    exec("CREATE VIRTUAL TABLE phones USING fts5(phone, prefix='3 4 5 6 7')");
    exec("BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* phone = nullptr;
    sqlite3_prepare_v2(sqlite_, "INSERT INTO listings(rowid, last, first, spouse, company, street, address) "
                       "VALUES(?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    sqlite3_prepare_v2(sqlite_, "INSERT INTO phones(rowid, phone) VALUES(?, ?)", -1, &phone, nullptr);
    RecordPacked record;
    for (int64_t n = 0; n < db.getMaxRecords(); ++n) {
      if (!db.getActualRawRecord(n, record)) continue;
      const std::string fields[] = {db.getLastName(record), db.getFirstName(record), db.getSpouseName(record),
                                    db.getCompanyName(record), db.getStreetName(record),
                                    db.getHouseNumber(record) + " " + db.getApartmentName(record) + " " +
                                        db.getBuildingName(record)};
      sqlite3_bind_int64(insert, 1, n);
      for (int i = 0; i < 6; ++i) sqlite3_bind_text(insert, i + 2, fields[i].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
      // Without the country code, as a person types a number.
      const std::string digits = std::to_string(db.readPhoneNumber(record, 0)).substr(1);
      sqlite3_bind_int64(phone, 1, n);
      sqlite3_bind_text(phone, 2, digits.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(phone);
      sqlite3_reset(phone);
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(phone);
    exec("COMMIT");
  }
  ~Fts5Listings() { sqlite3_close(sqlite_); }

  static std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find(' ', start);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return out;
  }
  static std::string matchExpression(const std::vector<std::string>& words) {
    std::string expression;
    for (const auto& word : words) {
      if (!word.empty()) expression += (expression.empty() ? "\"" : " AND \"") + word + "\"*";
    }
    return expression;
  }
  // The list's rank as SQL: the first field (name order) that begins with a
  // word, the first word above the others.
  static std::string rankExpression(const std::vector<std::string>& words) {
    static const char* const fields[] = {"last", "first", "spouse", "company", "street"};
    std::string expression = "CASE";
    for (int j = 0; j < 5; ++j) {
      for (size_t k = 0; k < words.size(); ++k) {
        if (words[k].empty()) continue;
        const int rank = k == 0 ? 30 - 2 * j : 29 - 2 * j;
        expression += std::string(" WHEN ") + fields[j] + " LIKE ?" + std::to_string(k + 2) + " || '%' THEN " +
                      std::to_string(1 << rank);
      }
    }
    return expression + " ELSE 0 END";
  }

  // Mean time of a query with its sorting, in milliseconds, and its row count.
  std::pair<double, size_t> time(const std::string& text, bool phone, int runs = 5) {
    const auto typed = words(text);
    std::string sql;
    if (phone) {
      sql = "SELECT rowid FROM phones WHERE phones MATCH ?1 ORDER BY phone LIMIT 1";
    } else if (text.size() >= 2) {
      sql = "SELECT rowid FROM listings WHERE listings MATCH ?1 ORDER BY " + rankExpression(typed) + " DESC, rowid";
    } else {
      sql = "SELECT rowid FROM listings WHERE listings MATCH ?1 ORDER BY rowid";
    }
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(sqlite_, sql.c_str(), -1, &query, nullptr);
    const std::string expression = phone ? "\"" + text + "\"*" : matchExpression(typed);
    size_t rows = 0;
    const auto run = [&] {
      rows = 0;
      sqlite3_bind_text(query, 1, expression.c_str(), -1, SQLITE_TRANSIENT);
      for (size_t k = 0; !phone && k < typed.size(); ++k) {
        sqlite3_bind_text(query, static_cast<int>(k) + 2, typed[k].c_str(), -1, SQLITE_TRANSIENT);
      }
      while (sqlite3_step(query) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_int64(query, 0));
        ++rows;
      }
      sqlite3_reset(query);
    };
    run();  // warm
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) run();
    sqlite3_finalize(query);
    return {millisecondsSince(start) / runs, rows};
  }

 private:
  void exec(const char* sql) { sqlite3_exec(sqlite_, sql, nullptr, nullptr, nullptr); }

  sqlite3* sqlite_ = nullptr;
};

Fts5Listings& fts5(size_t index) {
  static std::unique_ptr<Fts5Listings> listings[std::size(kLocations)];
  if (!listings[index]) listings[index] = std::make_unique<Fts5Listings>(*listScreenOver(index).db());
  return *listings[index];
}

// ---------------------------------------------------------------- keystrokes

// Mean time of the engine's word search alone.
double engineSearchMilliseconds(const std::shared_ptr<ListingDB>& db, const std::string& text, bool smartReplace) {
  std::vector<int64_t> positions(static_cast<size_t>(db->getNumRecords()));
  constexpr int kRuns = 5;
  const auto start = Clock::now();
  for (int i = 0; i < kRuns; ++i) {
    DatabaseSearcher searcher(db);
    benchmark::DoNotOptimize(searcher.seekMatchingNamesAndAddresses(text, smartReplace, positions));
  }
  return millisecondsSince(start) / kRuns;
}

void selectSortOrder(ListViewController& screen, int tag) {
  auto& tabs = *screen.sortTabBar();
  for (size_t i = 0; i < tabs.items().size(); ++i) {
    if (tabs.items()[i].tag == tag) tabs.tapItem(i);
  }
  RunLoop::main().drain();
}

// Arguments: the location (index into kLocations), the text (index into kTexts).
void BM_Keystroke(benchmark::State& state) {
  const auto location = static_cast<size_t>(state.range(0));
  auto& screen = listScreenOver(location);
  selectSortOrder(screen, 0);
  const std::string text = kTexts[state.range(1)];
  const auto [fts5Ms, fts5Rows] = fts5(location).time(text, false);
  const double searchMs = engineSearchMilliseconds(screen.db(), text, screen.options().smartReplaceOption);
  KeystrokeTimes total;
  for (auto _ : state) {
    state.PauseTiming();
    screen.searchTextDidChange("");  // from an empty bar, as the first keystroke of a word
    RunLoop::main().drain();
    state.ResumeTiming();
    total.add(keystroke(screen, text));
  }
  state.SetLabel("'" + text + "' " + kLocations[location].first);
  state.counters["results"] = static_cast<double>(screen.treoShowingCount());
  state.counters["fts5_rows"] = static_cast<double>(fts5Rows);
  total.report(state);
  state.counters["search_ms"] = searchMs;
  state.counters["fts5_ms"] = fts5Ms;
  state.counters["vs_fts5"] = fts5Ms / (total.wholeMs / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Keystroke)->ArgsProduct({{0, 1}, benchmark::CreateDenseRange(0, 6, 1)})->Unit(benchmark::kMillisecond);

// The same keystrokes with the memory freed since handed back to the system
// first (as after other work, when the allocator has trimmed its heap), so
// that anything the keystroke allocates and fills starts on fresh pages.
void BM_KeystrokeOnFreshMemory(benchmark::State& state) {
  auto& screen = listScreenOver(0);
  selectSortOrder(screen, 0);
  const std::string text = kTexts[state.range(0)];
  KeystrokeTimes total;
  for (auto _ : state) {
    state.PauseTiming();
    screen.searchTextDidChange("");
    RunLoop::main().drain();
    malloc_trim(0);
    state.ResumeTiming();
    total.add(keystroke(screen, text));
  }
  state.SetLabel("'" + text + "' " + kLocations[0].first);
  state.counters["results"] = static_cast<double>(screen.treoShowingCount());
  total.report(state);
}
BENCHMARK(BM_KeystrokeOnFreshMemory)->Arg(0)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);

// A paste of 10,000 characters into the search bar of the 500,000-listing
// location, as one text change. Argument: the sort order's tab (0 names,
// 2 phone numbers, 3 streets, 4 companies). Names and streets get words that
// match (a search stops at the first word that matches nothing, so words
// that match are its longest work), the phone tab digits.
void BM_Paste(benchmark::State& state) {
  constexpr size_t kPasteLength = 10'000;
  auto& screen = listScreenOver(0);
  const int tag = static_cast<int>(state.range(0));
  selectSortOrder(screen, tag);
  const std::string piece = tag == 2 ? "4155551234 " : tag == 3 ? "main st 12 " : "smith jo ";
  std::string text;
  while (text.size() < kPasteLength) text += piece;
  text.resize(kPasteLength);
  auto& bar = *screen.listSearchBar();
  KeystrokeTimes total;
  for (auto _ : state) {
    state.PauseTiming();
    bar.clearText();
    RunLoop::main().drain();
    state.ResumeTiming();
    total.add(textChange(screen, [&] { bar.insertText(text); }));
  }
  state.SetLabel("tab " + std::to_string(tag) + ", " + std::to_string(text.size()) + " characters");
  state.counters["bar_chars"] = static_cast<double>(bar.text().size());
  state.counters["results"] = static_cast<double>(screen.treoShowingCount());
  total.report(state);
}
BENCHMARK(BM_Paste)->Arg(0)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_PhoneKeystroke(benchmark::State& state) {
  auto& screen = listScreenOver(0);
  selectSortOrder(screen, 2);
  const std::string text = kPhonePrefix;
  const auto [fts5Ms, fts5Rows] = fts5(0).time(text, true);
  double lookupMs = 0;
  {
    DatabaseSearcher searcher(screen.db());
    int64_t position = -1;
    bool complete = false;
    const auto start = Clock::now();
    for (int i = 0; i < 20; ++i) searcher.lookupString("1" + text, &position, &complete);
    lookupMs = millisecondsSince(start) / 20;
  }
  double wholeMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    screen.listSearchBar()->setText("");
    screen.viewWillAppear(false);  // forgets the last formatted text, as each appearance does
    RunLoop::main().drain();
    state.ResumeTiming();
    wholeMs += keystroke(screen, text).wholeMs;
  }
  const double runs = static_cast<double>(state.iterations());
  state.SetLabel("phone '" + text + "'");
  state.counters["main_ms"] = wholeMs / runs;
  state.counters["lookup_ms"] = lookupMs;
  state.counters["fts5_ms"] = fts5Ms;
  state.counters["fts5_rows"] = static_cast<double>(fts5Rows);
  state.counters["vs_fts5"] = fts5Ms / (wholeMs / runs);
}
BENCHMARK(BM_PhoneKeystroke)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- category matches

void BM_CategoryMatchingOneCategory(benchmark::State& state) {
  static std::shared_ptr<ListingDB> db = [] {
    listScreen();
    buildLocation("skewed200k", kCategoryListings, 3);
    return std::shared_ptr<ListingDB>(ListingDB::open(ContactsDBController::getFilePath("skewed200k")));
  }();
  // "plumb" (one word: the Plumbers category) and "plumb acme" (every
  // listing of the category is read and tested). Generated locations have
  // the categories of their kinds of business only.
  const std::string text = state.range(0) == 0 ? "plumb" : "plumb acme";
  YellowPagesCategoryTree tree(db->getYellowPagesCategoryReader());
  CategoryMatchList matches;
  for (auto _ : state) matches.match(*db, tree, text);
  state.SetLabel("'" + text + "'");
  // The rows but the list's heading.
  state.counters["category_rows"] = static_cast<double>(matches.rows().empty() ? 0 : matches.rows().size() - 1);
  state.counters["joining"] = static_cast<double>(matches.uniqueMatchingListingPositions().size());
}
BENCHMARK(BM_CategoryMatchingOneCategory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MixingIntoResults(benchmark::State& state) {
  std::mt19937 random(1);
  std::vector<int64_t> results(500'000);
  std::iota(results.begin(), results.end(), 0);
  std::shuffle(results.begin(), results.end(), random);
  std::vector<int64_t> joining(results.begin(), results.begin() + 5'000);
  results.erase(results.begin() + 2'500, results.begin() + 402'500);  // half of the joining ones also found
  results.resize(100'000);
  std::sort(results.begin(), results.end());
  size_t mixed = 0;
  for (auto _ : state) mixed = CategoryMatchList::sortedUnion(joining, results).size();
  state.counters["mixed"] = static_cast<double>(mixed);
}
BENCHMARK(BM_MixingIntoResults)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return kestrova::runBenchmarksQuietly(argc, argv); }
