#pragma once

#include "platform/foundation/Error.h"
#include "platform/ui/HtmlText.h"
#include "platform/ui/PageLines.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/URLRequest.h"
#include "platform/ui/WebViewNavigationDelegate.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// A web page view that neither renders nor runs scripts. It asks its
// navigation delegate about every navigation (loads, links, forms, back and
// forward, reloads), then loads on the main loop: provisional start, then
// commit and finish, or a provisional failure. Pages come from HTML strings,
// files inside the allowed folder, the installed page source (tests install
// one), or, for http and https addresses, the installed page loader (the
// application's loads through its HTTP client). Scripts are answered from a
// table tests fill.
//
// The page shown is reduced to its text and links once per load (a large
// page on the parse queue, before its load ends). The view
// scrolls over it as a page does: its content is the page's lines laid out
// at its width (PageLines), and a new page starts at the top.
class WebView : public ScrollView {
 public:
  using PageSource = std::function<std::optional<std::string>(const URLRequest&)>;
  // A page from the network: the address that answered (after redirects) and its text.
  struct LoadedPage {
    std::string url;
    std::string html;
  };
  // Called once on the main loop: the page, or no page and why.
  using PageLoadCompletion = std::function<void(std::optional<LoadedPage> page, const Error& error)>;
  using PageLoader = std::function<void(const URLRequest& request, PageLoadCompletion completion)>;
  using ScriptCompletion = std::function<void(const nlohmann::json& result, const Error* error)>;
  static constexpr int64_t NotAvailableError = -1009;
  static constexpr int64_t AccessDeniedError = -1102;
  // A page larger than this is reduced to its text off the main thread.
  static constexpr size_t kLargePageBytes = 256 * 1024;

  using ScrollView::ScrollView;

  void setNavigationDelegate(std::weak_ptr<WebViewNavigationDelegate> delegate) { delegate_ = std::move(delegate); }

  void load(const URLRequest& request);
  void loadHTMLString(std::string html, std::string baseURL);
  // Loads a local file; it must lie inside the folder readAccessPath.
  void loadFileURL(const std::string& fileURL, const std::string& readAccessPath);
  void reload();
  void stopLoading();
  bool canGoBack() const { return index_ > 0; }
  bool canGoForward() const { return index_ + 1 < static_cast<int>(history_.size()); }
  void goBack();
  void goForward();

  // The page shown.
  std::string url() const;
  std::string html() const;
  // The page's text and links; parsed on first use, once per load.
  const HtmlText& page() const { return pageLines().page(); }
  // The page's lines as the text presentation draws them.
  const PageLines& pageLines() const;
  // How many pages this view has parsed.
  int pageParses() const { return pageParses_; }
  std::string title() const { return page().title(); }
  bool isLoading() const { return loading_; }
  // Why the last load failed; cleared when a load starts.
  const std::optional<Error>& lastError() const { return lastError_; }

  bool isJavaScriptEnabled() const { return scriptsEnabled_; }
  void setJavaScriptEnabled(bool enabled) { scriptsEnabled_ = enabled; }
  // Answers on the main loop from the script table; an unknown script is an error.
  void evaluateJavaScript(const std::string& script, ScriptCompletion completion);
  static void setScriptAnswer(const std::string& script, nlohmann::json answer);
  static void setPageSource(PageSource source);
  // Without a loader, http and https pages that the page source does not answer are not available.
  static void setPageLoader(PageLoader loader);
  static void resetForTests();

  // The page's size: wrapped to the given width, or with no width (0) at its
  // natural width, that of its widest line unwrapped, but never narrower
  // than the view, as a page reports its content size.
  Size sizeThatFits(Size available) const override;
  // The content follows the page and the view's width.
  void layoutSubviews() override;

  // A person's tap on a link in the page (relative addresses resolve against the
  // page), or a form submission.
  void tapLink(const std::string& href, bool inMainFrame = true);
  void submitForm(const std::string& action, const std::string& method, const std::string& body);
  // Resolves an address against a base page address.
  static std::string resolve(const std::string& href, const std::string& base);

 private:
  struct Entry {
    std::string url;
    std::string html;
  };
  struct Pending {
    NavigationAction action;
    std::optional<std::string> inlineHTML;
    std::optional<std::string> readAccessPath;
    int historyTarget = -1;  // for back and forward
  };

  void navigate(Pending pending);
  void start(const Pending& pending, uint64_t id);
  // The page now, or none with the error; `loadLater` set when the page loader must fetch it.
  std::optional<std::string> fetch(const Pending& pending, Error* error, bool* loadLater) const;
  void finish(const Pending& pending, uint64_t id, std::optional<LoadedPage> page, const Error& error);
  // Shows the page: `lines` when it was parsed already.
  void commit(const Pending& pending, LoadedPage page, std::shared_ptr<const PageLines> lines);

  std::weak_ptr<WebViewNavigationDelegate> delegate_;
  std::vector<Entry> history_;
  int index_ = -1;
  bool loading_ = false;
  std::optional<Error> lastError_;
  bool scriptsEnabled_ = true;
  uint64_t latest_ = 0;
  mutable std::shared_ptr<const PageLines> pageLines_;  // of the page shown; made on first use
  mutable int pageParses_ = 0;
};

}  // namespace kestrova
