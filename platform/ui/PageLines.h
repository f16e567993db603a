#pragma once

#include "platform/ui/HtmlText.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {

// A web page's lines as the text presentation draws them, made once per
// load: the page's lines with each link in brackets where its text stands,
// then a line of its own for each other link (its text, or its address when
// it has none), and where each line starts at a width, so that a frame finds
// the lines in sight without walking the others. Made on any thread (a
// large page's on the parse queue), then used on the main thread only.
class PageLines {
 public:
  // A link drawn on a line: its index in the page's links, and where its
  // "[" stands in the line as drawn.
  struct Placed {
    size_t link;
    size_t at;
  };

  explicit PageLines(std::shared_ptr<const HtmlText> page);

  const HtmlText& page() const { return *page_; }
  size_t size() const { return page_->lines().size() + alone_.size(); }
  // Line n as drawn, and the links drawn on it, left to right, read no
  // further than a little past the first `most` bytes (a line of megabytes
  // costs what is shown of it).
  std::string text(size_t n, size_t most = std::string::npos) const;
  std::vector<Placed> links(size_t n, size_t most = std::string::npos) const;
  // The lines [first, end) that reach into [top, bottom) when the page is
  // laid out `width` points wide (0 or less: its lines unwrapped).
  std::pair<size_t, size_t> linesIn(float top, float bottom, float width) const;
  // Where line n starts and ends at that width.
  std::pair<float, float> extent(size_t n, float width) const {
    const std::vector<float>& starts = tops(width);
    return {starts[n], starts[n + 1]};
  }
  // The height of every line, and of the page's own lines alone (the links
  // on lines of their own left out), at that width.
  float height(float width) const { return tops(width).back(); }
  float pageHeight(float width) const { return tops(width)[page_->lines().size()]; }
  // The width of the widest of the page's own lines, unwrapped.
  float widestLine() const;

 private:
  struct Layout {
    float width = -1;
    std::vector<float> tops;  // where each line starts, then where the last ends
  };
  // The links placed on line n: [first, end) of placed_.
  std::pair<size_t, size_t> placedOn(size_t n) const;
  const std::vector<float>& tops(float width) const;

  std::shared_ptr<const HtmlText> page_;
  std::vector<size_t> placed_;  // links drawn where their text stands, in page order
  std::vector<size_t> alone_;   // links drawn on lines of their own
  // Laid out at the last two widths asked for (a page is measured at its
  // view's width and at its natural one).
  mutable std::array<Layout, 2> layouts_;
  mutable size_t newest_ = 0;
  mutable float widest_ = -1;
};

}  // namespace kestrova
