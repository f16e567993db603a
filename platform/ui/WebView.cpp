/*
 * Every navigation entry point builds a Pending request and passes it to navigate, which asks the
 * delegate for a policy and, when a main-frame action is allowed, posts start on the main loop
 * with a fresh id from latest_. start fetches the page from inline HTML, a permitted file, the
 * page source or the asynchronous page loader. finish then either reports failure or hands the
 * page to commit, parsing large pages on the parse queue first. Each stage drops its work once
 * latest_ has moved past its id, so stopLoading and newer navigations silence older ones. commit
 * updates the history list and index that url, html and pageLines read, and the script table, page
 * source and page loader are process-wide statics shared by every view.
 */
#include "platform/ui/WebView.h"

#include "platform/foundation/ParseQueue.h"
#include "platform/foundation/RunLoop.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace kestrova {
namespace {

// Files larger than this, 32 << 20 = 33,554,432 bytes, are refused by readFile before any read.
constexpr uintmax_t MaxPageBytes = 32u << 20;
constexpr const char* ErrorDomain = "WebView";

// Function-local statics shared by every WebView in the process; setScriptAnswer, setPageSource
// and setPageLoader fill them and resetForTests empties them.
std::map<std::string, nlohmann::json>& scriptTable() {
  static std::map<std::string, nlohmann::json> table;
  return table;
}

WebView::PageSource& pageSource() {
  static WebView::PageSource source;
  return source;
}

WebView::PageLoader& pageLoader() {
  static WebView::PageLoader loader;
  return loader;
}

bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// True when the text before the first colon is a non-empty run of letters, digits, '+', '-' or
// '.': "mailto:x" has a scheme, while ":x" and "a/b:c" do not, so resolve treats those as
// relative.
bool hasScheme(const std::string& href) {
  const size_t colon = href.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char c = href[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// Reads the file only once its size is known and within MaxPageBytes; a missing file, an oversized
// one or a short read all give NotAvailableError and no content.
std::optional<std::string> readFile(const std::filesystem::path& path, Error* error) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > MaxPageBytes) {
    setError(error, Error(WebView::NotAvailableError, "The file cannot be read", ErrorDomain));
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string content(static_cast<size_t>(size), '\0');
  if (!in.read(content.data(), static_cast<std::streamsize>(size))) {
    setError(error, Error(WebView::NotAvailableError, "The file cannot be read", ErrorDomain));
    return std::nullopt;
  }
  return content;
}

std::string filePath(const std::string& url) { return url.rfind("file://", 0) == 0 ? url.substr(7) : url; }

// Both paths are made canonical as far as they exist and then compared element by element; the
// file is inside when every folder element matched, allowing the trailing empty element a folder
// written with a final slash has. A canonicalisation error counts as outside.
bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  std::error_code ec;
  const auto f = std::filesystem::weakly_canonical(file, ec);
  if (ec) return false;
  const auto d = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return false;
  auto [fi, di] = std::mismatch(f.begin(), f.end(), d.begin(), d.end());
  return di == d.end() || (di->empty() && std::next(di) == d.end());
}

}  // namespace

// With no page shown (index_ is -1), both read as empty strings.
std::string WebView::url() const { return index_ >= 0 ? history_[static_cast<size_t>(index_)].url : std::string(); }
std::string WebView::html() const { return index_ >= 0 ? history_[static_cast<size_t>(index_)].html : std::string(); }

// Parses the shown page on first call and caches it until commit replaces pageLines_; each parse,
// here or in finish, bumps pageParses_. With no page, an empty document is parsed.
const PageLines& WebView::pageLines() const {
  if (!pageLines_) {
    ++pageParses_;
    const std::string_view shown = index_ >= 0 ? std::string_view(history_[static_cast<size_t>(index_)].html) : "";
    pageLines_ = std::make_shared<const PageLines>(std::make_shared<const HtmlText>(HtmlText::parse(shown)));
  }
  return *pageLines_;
}

void WebView::layoutSubviews() {
  // Before any page is shown, the content size is left as it is.
  if (index_ < 0) return;
  const float width = bounds().width();
  setContentSize(Size{width, pageLines().height(width)});
}

void WebView::load(const URLRequest& request) {
  navigate({NavigationAction{request, NavigationAction::Type::Other, request.url, true}, std::nullopt, std::nullopt});
}

void WebView::loadHTMLString(std::string html, std::string baseURL) {
  // An empty base becomes about:blank, which has no "://", so resolve leaves the page's relative
  // links as written.
  if (baseURL.empty()) baseURL = "about:blank";
  navigate({NavigationAction{URLRequest::get(baseURL), NavigationAction::Type::Other, baseURL, true}, std::move(html),
            std::nullopt});
}

void WebView::loadFileURL(const std::string& fileURL, const std::string& readAccessPath) {
  // readAccessPath makes fetch check that the file lies inside that folder before reading it.
  navigate({NavigationAction{URLRequest::get(fileURL), NavigationAction::Type::Other, fileURL, true}, std::nullopt,
            readAccessPath});
}

// A Reload commit replaces the current entry's HTML in place rather than adding a history entry.
void WebView::reload() {
  if (index_ < 0) return;
  const std::string current = url();
  navigate({NavigationAction{URLRequest::get(current), NavigationAction::Type::Reload, current, true}, std::nullopt,
            std::nullopt});
}

void WebView::stopLoading() {
  // Bumping latest_ makes every posted start, outstanding page load and parse result for earlier
  // ids return without effect.
  ++latest_;
  loading_ = false;
}

// historyTarget tells commit to move index_ to the neighbouring entry and refresh its HTML,
// keeping that entry's stored address and the rest of the history.
void WebView::goBack() {
  if (!canGoBack()) return;
  const std::string target = history_[static_cast<size_t>(index_ - 1)].url;
  navigate({NavigationAction{URLRequest::get(target), NavigationAction::Type::BackForward, target, true}, std::nullopt,
            std::nullopt, index_ - 1});
}

void WebView::goForward() {
  if (!canGoForward()) return;
  const std::string target = history_[static_cast<size_t>(index_ + 1)].url;
  navigate({NavigationAction{URLRequest::get(target), NavigationAction::Type::BackForward, target, true}, std::nullopt,
            std::nullopt, index_ + 1});
}

// A link outside the main frame still goes to the delegate, but the handler in navigate drops it
// because targetsMainFrame is false.
void WebView::tapLink(const std::string& href, bool inMainFrame) {
  const std::string target = resolve(href, url());
  navigate({NavigationAction{URLRequest::get(target), NavigationAction::Type::LinkActivated,
                             inMainFrame ? target : url(), inMainFrame},
            std::nullopt, std::nullopt});
}

void WebView::submitForm(const std::string& action, const std::string& method, const std::string& body) {
  const std::string target = resolve(action, url());
  // An empty method is sent as GET.
  URLRequest request{target, method.empty() ? "GET" : method, body, {}};
  navigate({NavigationAction{request, NavigationAction::Type::FormSubmitted, target, true}, std::nullopt, std::nullopt});
}

// The delegate may call the policy handler at any time, but only its first call counts (decided).
// Cancel or a sub-frame action ends there; otherwise a new id is taken at decision time and start
// is posted to the main loop, never run inline. The view is held weakly, so a freed view ignores
// late answers.
void WebView::navigate(Pending pending) {
  auto decided = std::make_shared<bool>(false);
  std::weak_ptr<View> weak = weak_from_this();
  auto handler = [weak, pending, decided](NavigationPolicy policy) {
    if (*decided) return;
    *decided = true;
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    if (!self || policy == NavigationPolicy::Cancel || !pending.action.targetsMainFrame) return;
    const uint64_t id = ++self->latest_;
    RunLoop::main().post([weak, pending, id] {
      if (auto view = std::static_pointer_cast<WebView>(weak.lock())) view->start(pending, id);
    });
  };
  // Keeps the view alive while the delegate or the handler runs.
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) {
    d->decidePolicy(*this, pending.action, handler);
  } else {
    handler(NavigationPolicy::Allow);
  }
}

std::optional<std::string> WebView::fetch(const Pending& pending, Error* error, bool* loadLater) const {
  if (pending.inlineHTML) return pending.inlineHTML;
  const std::string& url = pending.action.request.url;
  if (pending.readAccessPath) {
    if (!isInside(filePath(url), *pending.readAccessPath)) {
      setError(error, Error(AccessDeniedError, "The file lies outside the folder it may read", ErrorDomain));
      return std::nullopt;
    }
    return readFile(filePath(url), error);
  }
  if (url == "about:blank") return std::string();
  if (pageSource()) {
    if (auto page = pageSource()(pending.action.request)) return page;
  }
  if (url.rfind("file://", 0) == 0) return readFile(filePath(url), error);
  // The loader is called later from start, so nothing is returned here; start checks loadLater
  // before looking at the error.
  if (isWebAddress(url) && pageLoader()) {
    *loadLater = true;
    return std::nullopt;
  }
  setError(error, Error(NotAvailableError, "The page is not available", ErrorDomain));
  return std::nullopt;
}

void WebView::start(const Pending& pending, uint64_t id) {
  if (id != latest_) return;  // a newer navigation replaced this one
  auto keep = weak_from_this().lock();
  loading_ = true;
  lastError_.reset();
  if (auto d = delegate_.lock()) d->didStartProvisionalNavigation(*this);
  // The delegate's start callback may itself stop loading or begin another navigation, so the id
  // is checked again.
  if (id != latest_) return;
  Error error;
  bool loadLater = false;
  auto content = fetch(pending, &error, &loadLater);
  if (loadLater) {
    std::weak_ptr<View> weak = weak_from_this();
    // The loader's completion goes through finish with the same id, so a stopped or replaced load
    // is ignored when it answers.
    pageLoader()(pending.action.request, [weak, pending, id](std::optional<LoadedPage> page, const Error& failure) {
      if (auto view = std::static_pointer_cast<WebView>(weak.lock())) view->finish(pending, id, std::move(page), failure);
    });
    return;
  }
  std::optional<LoadedPage> page;
  // A page read locally keeps the requested address as its URL.
  if (content) page = LoadedPage{pending.action.request.url, std::move(*content)};
  finish(pending, id, std::move(page), error);
}

void WebView::finish(const Pending& pending, uint64_t id, std::optional<LoadedPage> page, const Error& error) {
  if (id != latest_) return;  // stopped, or replaced while loading
  auto keep = weak_from_this().lock();
  // Without a page the load ends with the error kept in lastError_ and reported to the delegate;
  // the history is unchanged.
  if (!page) {
    loading_ = false;
    lastError_ = error;
    if (auto d = delegate_.lock()) d->didFailProvisionalNavigation(*this, error);
    return;
  }
  // Pages up to kLargePageBytes (256 * 1024 = 262,144 bytes) commit at once and are parsed later,
  // on first use.
  if (page->html.size() <= kLargePageBytes) return commit(pending, std::move(*page), nullptr);
  // A large page is reduced to its text on the parse queue; it is shown, and
  // its load ends, once that is back.
  auto html = std::make_shared<std::string>(std::move(page->html));
  std::weak_ptr<View> weak = weak_from_this();
  ParseQueue::handOver(
      [html]() -> std::shared_ptr<const PageLines> {
        return std::make_shared<const PageLines>(std::make_shared<const HtmlText>(HtmlText::parse(*html)));
      },
      [weak, pending, id, html, url = std::move(page->url)](std::shared_ptr<const PageLines> lines) mutable {
        auto self = std::static_pointer_cast<WebView>(weak.lock());
        // A view freed, stopped or navigated elsewhere during the parse drops the result.
        if (!self || id != self->latest_) return;
        ++self->pageParses_;
        self->commit(pending, LoadedPage{std::move(url), std::move(*html)}, std::move(lines));
      });
}

void WebView::commit(const Pending& pending, LoadedPage page, std::shared_ptr<const PageLines> lines) {
  auto keep = weak_from_this().lock();
  // Back and forward (historyTarget in range) move index_ and refresh that entry's HTML, and a
  // reload refreshes the current entry; any other load discards the entries after index_ and
  // appends. Example: history A, B, C at index 0, loading D leaves A, D at index 1.
  if (pending.historyTarget >= 0 && pending.historyTarget < static_cast<int>(history_.size())) {
    index_ = pending.historyTarget;
    history_[static_cast<size_t>(index_)].html = std::move(page.html);
  } else if (pending.action.type == NavigationAction::Type::Reload && index_ >= 0) {
    history_[static_cast<size_t>(index_)].html = std::move(page.html);
  } else {
    history_.resize(static_cast<size_t>(index_ + 1));
    history_.push_back({std::move(page.url), std::move(page.html)});
    index_ = static_cast<int>(history_.size()) - 1;
  }
  pageLines_ = std::move(lines);  // else read when it is first asked for
  // A new page starts scrolled to the top and is laid out again at the view's width.
  setContentOffset(Point{0, 0});
  setNeedsLayout();
  // The delegate hears the commit while loading is still true, then the finish after loading_ is
  // cleared.
  if (auto d = delegate_.lock()) d->didCommitNavigation(*this);
  loading_ = false;
  if (auto d = delegate_.lock()) d->didFinishNavigation(*this);
}

void WebView::evaluateJavaScript(const std::string& script, ScriptCompletion completion) {
  // Without a completion, nothing is looked up or posted.
  if (!completion) return;
  std::optional<nlohmann::json> answer;
  if (scriptsEnabled_) {
    // The answer is copied now, so changing the table before the post runs does not change it.
    if (auto it = scriptTable().find(script); it != scriptTable().end()) answer = it->second;
  }
  const bool enabled = scriptsEnabled_;
  // The completion always runs later on the main loop: with the answer, or with error -2 for an
  // unknown script or -3 when scripts are off.
  RunLoop::main().post([completion = std::move(completion), answer, enabled] {
    if (answer) {
      completion(*answer, nullptr);
      return;
    }
    const Error error(enabled ? -2 : -3, enabled ? "The script has no answer" : "Scripts are turned off", ErrorDomain);
    completion(nullptr, &error);
  });
}

void WebView::setScriptAnswer(const std::string& script, nlohmann::json answer) { scriptTable()[script] = std::move(answer); }

void WebView::setPageSource(PageSource source) { pageSource() = std::move(source); }

void WebView::setPageLoader(PageLoader loader) { pageLoader() = std::move(loader); }

// Empties the process-wide script table, page source and page loader that every view shares.
void WebView::resetForTests() {
  scriptTable().clear();
  pageSource() = nullptr;
  pageLoader() = nullptr;
}

Size WebView::sizeThatFits(Size available) const {
  const PageLines& lines = pageLines();
  // A width of 0 or less means the natural width: the wider of the view's frame and the page's
  // widest unwrapped line.
  const float width = available.width > 0 ? available.width : std::max(frame().width(), lines.widestLine());
  return Size{width, lines.pageHeight(width)};
}

std::string WebView::resolve(const std::string& href, const std::string& base) {
  if (href.empty()) return base;
  if (hasScheme(href)) return href;
  const size_t schemeEnd = base.find("://");
  if (schemeEnd == std::string::npos) return href;
  if (href.rfind("//", 0) == 0) return base.substr(0, schemeEnd + 1) + href;
  const size_t pathStart = base.find('/', schemeEnd + 3);
  const std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
  if (href.front() == '/') return origin + href;
  if (href.front() == '?' || href.front() == '#') {
    const size_t cut = base.find_first_of(href.front() == '?' ? "?#" : "#");
    return base.substr(0, cut) + href;
  }
  std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
  path = path.substr(0, path.find_first_of("?#"));
  return origin + path.substr(0, path.rfind('/') + 1) + href;
}

}  // namespace kestrova
