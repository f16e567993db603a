#include "platform/ui/HtmlText.h"

#include "platform/foundation/AsciiText.h"
#include "platform/ui/HtmlEntities.h"

#include <algorithm>
#include <cctype>

namespace kestrova {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The tag's name in lower case, without '/'.
std::string tagName(std::string_view tag) {
  size_t i = tag.find_first_not_of("/ ");
  if (i == std::string_view::npos) return {};
  size_t end = i;
  while (end < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[end])) || tag[end] == '-')) ++end;
  return lower(tag.substr(i, end - i));
}

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The value of the attribute `name` (lower case), read attribute by
// attribute so that text inside another attribute's quoted value is never
// taken for an attribute; an unquoted value runs to the next space.
std::string attribute(std::string_view tag, std::string_view name) {
  size_t i = tag.find_first_not_of("/ ");
  while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '/') ++i;  // the tag's name
  while (i < tag.size()) {
    while (i < tag.size() && (isSpace(tag[i]) || tag[i] == '/')) ++i;
    const size_t nameStart = i;
    while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '=' && tag[i] != '/') ++i;
    const std::string found = lower(tag.substr(nameStart, i - nameStart));
    while (i < tag.size() && isSpace(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && isSpace(tag[i])) ++i;
    std::string_view value;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      const size_t close = tag.find(tag[i], i + 1);
      value = tag.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
      i = close == std::string_view::npos ? tag.size() : close + 1;
    } else {
      const size_t valueStart = i;
      while (i < tag.size() && !isSpace(tag[i])) ++i;
      value = tag.substr(valueStart, i - valueStart);
    }
    if (found == name) return HtmlEntities::decode(value);
  }
  return {};
}

// Where the tag opened at `open` ends: its '>', skipping '>' inside quoted
// attribute values (a quote opens one only where a value begins, after '=').
// A quote left open to the end of the page does not swallow the page: the
// tag then ends at its first '>'. npos when the page ends inside the tag.
size_t tagEnd(std::string_view html, size_t open) {
  bool valueStarts = false;
  for (size_t i = open + 1; i < html.size(); ++i) {
    const char c = html[i];
    if (c == '>') return i;
    if (valueStarts && (c == '"' || c == '\'')) {
      const size_t close = html.find(c, i + 1);
      if (close == std::string_view::npos) return html.find('>', open + 1);
      i = close;
      valueStarts = false;
      continue;
    }
    if (c == '=') {
      valueStarts = true;
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      valueStarts = false;
    }
  }
  return std::string_view::npos;
}

// Where "</name" begins, in any case, at or after `from`; npos when nowhere.
// Searched in place: a copy of the rest of the page per element would make a
// page of many scripts take quadratic time.
size_t closingTag(std::string_view html, size_t from, std::string_view name) {
  for (size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
    if (equalsIgnoringAsciiCase(html.substr(at + 2, name.size()), name)) return at;
  }
  return std::string_view::npos;
}

bool isBlock(const std::string& name) {
  static const char* const blocks[] = {"br", "p", "div", "li", "tr", "h1", "h2", "h3", "h4", "h5", "h6",
                                       "ul", "ol", "table", "section", "article", "header", "footer", "hr", "form"};
  return std::any_of(std::begin(blocks), std::end(blocks), [&](const char* b) { return name == b; });
}

}  // namespace

HtmlText HtmlText::parse(std::string_view html) {
  HtmlText page;
  size_t i = 0;
  while (i < html.size()) {
    if (html.substr(i, 4) == "<!--") {
      const size_t end = html.find("-->", i + 4);
      i = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    if (html[i] == '<') {
      const size_t end = tagEnd(html, i);
      if (end == std::string_view::npos) break;
      const std::string_view tag = html.substr(i + 1, end - i - 1);
      const std::string name = tagName(tag);
      i = end + 1;
      if ((name == "script" || name == "style") && tag.front() != '/') {
        const size_t close = closingTag(html, i, name);
        i = close == std::string_view::npos ? html.size() : close;
        continue;
      }
      page.handleTag(tag);
      continue;
    }
    const size_t next = html.find('<', i);
    const size_t end = next == std::string_view::npos ? html.size() : next;
    page.appendText(HtmlEntities::decode(html.substr(i, end - i)));
    i = end;
  }
  page.breakLine();
  page.checkLinkPlaces();
  return page;
}

void HtmlText::appendText(std::string_view text) {
  std::string collapsed;
  // A run of white space is one space, also one between two tags (two
  // links a space apart), but none at a line's start or after another.
  const auto spaceGoes = [&collapsed, this] {
    const std::string& before = collapsed.empty() ? current_ : collapsed;
    return !before.empty() && before.back() != ' ';
  };
  bool space = false;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = true;
      continue;
    }
    if (space && spaceGoes()) collapsed += ' ';
    space = false;
    collapsed += c;
  }
  if (space && spaceGoes()) collapsed += ' ';
  if (inTitle_) {
    title_ += collapsed;
    return;
  }
  if (inLink_ && !links_.empty()) links_.back().text += collapsed;
  current_ += collapsed;
}

void HtmlText::breakLine() {
  while (!current_.empty() && current_.back() == ' ') current_.pop_back();
  if (!current_.empty()) lines_.push_back(current_);
  current_.clear();
}

void HtmlText::handleTag(std::string_view tag) {
  const bool closing = !tag.empty() && tag.front() == '/';
  const std::string name = tagName(tag);
  if (name == "title") {
    inTitle_ = !closing;
    return;
  }
  if (name == "a") {
    if (!closing) {
      links_.push_back({{}, attribute(tag, "href"), lines_.size(), current_.size()});
      inLink_ = true;
    } else if (inLink_) {
      inLink_ = false;
      Link& link = links_.back();
      auto& text = link.text;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      const size_t leading = std::min(text.find_first_not_of(' '), text.size());
      text.erase(0, leading);
      link.at += leading;
    }
    return;
  }
  if (isBlock(name)) breakLine();
}

void HtmlText::checkLinkPlaces() {
  for (Link& link : links_) {
    const bool there = !link.text.empty() && link.line < lines_.size() && link.at <= lines_[link.line].size() &&
                       lines_[link.line].compare(link.at, link.text.size(), link.text) == 0;
    if (!there) link.line = link.at = kNowhere;
  }
}

std::string HtmlText::text() const {
  std::string out;
  for (const auto& line : lines_) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

}  // namespace kestrova
