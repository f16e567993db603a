#pragma once

#include "platform/services/GoogleSignIn.h"
#include "platform/services/GoogleSignInButton.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "shell/FontsAndColors.h"
#include "shell/GoogleLoginAccessDelegate.h"
#include "shell/LinkForwardingScreen.h"
#include "shell/LoginInfoDownloadDelegate.h"
#include "shell/SideMenuToggle.h"

#include <memory>
#include <string>

namespace kestrova {

// The log-in screen the menu opens while logged out: the own account through
// the web log-in page, or a Google account through the sign-in client. A
// Google sign-in's one-time code goes to the account service with the
// device's session token (GoogleLoginAccess); once the service accepts it,
// the screen confirms the log-in (LoginInfoDownload), stores the confirmed
// token, tells the user and closes. A refused code leaves the screen as it
// was, ready for another try.
class LogInViewController : public ViewController,
                            public GoogleSignInDelegate,
                            public GoogleLoginAccessDelegate,
                            public LoginInfoDownloadDelegate,
                            public LinkForwardingScreen {
 public:
  static constexpr const char* kScreenName = "Login";
  static constexpr const char* kGoogleLoginFailedMessage = "Error logging in to Quillary!";

  LogInViewController();

  // The own-account button: pushes the web log-in page.
  void loginWithTarnwick();
  void revealSideMenu() override;
  // Confirms the log-in with the account service.
  void checkLoginStatus();

  bool displayLoginAlertAndExit() const { return displayLoginAlertAndExit_; }
  bool slideOutMenuOpen() const { return sideMenu_.opened(); }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<GoogleSignInButton>& googleLoginButton() const { return googleLoginButton_; }
  const std::shared_ptr<Button>& tarnwickLoginButton() const { return tarnwickLoginButton_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }
  const std::shared_ptr<ActivityIndicator>& activityIndicator() const { return activityIndicator_; }

  // View controller.
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // The sign-in client, the code hand-over and the status request.
  void didSignIn(GoogleSignIn& signIn, const GoogleSignInUser* user, const Error* error) override;
  void requestComplete(const nlohmann::json& result) override;
  void loginInfoRequestDone(const nlohmann::json& result) override;

 private:
  void styleForDevice();
  void close();

  FontsAndColors fontsAndColors_;
  bool displayLoginAlertAndExit_ = false;
  SideMenuToggle sideMenu_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<GoogleSignInButton> googleLoginButton_;
  std::shared_ptr<Button> tarnwickLoginButton_;
  std::shared_ptr<Button> menuButton_;
  std::shared_ptr<ActivityIndicator> activityIndicator_;
};

}  // namespace kestrova
