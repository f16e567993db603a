// Web pages reduced to text, lines and links, and link addresses resolved
// against a page address: any bytes give a result without reading out of bounds.
#include "platform/ui/HtmlText.h"
#include "platform/ui/WebView.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto page = kestrova::HtmlText::parse(input);
  size_t total = page.title().size();
  for (const auto& line : page.lines()) total += line.size();
  for (const auto& link : page.links()) {
    total += kestrova::WebView::resolve(link.url, "https://own.example/a/b?q#f").size();
  }
  const size_t half = size / 2;
  total += kestrova::WebView::resolve(std::string(input.substr(0, half)), std::string(input.substr(half))).size();
  return total == static_cast<size_t>(-1) ? 1 : 0;
}
