/*
 * Turns a parsed page into drawn lines: the page's own lines with links in brackets, then one line
 * for each link that could not be placed. Line tops are measured lazily per width and kept for the
 * last two widths asked for. The constructor sorts links into placed_ and alone_, and text(),
 * links(), tops() and linesIn() all index lines by that split.
 */
#include "platform/ui/PageLines.h"

#include "platform/ui/Font.h"
#include "platform/ui/TextMeasurer.h"

#include <algorithm>
#include <string_view>

namespace kestrova {
namespace {

const Font& pageFont() {
  static const Font font = Font::system(16);
  return font;
}

// What a link on a line of its own shows: its text, else its address.
const std::string& aloneText(const HtmlText::Link& link) { return link.text.empty() ? link.url : link.text; }

}  // namespace

PageLines::PageLines(std::shared_ptr<const HtmlText> page) : page_(std::move(page)) {
  const auto& links = page_->links();
  // Tracks only the last link that was placed, so overlap is tested against it alone.
  size_t lastPlaced = HtmlText::kNowhere;
  for (size_t i = 0; i < links.size(); ++i) {
    const HtmlText::Link& link = links[i];
    // A link inside another one's text cannot have brackets of its own there.
    const bool overlaps = lastPlaced != HtmlText::kNowhere && links[lastPlaced].line == link.line &&
                          link.at < links[lastPlaced].at + links[lastPlaced].text.size();
    if (link.line != HtmlText::kNowhere && !overlaps) {
      placed_.push_back(i);
      lastPlaced = i;
    } else if (!aloneText(link).empty()) {
      alone_.push_back(i);  // a picture that links nowhere shows nothing
    }
  }
}

std::pair<size_t, size_t> PageLines::placedOn(size_t n) const {
  const auto& links = page_->links();
  // Binary searches over placed_, which is in page order and therefore sorted by line, give the
  // run of links on line n.
  const auto first = std::lower_bound(placed_.begin(), placed_.end(), n,
                                      [&links](size_t link, size_t line) { return links[link].line < line; });
  const auto end = std::upper_bound(first, placed_.end(), n,
                                    [&links](size_t line, size_t link) { return line < links[link].line; });
  return {static_cast<size_t>(first - placed_.begin()), static_cast<size_t>(end - placed_.begin())};
}

std::string PageLines::text(size_t n, size_t most) const {
  // One byte past `most` tells the caller that the line goes on.
  const size_t budget = most == std::string::npos ? most : most + 1;
  std::string drawn;
  // Appends no more than what is left of the budget; once it is full, later pieces add nothing.
  const auto put = [&drawn, budget](std::string_view piece) { drawn.append(piece.substr(0, budget - drawn.size())); };
  const auto& lines = page_->lines();
  // Indices past the page's lines are the link-only lines, in the order of alone_.
  if (n >= lines.size()) {
    put("[");
    put(aloneText(page_->links()[alone_[n - lines.size()]]));
    put("]");
    return drawn;
  }
  const std::string_view line = lines[n];
  const auto [first, end] = placedOn(n);
  size_t from = 0;
  for (size_t p = first; p < end && drawn.size() < budget; ++p) {
    const HtmlText::Link& link = page_->links()[placed_[p]];
    // Line "see home now" with a link at 4 whose text is "home" draws as "see [home] now".
    put(line.substr(from, link.at - from));
    put("[");
    put(link.text);
    put("]");
    from = link.at + link.text.size();
  }
  put(line.substr(from));
  return drawn;
}

std::vector<PageLines::Placed> PageLines::links(size_t n, size_t most) const {
  const auto& lines = page_->lines();
  if (n >= lines.size()) return {{alone_[n - lines.size()], 0}};
  const auto [first, end] = placedOn(n);
  std::vector<Placed> out;
  for (size_t p = first; p < end; ++p) {
    // Each link before this one on the line added its two brackets.
    const size_t at = page_->links()[placed_[p]].at + 2 * (p - first);
    // Links are in order, so once one starts past `most` every later one does too.
    if (at > most) break;
    out.push_back({placed_[p], at});
  }
  return out;
}

const std::vector<float>& PageLines::tops(float width) const {
  width = std::max(width, 0.0f);
  for (const Layout& layout : layouts_) {
    if (layout.width == width) return layout.tops;
  }
  // Neither cached width matches: the older of the two slots is overwritten.
  newest_ = (newest_ + 1) % layouts_.size();
  Layout& layout = layouts_[newest_];
  layout.width = width;
  // tops[0] is 0, and tops[k + 1] is where line k ends, so there are size() + 1 entries.
  layout.tops.assign(1, 0.0f);
  layout.tops.reserve(size() + 1);
  float top = 0;
  for (const auto& line : page_->lines()) {
    top += TextMeasurer::size(line, pageFont(), width).height;
    layout.tops.push_back(top);
  }
  for (const size_t link : alone_) {
    // Measured with the brackets, just as text() draws these lines.
    top += TextMeasurer::size("[" + aloneText(page_->links()[link]) + "]", pageFont(), width).height;
    layout.tops.push_back(top);
  }
  return layout.tops;
}

std::pair<size_t, size_t> PageLines::linesIn(float top, float bottom, float width) const {
  const std::vector<float>& starts = tops(width);
  // Lines that end at or above `top` are passed; those that start at or below `bottom` are not reached.
  const size_t first = static_cast<size_t>(std::upper_bound(starts.begin() + 1, starts.end(), top) - (starts.begin() + 1));
  // With tops {0, 20, 40, 60}, top 25 and bottom 45: first is 1 (the first end above 25 is 40) and
  // end is 3 (no start is 45 or more), so the lines are [1, 3).
  const size_t end = static_cast<size_t>(std::lower_bound(starts.begin(), starts.end() - 1, bottom) - starts.begin());
  // Clamping first to end keeps the range valid when top is below bottom.
  return {std::min(first, end), end};
}

float PageLines::widestLine() const {
  // -1 marks the width as not yet measured. It is measured once, only over the page's own lines.
  if (widest_ < 0) {
    widest_ = 0;
    for (const auto& line : page_->lines()) {
      widest_ = std::max(widest_, TextMeasurer::size(line, pageFont(), 0, 1).width);
    }
  }
  return widest_;
}

}  // namespace kestrova
