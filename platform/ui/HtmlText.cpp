#include "platform/ui/HtmlText.h"

#include <algorithm>
#include <cctype>

namespace kestrova {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string decodeEntities(std::string_view text) {
  static const std::pair<std::string_view, std::string_view> entities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&nbsp;", " "}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& [entity, value] : entities) {
        if (text.substr(i, entity.size()) == entity) {
          out += value;
          i += entity.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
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

std::string attribute(std::string_view tag, std::string_view name) {
  const std::string low = lower(tag);
  size_t pos = 0;
  while ((pos = low.find(name, pos)) != std::string::npos) {
    const bool boundary = pos > 0 && std::isspace(static_cast<unsigned char>(low[pos - 1]));
    size_t i = pos + name.size();
    while (i < low.size() && low[i] == ' ') ++i;
    if (!boundary || i >= low.size() || low[i] != '=') {
      pos += name.size();
      continue;
    }
    ++i;
    while (i < low.size() && low[i] == ' ') ++i;
    if (i >= tag.size()) return {};
    const char quote = tag[i];
    if (quote == '"' || quote == '\'') {
      const size_t end = tag.find(quote, i + 1);
      return decodeEntities(tag.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
    }
    size_t end = i;
    while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>') ++end;
    return decodeEntities(tag.substr(i, end - i));
  }
  return {};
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
      const size_t end = html.find('>', i + 1);
      if (end == std::string_view::npos) break;
      const std::string_view tag = html.substr(i + 1, end - i - 1);
      const std::string name = tagName(tag);
      i = end + 1;
      if ((name == "script" || name == "style") && tag.front() != '/') {
        const size_t close = lower(html.substr(i)).find("</" + name);
        i = close == std::string::npos ? html.size() : i + close;
        continue;
      }
      page.handleTag(tag);
      continue;
    }
    const size_t next = html.find('<', i);
    const size_t end = next == std::string_view::npos ? html.size() : next;
    page.appendText(decodeEntities(html.substr(i, end - i)));
    i = end;
  }
  page.breakLine();
  return page;
}

void HtmlText::appendText(std::string_view text) {
  std::string collapsed;
  bool space = false;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = true;
      continue;
    }
    if (space && (!collapsed.empty() || !current_.empty())) collapsed += ' ';
    space = false;
    collapsed += c;
  }
  if (space && !collapsed.empty()) collapsed += ' ';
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
      links_.push_back({{}, attribute(tag, "href")});
      inLink_ = true;
    } else if (inLink_) {
      inLink_ = false;
      auto& text = links_.back().text;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    }
    return;
  }
  if (isBlock(name)) breakLine();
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
