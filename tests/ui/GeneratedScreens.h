#pragma once

// Screens made from a seed for the walk tests, laid out top to bottom in
// points as real screens are: a title bar with or without a back button
// and a bar button, one-line controls, labels (a long paragraph among
// them), a web page whose paragraphs hold links, a list whose rows may
// wrap, empty views, a tall field of many lines, forms, or a screen whose
// own view is a form; or two lists or two pages, a short one and a long
// one. A list or page may come scrolled by its screen before it first shows,
// as a screen that restores where the person was scrolls it. Every word
// drawn is a token of its own: the screen's
// are "t0042", numbered in reading order (views top to bottom, a form's or
// list's or page's content in order), so the number of a token is its
// place; the title bar's are "b0" (the title) and "b1" (its button).

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageLines.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewNavigationDelegate.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::test {

// A list's row: what it shows ("" for nothing), its section, whether a
// press does anything (else it is read, not pressed), and its height.
struct GeneratedRow {
  std::string text;
  int section = 0;
  bool responds = true;
  float height = 44;
};

// One view of a generated screen and what it shows.
struct GeneratedPart {
  enum class Kind { Label, Button, Field, Switch, Page, List, Empty, TallField, Form };
  Kind kind = Kind::Empty;
  Rect frame;
  // A label's or tall field's lines, a page's paragraphs (HTML), a list's
  // section titles; the token that names a button, field or switch.
  std::vector<std::string> texts;
  std::vector<GeneratedRow> rows;  // a list's
  // A form's views, in its content's coordinates, and its content's height.
  std::vector<GeneratedPart> parts;
  float contentHeight = 0;
  // A list or page its screen scrolls before it first shows: how far down
  // its content, from 0 (its start, left as it is) to 1 (its end).
  float restoredAt = 0;
  // A list's or page's view number (GeneratedScreenPlan::parentOf): its tokens lie in it.
  int view = -1;
  // A list whose rows' heights are asked for only as they come into view,
  // the others counted at an estimate: the rows after one measured move.
  bool estimated = false;
};

// A generated screen, and what a walk over it must find.
struct GeneratedScreenPlan {
  bool pushed = false;     // pushed over another screen: a back button
  bool barButton = false;  // a button "b1" in the title bar
  bool ownForm = false;    // the screen's own view is a form holding the parts
  float contentHeight = 0;  // the own form's
  std::vector<GeneratedPart> parts;
  std::string description;

  int tokenCount = 0;
  // Per token, the innermost list, page or form it is drawn in (0: the
  // screen itself); per such view, the one it lies in.
  std::vector<int> containerOf;
  std::vector<int> parentOf{-1};
  // The controls in the order Down takes: the title bar's ("Back", "b1"),
  // then the screen's, each by its first token; and which of them start
  // the line they stand on (all but the links within a paragraph).
  std::vector<std::string> controls;
  std::vector<bool> startsLine;
};

// Makes plans from a seed; the same seed makes the same plan in any build
// (the draws come straight from the engine, whose output the standard fixes).
class ScreenGenerator {
 public:
  // The content of a screen under the title bar, in points.
  static constexpr float kWidth = 375;
  static constexpr float kHeight = 603;
  static constexpr float kGap = 8;

  // What the first screens made were is drawn from `random_` alone, as it
  // was before two of a kind and restored places came: those come from
  // draws of their own, so an older seed makes the screen it made then,
  // but for its places restored (and those that now make two of a kind).
  explicit ScreenGenerator(uint32_t seed) : random_(seed), extras_(seed ^ 0x5bd1e995u) {}

  GeneratedScreenPlan make() {
    const bool twoOfAKind = extraChance(12);
    plan_.pushed = chance(60);
    plan_.barButton = chance(30);
    if (plan_.pushed) addControl("Back");
    if (plan_.barButton) addControl("b1");
    describe(plan_.pushed ? "pushed" : "root");
    if (plan_.barButton) describe("bar button");
    if (twoOfAKind) {
      twoOf(extraChance(50) ? GeneratedPart::Kind::List : GeneratedPart::Kind::Page);
      return std::move(plan_);
    }
    const int shape = below(100);
    plan_.ownForm = shape < 15;
    if (plan_.ownForm) {
      describe("own form:");
      plan_.contentHeight = stackParts(plan_.parts, between(3, 12), /*bounded=*/false, /*inForm=*/true);
    } else if (shape < 30) {
      // A page, list or form alone, as a notice, a list screen or a form screen.
      const int which = below(3);
      GeneratedPart part = which == 0 ? page(kGap, kHeight) : which == 1 ? list(kGap, kHeight) : form(kGap, kHeight);
      part.frame = Rect(part.frame.minX(), kGap, part.frame.width(), kHeight - 2 * kGap);
      plan_.parts.push_back(std::move(part));
    } else if (shape < 40) {
      // Two forms, one over the other, perhaps a button under them.
      const float first = static_cast<float>(between(100, 300));
      plan_.parts.push_back(form(kGap, first));
      plan_.parts.push_back(form(first + 2 * kGap, kHeight - first - 2 * kGap - (chance(50) ? 0 : 60)));
      const float under = plan_.parts.back().frame.maxY() + kGap;
      if (under + 44 <= kHeight) plan_.parts.push_back(oneLine(under));
    } else {
      stackParts(plan_.parts, between(2, 7), /*bounded=*/true, /*inForm=*/false);
    }
    return std::move(plan_);
  }

 private:
  int below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
  bool extraChance(int percent) { return static_cast<int>(extras_() % 100u) < percent; }
  // Where a list or page starts: at its start, or, for some, scrolled
  // part of the way or to its end by its screen.
  float restoredPlace() {
    if (!extraChance(40)) return 0;
    const int at = static_cast<int>(extras_() % 5u);
    return at == 4 ? 1.0f : 0.1f + 0.2f * static_cast<float>(at);
  }
  int between(int least, int most) { return least + below(most - least + 1); }
  bool chance(int percent) { return below(100) < percent; }

  void describe(const std::string& what) { plan_.description += (plan_.description.empty() ? "" : " ") + what; }

  std::string token() {
    std::string number = std::to_string(plan_.tokenCount++);
    plan_.containerOf.push_back(container_);
    return "t" + std::string(number.size() < 4 ? 4 - number.size() : 0, '0') + number;
  }
  std::string words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + token();
    return text;
  }
  void addControl(std::string name, bool startsLine = true) {
    plan_.controls.push_back(std::move(name));
    plan_.startsLine.push_back(startsLine);
  }
  // A control named by the next token.
  std::string control(bool startsLine = true) {
    std::string name = token();
    addControl(name, startsLine);
    return name;
  }
  // The tokens drawn from here on lie in a new list, page or form.
  int enter() {
    plan_.parentOf.push_back(container_);
    return container_ = static_cast<int>(plan_.parentOf.size()) - 1;
  }
  void leave() { container_ = plan_.parentOf[static_cast<size_t>(container_)]; }

  static GeneratedPart partOf(GeneratedPart::Kind kind) {
    GeneratedPart part;
    part.kind = kind;
    return part;
  }

  static float textHeight(const std::string& text) {
    return std::max(21.0f, TextMeasurer::size(text, Font::system(17), kWidth - 20).height);
  }

  // Lays parts out top to bottom from the top of `parts`' view; bounded,
  // they stop where the screen ends. Returns the height they take.
  float stackParts(std::vector<GeneratedPart>& parts, int count, bool bounded, bool inForm) {
    float y = kGap;
    for (int i = 0; i < count; ++i) {
      const float room = bounded ? kHeight - y : 100000;
      if (room < 44) break;
      GeneratedPart part = makePart(y, room, inForm);
      if (part.frame.height() <= 0) continue;
      y = part.frame.maxY() + kGap;
      parts.push_back(std::move(part));
    }
    return y;
  }

  GeneratedPart makePart(float y, float room, bool inForm) {
    const int roll = below(100);
    if (roll < 14) return label(y, room, between(1, 3), between(1, 6), "label");
    if (roll < 24) return label(y, room, 1, chance(30) ? between(100, 300) : between(15, 90), "paragraph");
    if (roll < 44) return oneLine(y);
    if (roll < 50) return empty(y);
    if (roll < 58) return tallField(y, room);
    if (inForm) return oneLine(y);
    if (roll < 70 && !hasPage_) return page(y, room);
    if (roll < 82 && !hasList_) return list(y, room);
    if (roll < 100 && forms_ < 2) return form(y, room);
    return oneLine(y);
  }

  GeneratedPart label(float y, float room, int lines, int wordsEach, const char* kind) {
    GeneratedPart part = partOf(GeneratedPart::Kind::Label);
    const int before = plan_.tokenCount;
    std::string text;
    for (int i = 0; i < lines; ++i) text += (i ? "\n" : "") + words(wordsEach);
    const float height = textHeight(text);
    if (height > room) {
      // It would reach past the screen's foot: taken back.
      plan_.tokenCount = before;
      plan_.containerOf.resize(static_cast<size_t>(before));
      return part;
    }
    part.texts.push_back(text);
    part.frame = Rect(10, y, kWidth - 20, height);
    describe(std::string(kind) + "(" + std::to_string(lines * wordsEach) + ")");
    return part;
  }

  GeneratedPart oneLine(float y) {
    static constexpr GeneratedPart::Kind kinds[] = {GeneratedPart::Kind::Button, GeneratedPart::Kind::Field,
                                                    GeneratedPart::Kind::Switch};
    static constexpr const char* names[] = {"button", "field", "switch"};
    const int which = below(3);
    GeneratedPart part = partOf(kinds[which]);
    part.texts.push_back(control());
    part.frame = Rect(10, y, 200, which == 0 ? 44 : 31);
    describe(names[which]);
    return part;
  }

  GeneratedPart empty(float y) {
    GeneratedPart part = partOf(GeneratedPart::Kind::Empty);
    part.frame = Rect(10, y, kWidth - 20, static_cast<float>(between(10, 60)));
    describe("empty");
    return part;
  }

  GeneratedPart tallField(float y, float room) {
    GeneratedPart part = partOf(GeneratedPart::Kind::TallField);
    const int lines = between(4, 40);
    const float height = static_cast<float>(lines) * TextMeasurer::lineHeight(Font::system(17));
    if (height > room) return part;
    for (int i = 0; i < lines; ++i) part.texts.push_back(words(between(1, 4)));
    addControl(part.texts.front().substr(0, 5));
    part.frame = Rect(10, y, kWidth - 20, height);
    describe("tall field(" + std::to_string(lines) + " lines)");
    return part;
  }

  // A page of paragraphs: some of a few words, some of hundreds, words
  // here and there a link; or a column of one-word lines with a link or two
  // far down (a notice, a disclosure).
  // (A short page: a few short paragraphs.)
  GeneratedPart page(float y, float room, bool isShort = false) {
    hasPage_ = true;
    GeneratedPart part = partOf(GeneratedPart::Kind::Page);
    part.frame = Rect(0, y, kWidth, std::min(room, static_cast<float>(between(100, 400))));
    part.restoredAt = restoredPlace();
    part.view = enter();
    const bool column = !isShort && chance(30);
    const int paragraphs = isShort ? between(1, 3) : column ? between(20, 80) : between(1, 8);
    const int linkEvery = chance(30) ? 0 : between(8, 60);
    int links = 0;
    for (int p = 0; p < paragraphs; ++p) {
      const int count = isShort ? between(1, 6) : column ? 1 : chance(25) ? between(150, 250) : between(1, 40);
      std::string html = "<p>";
      for (int w = 0; w < count; ++w) {
        const bool linked = column ? below(paragraphs) < 2 : linkEvery > 0 && below(linkEvery) == 0;
        html += w ? " " : "";
        html += linked ? "<a href='/go/" + std::to_string(links++) + "'>" + control(w == 0) + "</a>" : token();
      }
      part.texts.push_back(html + "</p>");
    }
    leave();
    describe("page(" + std::to_string(paragraphs) + (column ? " lines, " : " paragraphs, ") + std::to_string(links) +
             " links" + restoredText(part) + ")");
    return part;
  }

  // A list of a few to a few hundred rows, some long enough to wrap; or one
  // of a few sections of rows of their own heights, as About's, some rows
  // read rather than pressed, some showing nothing, some of two lines.
  // (A short list: a few rows of one line.)
  GeneratedPart list(float y, float room, bool isShort = false) {
    hasList_ = true;
    GeneratedPart part = partOf(GeneratedPart::Kind::List);
    part.frame = Rect(0, y, kWidth, std::min(room, static_cast<float>(between(88, 300))));
    part.restoredAt = restoredPlace();
    part.estimated = extraChance(30);
    part.view = enter();
    const bool sectioned = !isShort && chance(30);
    if (sectioned) {
      const int sections = between(2, 6);
      const bool titled = chance(50);
      for (int s = 0; s < sections; ++s) {
        part.texts.push_back(titled ? token() : "");
        for (int r = between(1, 3); r > 0; --r) part.rows.push_back(sectionRow(s));
      }
    } else {
      for (int r = isShort ? between(2, 4) : chance(4) ? between(100, 300) : between(3, 40); r > 0; --r) {
        GeneratedRow row;
        row.text = words(!isShort && chance(15) ? between(8, 16) : between(1, 3));
        addControl(row.text.substr(0, 5));
        part.rows.push_back(row);
      }
    }
    leave();
    describe("list(" + std::to_string(part.rows.size()) + " rows" +
             (sectioned ? ", " + std::to_string(part.texts.size()) + " sections" : "") +
             (part.estimated ? ", estimated heights" : "") + restoredText(part) + ")");
    return part;
  }

  static std::string restoredText(const GeneratedPart& part) {
    if (part.restoredAt <= 0) return "";
    return ", scrolled to " + std::to_string(static_cast<int>(part.restoredAt * 100 + 0.5f)) + "%";
  }

  // Two lists or two pages, a short one and a long one in either order, a
  // button perhaps above, between or below them: the window is fitted to
  // the long one, the short one keeps its frame.
  void twoOf(GeneratedPart::Kind kind) {
    const bool shortFirst = chance(50);
    float y = kGap;
    if (chance(30)) y = addOneLine(y);
    for (const bool isShort : {shortFirst, !shortFirst}) {
      // Room for the other one and a button under each.
      const float room = kHeight - y - (isShort == shortFirst ? 52 + 148 : 52);
      GeneratedPart part = kind == GeneratedPart::Kind::List ? list(y, room, isShort) : page(y, room, isShort);
      // The short one's frame holds all of it on the phone.
      const float height = !isShort                             ? static_cast<float>(between(150, 300))
                           : kind == GeneratedPart::Kind::List ? 44.0f * static_cast<float>(part.rows.size())
                                                               : static_cast<float>(between(90, 180));
      part.frame = Rect(part.frame.minX(), y, part.frame.width(), std::max(88.0f, std::min(height, room)));
      y = part.frame.maxY() + kGap;
      plan_.parts.push_back(std::move(part));
      if (chance(40)) y = addOneLine(y);
    }
  }
  float addOneLine(float y) {
    if (y + 44 > kHeight) return y;
    plan_.parts.push_back(oneLine(y));
    return plan_.parts.back().frame.maxY() + kGap;
  }

  GeneratedRow sectionRow(int section) {
    GeneratedRow row;
    row.section = section;
    row.height = static_cast<float>(between(30, 120));
    if (chance(15)) return row;  // shows nothing
    row.responds = chance(40);
    row.text = words(between(1, 12));
    if (chance(30)) row.text += "\n" + words(between(1, 6));
    if (row.responds) addControl(row.text.substr(0, 5));
    return row;
  }

  GeneratedPart form(float y, float room) {
    ++forms_;
    GeneratedPart part = partOf(GeneratedPart::Kind::Form);
    const float height = std::min(room, static_cast<float>(between(100, 300)));
    describe("form:");
    enter();
    part.contentHeight = stackParts(part.parts, between(2, 12), /*bounded=*/false, /*inForm=*/true);
    leave();
    describe(";");
    part.frame = Rect(0, y, kWidth, height);
    return part;
  }

  std::mt19937 random_;
  std::mt19937 extras_;
  GeneratedScreenPlan plan_;
  int container_ = 0;
  bool hasPage_ = false;
  bool hasList_ = false;
  int forms_ = 0;
};

// A list's rows and section titles as a plan gives them.
class GeneratedRows : public TableViewDataSource, public TableViewDelegate {
 public:
  explicit GeneratedRows(const GeneratedPart& list) : list_(list) {
    for (const auto& row : list.rows) {
      if (static_cast<size_t>(row.section) >= sections_.size()) sections_.resize(static_cast<size_t>(row.section) + 1);
      sections_[static_cast<size_t>(row.section)].push_back(&row);
    }
  }
  int numberOfSections(TableView&) override { return static_cast<int>(sections_.size()); }
  int numberOfRows(TableView&, int section) override {
    return static_cast<int>(sections_[static_cast<size_t>(section)].size());
  }
  std::string titleForHeader(TableView&, int section) override {
    return static_cast<size_t>(section) < list_.texts.size() ? list_.texts[static_cast<size_t>(section)] : "";
  }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) cell = TableViewCell::make(TableViewCell::Style::Default, "row");
    cell->textLabel().setText(row(ip).text);
    cell->textLabel().setNumberOfLines(0);
    return cell;
  }
  std::optional<float> heightForRow(TableView&, IndexPath ip) override { return row(ip).height; }
  bool rowResponds(TableView&, IndexPath ip) override { return row(ip).responds; }

 private:
  const GeneratedRow& row(IndexPath ip) const {
    return *sections_[static_cast<size_t>(ip.section)][static_cast<size_t>(ip.row)];
  }

  const GeneratedPart& list_;
  std::vector<std::vector<const GeneratedRow*>> sections_;
};

// The screen a plan describes. A list it scrolls where its plan says
// before the screen first appears, a page once the page has loaded, and
// notes where (ownScrolls).
class GeneratedScreen : public ViewController, public WebViewNavigationDelegate {
 public:
  explicit GeneratedScreen(const GeneratedScreenPlan& plan) : plan_(plan) { setTitle("b0"); }

  // The screen's own view when it is a form.
  std::shared_ptr<ScrollView> ownForm;
  std::vector<std::shared_ptr<WebView>> pages;
  // Where its own code scrolled a list or page before it first showed: the
  // offset it set (0: left at its start), for a list the row that offset
  // put at its top, and for a page the first word of the line (a
  // paragraph) that offset falls in.
  struct OwnScroll {
    const GeneratedPart* part = nullptr;
    float offset = 0;
    std::optional<IndexPath> row;
    std::string pageLineWord;
  };
  std::vector<OwnScroll> ownScrolls;

  void loadView() override {
    if (plan_.ownForm) {
      ownForm = std::make_shared<ScrollView>(Rect(0, 0, ScreenGenerator::kWidth, ScreenGenerator::kHeight));
      ownForm->setContentSize(Size{ScreenGenerator::kWidth, plan_.contentHeight});
      setView(ownForm);
    } else {
      ViewController::loadView();
    }
    for (const auto& part : plan_.parts) view()->addSubview(make(part));
  }

  void viewDidLoad() override {
    if (plan_.barButton) navigationItem().setRightBarButtonItem(BarButtonItem::titled("b1"));
  }

  void viewWillAppear(bool) override {
    for (const auto& [list, part] : listsToRestore_) {
      list->contentHeight();  // laid out, so that its content's height is known
      const float offset = scrollPartWay(*list, part->restoredAt);
      ownScrolls.push_back({part, offset, list->indexPathForRowAtPoint(Point{1, offset}), {}});
    }
    listsToRestore_.clear();
  }

  void didFinishNavigation(WebView& page) override {
    const auto it = std::find_if(pagesToRestore_.begin(), pagesToRestore_.end(),
                                 [&page](const auto& restore) { return restore.first.get() == &page; });
    if (it == pagesToRestore_.end()) return;
    page.layoutIfNeeded();
    const float offset = scrollPartWay(page, it->second->restoredAt);
    ownScrolls.push_back({it->second, offset, std::nullopt, firstWordOfLineAt(page, offset)});
    pagesToRestore_.erase(it);
  }

 private:
  static std::string firstWordOfLineAt(const WebView& page, float offset) {
    const PageLines& lines = page.pageLines();
    const size_t line = lines.linesIn(offset, offset + 1, page.bounds().width()).first;
    if (line >= lines.size()) return "";
    const std::string text = lines.text(line);
    const size_t at = text.find('t');
    return at == std::string::npos ? "" : text.substr(at, 5);
  }

  // The offset set, 0 where there is nowhere to scroll.
  static float scrollPartWay(ScrollView& view, float at) {
    const float most = view.maximumOffset().y;
    if (most <= 0) return 0;
    view.setContentOffset(Point{view.contentOffset().x, most * at});
    return most * at;
  }

  std::shared_ptr<View> make(const GeneratedPart& part) {
    using Kind = GeneratedPart::Kind;
    switch (part.kind) {
      case Kind::Label: {
        auto label = std::make_shared<Label>(part.frame, part.texts.front());
        label->setNumberOfLines(0);
        return label;
      }
      case Kind::Button: {
        auto button = Button::make(Button::Type::System, part.frame);
        button->setTitle(part.texts.front());
        return button;
      }
      case Kind::Field: {
        auto field = std::make_shared<TextField>(part.frame);
        field->setAccessibilityLabel(part.texts.front());
        field->setText(part.texts.front());
        return field;
      }
      case Kind::Switch: {
        auto toggle = std::make_shared<Switch>(part.frame);
        toggle->setAccessibilityLabel(part.texts.front());
        return toggle;
      }
      case Kind::TallField: {
        auto field = std::make_shared<TextView>(part.frame);
        std::string text;
        for (const auto& line : part.texts) text += (text.empty() ? "" : "\n") + line;
        field->setText(text);
        field->setAccessibilityLabel(part.texts.front().substr(0, 5));
        return field;
      }
      case Kind::Page: {
        auto web = std::make_shared<WebView>(part.frame);
        std::string html;
        for (const auto& paragraph : part.texts) html += paragraph;
        if (part.restoredAt > 0) {
          web->setNavigationDelegate(sharedAs<WebViewNavigationDelegate>());
          pagesToRestore_.emplace_back(web, &part);
        }
        web->loadHTMLString(html, "https://own.example/");
        pages.push_back(web);
        return web;
      }
      case Kind::List: {
        auto table = std::make_shared<TableView>(part.frame);
        if (part.estimated) table->setEstimatedRowHeight(60);
        auto rows = std::make_shared<GeneratedRows>(part);
        table->setDataSource(rows);
        table->setDelegate(rows);
        rows_.push_back(std::move(rows));
        if (part.restoredAt > 0) listsToRestore_.emplace_back(table, &part);
        return table;
      }
      case Kind::Form: {
        auto form = std::make_shared<ScrollView>(part.frame);
        form->setContentSize(Size{part.frame.width(), part.contentHeight});
        for (const auto& inner : part.parts) form->addSubview(make(inner));
        return form;
      }
      case Kind::Empty: break;
    }
    return std::make_shared<View>(part.frame);
  }

  const GeneratedScreenPlan& plan_;
  std::vector<std::shared_ptr<GeneratedRows>> rows_;
  std::vector<std::pair<std::shared_ptr<TableView>, const GeneratedPart*>> listsToRestore_;
  std::vector<std::pair<std::shared_ptr<WebView>, const GeneratedPart*>> pagesToRestore_;
};

}  // namespace kestrova::test
