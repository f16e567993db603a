#pragma once

#include "platform/foundation/Error.h"
#include "platform/ui/URLRequest.h"

#include <functional>
#include <string>

namespace kestrova {

class WebView;

// One navigation the web view is about to make.
struct NavigationAction {
  enum class Type { LinkActivated, FormSubmitted, BackForward, Reload, FormResubmitted, Other };
  URLRequest request;
  Type type = Type::Other;
  // The address of the page the navigation belongs to: the new address for
  // the main frame, the current page's for a frame inside it.
  std::string mainDocumentURL;
  bool targetsMainFrame = true;

  // A link followed or a form sent (or sent again): a navigation the person
  // started from inside the page.
  bool isLinkOrForm() const {
    return type == Type::LinkActivated || type == Type::FormSubmitted || type == Type::FormResubmitted;
  }
};

enum class NavigationPolicy { Cancel, Allow };

// Decides every navigation and hears how it goes. Every method is optional:
// an undecided navigation is allowed. The decision handler may be called later,
// but only once.
class WebViewNavigationDelegate {
 public:
  virtual ~WebViewNavigationDelegate() = default;
  virtual void decidePolicy(WebView& webView, const NavigationAction& action,
                            std::function<void(NavigationPolicy)> decisionHandler) {
    decisionHandler(NavigationPolicy::Allow);
  }
  virtual void didStartProvisionalNavigation(WebView& webView) {}
  virtual void didCommitNavigation(WebView& webView) {}
  virtual void didFinishNavigation(WebView& webView) {}
  virtual void didFailProvisionalNavigation(WebView& webView, const Error& error) {}
  virtual void didFailNavigation(WebView& webView, const Error& error) {}
};

}  // namespace kestrova
