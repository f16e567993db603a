#pragma once

#include <string>

namespace kestrova {

// Presents the in-app advert browser for the ad client. The ad client sits
// below the browser screen, so it sees only this class; the browser's side
// implements it and is handed to the client with setWebViewPresenter().
// Called on the main thread.
class AdClientWebViewPresenter {
 public:
  virtual ~AdClientWebViewPresenter() = default;

  // Shows the page at `url`; `includeDimensions` asks for the browser's size
  // to be added to the address. `notificationId` is the push message shown,
  // empty for adverts.
  virtual void present(const std::string& url, bool includeDimensions, const std::string& title,
                       const std::string& info, const std::string& notificationId) = 0;
  // Shows a ready HTML page.
  virtual void presentHtml(const std::string& html, const std::string& title, const std::string& info,
                           const std::string& notificationId) = 0;
};

}  // namespace kestrova
