#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkClickTarget.h"
#include "shell/SafeAreaLayout.h"

#include <cstdint>
#include <memory>

namespace kestrova {

// Shows the application's disclosure text ("disclosure.html" of the bundle)
// and records its acceptance under "DisclosureAgreed". While the stored
// version is below the current one the screen can be left only by accepting:
// no back button, no menu button, no menu drag and no swipe back. Accepting
// stores the version and pops the screen.
class DisclosureViewController : public ViewController, public LinkClickTarget {
 public:
  static constexpr int32_t kDisclosureVersion = 1;

  DisclosureViewController();

  bool disclosureAccepted() const { return disclosureAccepted_; }
  const std::shared_ptr<WebView>& disclosureWebView() const { return disclosureWebView_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }
  const std::shared_ptr<Button>& acceptButton() const { return acceptButton_; }

  void acceptButtonAction();
  void revealSideMenu() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;

 private:
  Rect webViewFrame();
  void holdUntilAccepted(bool hold);

  FontsAndColors fontsAndColors_;
  int32_t disclosureVersion_ = kDisclosureVersion;
  bool disclosureAccepted_ = true;
  bool holdingSwipeBack_ = false;
  bool swipeBackWasEnabled_ = true;
  SafeAreaLayout safeArea_;
  std::shared_ptr<WebView> disclosureWebView_;
  std::shared_ptr<Button> menuButton_;
  std::shared_ptr<Button> acceptButton_;
};

}  // namespace kestrova
