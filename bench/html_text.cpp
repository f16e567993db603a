// Reading a web page the largest the page loader takes (4 MiB) into text,
// lines and links: an ordinary page, and pages built to be slow to read
// (every tag a script, a quote left open, '>' inside every quoted value,
// text of nothing but character references, known and not).

#include "platform/ui/HtmlText.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace {

using namespace kestrova;

constexpr size_t kPageBytes = size_t{4} << 20;

std::string repeated(const std::string& piece, const std::string& head = {}) {
  std::string page = head;
  while (page.size() + piece.size() <= kPageBytes) page += piece;
  return page;
}

void readPage(benchmark::State& state, const std::string& page) {
  for (auto _ : state) {
    const HtmlText text = HtmlText::parse(page);
    benchmark::DoNotOptimize(text.lines().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_OrdinaryPage(benchmark::State& state) {
  static const std::string page = repeated("<p>Opening hours <a href=\"/hours?day=mon\">Monday</a> 9-5</p>\n");
  readPage(state, page);
}
BENCHMARK(BM_OrdinaryPage)->Unit(benchmark::kMillisecond);

void BM_EveryTagAScript(benchmark::State& state) {
  static const std::string page = repeated("<script></script>");
  readPage(state, page);
}
BENCHMARK(BM_EveryTagAScript)->Unit(benchmark::kMillisecond);

void BM_AQuoteLeftOpen(benchmark::State& state) {
  static const std::string page = repeated("<a href=x>y</a>", "<p title=\"");
  readPage(state, page);
}
BENCHMARK(BM_AQuoteLeftOpen)->Unit(benchmark::kMillisecond);

void BM_AngleInEveryQuotedValue(benchmark::State& state) {
  static const std::string page = repeated("<b title='1>2'>z</b>");
  readPage(state, page);
}
BENCHMARK(BM_AngleInEveryQuotedValue)->Unit(benchmark::kMillisecond);

void BM_EveryCharacterAReference(benchmark::State& state) {
  static const std::string page = repeated("&#x2019;&eacute;&#99999999999;&nosuchname;&#233");
  readPage(state, page);
}
BENCHMARK(BM_EveryCharacterAReference)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
