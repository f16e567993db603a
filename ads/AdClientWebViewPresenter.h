#pragma once

#include <string>

namespace kestrova {

// Shows the in-app advert browser. The ad client calls it; the composition
// root installs the implementation that presents the browser screen.
class AdClientWebViewPresenter {
 public:
  virtual ~AdClientWebViewPresenter() = default;
  // An address; with `includeDimensions` the web view's size is appended to it.
  virtual void present(const std::string& url, bool includeDimensions, const std::string& title,
                       const std::string& info, const std::string& notificationId) = 0;
  // A ready page text.
  virtual void presentHtml(const std::string& html, const std::string& title, const std::string& info,
                           const std::string& notificationId) = 0;
};

}  // namespace kestrova
