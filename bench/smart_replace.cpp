// Smart Replace: rewriting search words through a rule table, with the
// compact-child trie of SmartReplace beside a trie whose nodes carry a full
// 256-entry child table (one array read per byte), on the same rules and words.

#include "engine/SmartReplace.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using kestrova::SmartReplace;

using Rules = std::vector<std::pair<std::string, std::string>>;

// Draws a length in [minLength, maxLength], then fills each byte with a letter from 'a' to 'z'. A
// caller's fixed seed makes the result the same on every run.
std::string randomLetters(std::mt19937& random, int minLength, int maxLength) {
  std::uniform_int_distribution<int> length(minLength, maxLength), letter('a', 'z');
  std::string text(length(random), ' ');
  for (char& c : text) c = static_cast<char>(letter(random));
  return text;
}

// Rules of one to four letters, a fifth bound to a word's start and a fifth
// to its end, as spelling-variant tables have them.
Rules makeRules(size_t count) {
  // The fixed seed gives both tries, in every benchmark, the same rule list.
  std::mt19937 random(7);
  Rules rules;
  for (size_t i = 0; i < count; ++i) {
    std::string search = randomLetters(random, 1, 4);
    // A leading space can match only the virtual space that rewrite reads before a word's first
    // byte. A trailing space matches the one it reads after the last byte.
    if (i % 5 == 1) search = " " + search;
    if (i % 5 == 2) search += " ";
    // The replacement may be empty, which deletes the match. A repeated search string overwrites
    // the earlier replacement in WideTrie::add.
    rules.emplace_back(std::move(search), randomLetters(random, 0, 3));
  }
  return rules;
}

std::vector<std::string> makeWords(size_t count) {
  std::mt19937 random(11);
  std::vector<std::string> words;
  for (size_t i = 0; i < count; ++i) words.push_back(randomLetters(random, 3, 12));
  return words;
}

// The peer: every node a 256-entry table of child positions.
class WideTrie {
 public:
  // Node 0 is the root, and add starts every walk from it.
  WideTrie() { nodes_.emplace_back(); }

  void add(const std::string& search, const std::string& replace) {
    int32_t node = 0;
    for (char c : search) {
      // The byte is cast to uint8_t so that bytes above 127 index 128 to 255 and never a negative
      // slot.
      int32_t child = nodes_[node].children[static_cast<uint8_t>(c)];
      if (child < 0) {
        // The new node's index is the vector's size before it is appended. The slot is written
        // through nodes_[node] again, not through a held reference.
        child = static_cast<int32_t>(nodes_.size());
        nodes_[node].children[static_cast<uint8_t>(c)] = child;
        nodes_.emplace_back();
      }
      node = child;
    }
    nodes_[node].replacement = replace;
  }

  // Reads the text as if a space stood at position -1 and at position end. From each start it
  // walks the trie as far as it can and keeps the last node that has a replacement, so the longest
  // match wins. Example: with the rule " ab" giving "x" and the word "abc", the walk from -1
  // matches at p=1 and appends "x". It then resumes at 2 and copies 'c', giving "xc".
  const char* rewrite(const char* text, char* buffer, size_t bufferSize) const {
    const std::string_view t(text);
    const ptrdiff_t end = static_cast<ptrdiff_t>(t.size());
    auto byteAt = [&](ptrdiff_t p) { return p < 0 || p >= end ? uint8_t{' '} : static_cast<uint8_t>(t[p]); };
    size_t length = 0;
    auto append = [&](std::string_view piece) {
      for (char c : piece) {
        // Keeps one byte for the terminator, so output past bufferSize - 1 bytes is dropped.
        if (length + 1 >= bufferSize) return;
        buffer[length++] = c;
      }
    };
    for (ptrdiff_t i = -1; i < end;) {
      const std::string* replacement = nullptr;
      ptrdiff_t last = i;
      int32_t node = 0;
      for (ptrdiff_t p = i; p <= end; ++p) {
        node = nodes_[node].children[byteAt(p)];
        if (node < 0) break;
        if (nodes_[node].replacement) replacement = &*nodes_[node].replacement, last = p;
      }
      if (replacement) {
        append(*replacement);
        i = last + 1;
      } else {
        // Position -1 stands for the virtual space and is never copied.
        if (i >= 0) append(t.substr(i, 1));
        ++i;
      }
    }
    buffer[length] = '\0';
    return buffer;
  }

  size_t nodeCount() const { return nodes_.size(); }
  // The per-node size behind the trie_bytes counter. It leaves out the heap storage of replacement
  // strings and the vector's spare capacity.
  static constexpr size_t kNodeBytes = 256 * sizeof(int32_t) + sizeof(std::optional<std::string>);

 private:
  struct Node {
    Node() { children.fill(-1); }
    std::array<int32_t, 256> children;
    std::optional<std::string> replacement;
  };
  std::vector<Node> nodes_;
};

void BM_RewriteCompactTrie(benchmark::State& state) {
  SmartReplace smartReplace;
  for (const auto& [search, replace] : makeRules(state.range(0))) smartReplace.addNodes(search, replace);
  const auto words = makeWords(10'000);
  char buffer[32];
  for (auto _ : state) {
    for (const std::string& word : words) {
      benchmark::DoNotOptimize(smartReplace.getReplacementString(word.c_str(), buffer, sizeof buffer));
    }
  }
  // One item is one word rewritten.
  state.SetItemsProcessed(state.iterations() * words.size());
}
BENCHMARK(BM_RewriteCompactTrie)->Arg(100)->Arg(1000);

void BM_RewriteWideTrie(benchmark::State& state) {
  WideTrie trie;
  SmartReplace smartReplace;
  for (const auto& [search, replace] : makeRules(state.range(0))) {
    trie.add(search, replace);
    smartReplace.addNodes(search, replace);
  }
  const auto words = makeWords(10'000);
  char buffer[32];
  char expected[32];
  // The figures compare like with like only when both give the same output.
  for (const std::string& word : words) {
    // Both tries rewrite into 32-byte buffers, so they truncate alike. Any word on which they
    // differ stops the run before timing.
    if (std::string_view(trie.rewrite(word.c_str(), buffer, sizeof buffer)) !=
        smartReplace.getReplacementString(word.c_str(), expected, sizeof expected)) {
      state.SkipWithError("the tries disagree");
      return;
    }
  }
  for (auto _ : state) {
    for (const std::string& word : words) benchmark::DoNotOptimize(trie.rewrite(word.c_str(), buffer, sizeof buffer));
  }
  state.SetItemsProcessed(state.iterations() * words.size());
  state.counters["trie_bytes"] = static_cast<double>(trie.nodeCount() * WideTrie::kNodeBytes);
}
BENCHMARK(BM_RewriteWideTrie)->Arg(100)->Arg(1000);

void BM_BuildCompactTrie(benchmark::State& state) {
  const Rules rules = makeRules(state.range(0));
  for (auto _ : state) {
    SmartReplace smartReplace;
    for (const auto& [search, replace] : rules) smartReplace.addNodes(search, replace);
    // Each iteration builds a fresh trie and destroys it, so its teardown is timed as well.
    benchmark::DoNotOptimize(&smartReplace);
  }
}
BENCHMARK(BM_BuildCompactTrie)->Arg(1000);

void BM_BuildWideTrie(benchmark::State& state) {
  const Rules rules = makeRules(state.range(0));
  for (auto _ : state) {
    WideTrie trie;
    for (const auto& [search, replace] : rules) trie.add(search, replace);
    benchmark::DoNotOptimize(&trie);
  }
}
BENCHMARK(BM_BuildWideTrie)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
