#pragma once

#include "ads/AdClientWebViewPresenter.h"

namespace kestrova {

// Presents the in-app advert browser: the browser screen, the root of a new
// navigation stack, shown modally and animated from the key window's root
// screen. Nothing is shown when there is no key window.
class AdClientWebViewControllerPresenter : public AdClientWebViewPresenter {
 public:
  void present(const std::string& url, bool includeDimensions, const std::string& title, const std::string& info,
               const std::string& notificationId) override;
  void presentHtml(const std::string& html, const std::string& title, const std::string& info,
                   const std::string& notificationId) override;
};

}  // namespace kestrova
