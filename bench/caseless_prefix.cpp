// Caseless prefix comparison over a 500,000-entry sorted word list, beside a
// plain memcmp prefix scan of the same list.

#include "engine/StringManager.h"
#include "testkit/FlatNumberFileWriter.h"
#include "testkit/LocationFileWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kestrova;

// Both scans walk every word once for each of the five prefixes.
constexpr size_t kWords = 500'000;

// storage owns the text, words point into it, and prefixes are the strings tried against every
// word.
struct WordList {
  std::string storage;             // zero-terminated words, one after another
  std::vector<const char*> words;  // sorted by caseless value
  std::vector<std::string> prefixes;
};

// Upper case compares as lower case, as a location's caseless table has it.
const StringManager& manager() {
  // The table sends each of 'A' through 'Z' 32 places up, so 'A' (65) folds to 'a' (97), and
  // leaves every other byte as it is.
  static const std::shared_ptr<StringManager> folding = [] {
    std::vector<uint8_t> table(256);
    for (int c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    const auto folder = std::filesystem::temp_directory_path() / "kestrova-bench-caseless";
    test::LocationFileWriter().write(folder / "0600.dat", test::FlatNumberFileWriter::caselessTable(table));
    return StringManager::create((folder / "0400.dat").string(), (folder / "0600.dat").string());
  }();
  return *folding;
}

const WordList& wordList() {
  static const WordList list = [] {
    std::mt19937 random(42);
    std::vector<std::string> words(kWords);
    for (auto& word : words) {
      // Gives a length from 3 to 12 letters.
      const size_t length = 3 + random() % 10;
      for (size_t i = 0; i < length; ++i) word.push_back(static_cast<char>('a' + random() % 26));
      // Only the first letter is upper case, so "ab", "zzz" and "hello" match only caselessly,
      // while "Mno" and "Q" can match in both scans.
      word[0] = static_cast<char>(word[0] - 32);
    }
    // With an upper-case first letter and lower-case letters after it, plain byte order here
    // equals caseless order.
    std::sort(words.begin(), words.end());
    WordList made;
    std::vector<size_t> offsets;
    for (const auto& word : words) {
      offsets.push_back(made.storage.size());
      made.storage += word;
      made.storage.push_back('\0');
    }
    made.storage.append(16, '\0');  // the memcmp baseline may read a few bytes past the last word
    // Pointers are taken only after the last append, since an append can move the string's buffer.
    for (size_t offset : offsets) made.words.push_back(made.storage.data() + offset);
    made.prefixes = {"ab", "Mno", "zzz", "Q", "hello"};
    return made;
  }();
  return list;
}

void BM_CaselessPrefixScan(benchmark::State& state) {
  const WordList& list = wordList();
  const StringManager& strings = manager();
  size_t matches = 0;
  for (auto _ : state) {
    for (const auto& prefix : list.prefixes) {
      const int length = static_cast<int>(prefix.size());
      // A word counts as a match when the compare returns zero over the prefix's length.
      for (const char* word : list.words) matches += strings.strNCaselessCompare(prefix.c_str(), word, length) == 0;
    }
  }
  benchmark::DoNotOptimize(matches);
  // Each iteration makes 500,000 × 5 = 2,500,000 comparisons.
  state.SetItemsProcessed(state.iterations() * list.words.size() * list.prefixes.size());
}
BENCHMARK(BM_CaselessPrefixScan)->Unit(benchmark::kMillisecond);

void BM_MemcmpPrefixScan(benchmark::State& state) {
  const WordList& list = wordList();
  size_t matches = 0;
  for (auto _ : state) {
    for (const auto& prefix : list.prefixes) {
      for (const char* word : list.words) matches += std::memcmp(prefix.c_str(), word, prefix.size()) == 0;
    }
  }
  benchmark::DoNotOptimize(matches);
  state.SetItemsProcessed(state.iterations() * list.words.size() * list.prefixes.size());
}
BENCHMARK(BM_MemcmpPrefixScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
