#pragma once

#include "platform/net/HttpClient.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkForwardingScreen.h"
#include "shell/SafeAreaLayout.h"

#include <memory>
#include <string>

namespace kestrova {

struct Notification;

// The feedback form: subject, message, name, e-mail address and phone
// number, sent with a short description of the device and the application
// to the help desk ("/helpDeskApi/api.php", a form POST over https). The
// message, the name and the address are required. Send is disabled while a
// request is on its way; a reply that arrives after the screen has gone
// shows nothing. The form keeps clear of the keyboard.
class FeedbackViewController : public ViewController,
                               public TextFieldDelegate,
                               public TextViewDelegate,
                               public LinkForwardingScreen {
 public:
  static constexpr const char* kScreenName = "Feedback";
  static constexpr const char* kPath = "/helpDeskApi/api.php";
  static constexpr const char* kMissingTitle = "Missing Information";
  static constexpr const char* kMissingMessage =
      "Name, Email Address, and Message are required fields for submitting feedback to Quillary";
  static constexpr const char* kSuccessMessage = "Feedback was successfully submitted to Quillary.";
  static constexpr const char* kFailureMessage = "Failed to send feedback to Quillary.\nPlease try again later.";

  FeedbackViewController();

  // The device and application as the help desk reads them (HTML).
  static std::string deviceDescription();
  // "Feedback", or "Feedback: " and the subject when one is given.
  static std::string subjectFor(const std::string& subjectText);

  // The fields of the request, from what the form holds.
  FormFields formFields() const;
  // The message, the name and the address are all given.
  bool hasRequiredFields() const;

  void submitButtonPressed();
  void hideKeyboard();
  bool isSending() const { return sending_; }

  const std::shared_ptr<Label>& headingLabel() const { return headingLabel_; }
  const std::shared_ptr<ScrollView>& feedbackScrollView() const { return feedbackScrollView_; }
  const std::shared_ptr<Button>& submitButton() const { return submitButton_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }
  const std::shared_ptr<TextField>& subjectTextField() const { return subjectTextField_; }
  const std::shared_ptr<TextView>& messageTextView() const { return messageTextView_; }
  const std::shared_ptr<TextField>& nameTextField() const { return nameTextField_; }
  const std::shared_ptr<TextField>& emailTextField() const { return emailTextField_; }
  const std::shared_ptr<TextField>& phoneTextField() const { return phoneTextField_; }
  const std::shared_ptr<Label>& subjectLabel() const { return subjectLabel_; }
  const std::shared_ptr<Label>& messageLabel() const { return messageLabel_; }
  const std::shared_ptr<ActivityIndicator>& activityIndicator() const { return activityIndicator_; }
  bool showAlerts() const { return showAlerts_; }

  // View controller.
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // Text editing.
  void textFieldDidBeginEditing(TextField& field) override;
  void textFieldDidEndEditing(TextField& field) override;
  bool textFieldShouldReturn(TextField& field) override;
  void textViewDidBeginEditing(TextView& view) override;
  void textViewDidEndEditing(TextView& view) override;

 private:
  // This screen, weakly, for replies that may outlive it (empty when it is not shared).
  std::weak_ptr<FeedbackViewController> weakSelf();
  void styleViews();
  void layOutForPad();
  void keyboardWasShown(const Notification& notification);
  void keyboardWillHide();
  void sent(bool succeeded);

  FontsAndColors fontsAndColors_{true};
  SafeAreaLayout safeArea_;
  bool showAlerts_ = false;
  bool sending_ = false;
  View* activeTextField_ = nullptr;
  View* activeTextView_ = nullptr;

  std::shared_ptr<Label> headingLabel_;
  std::shared_ptr<ScrollView> feedbackScrollView_;
  std::shared_ptr<Button> submitButton_;
  std::shared_ptr<Button> menuButton_;
  std::shared_ptr<ActivityIndicator> activityIndicator_;
  std::shared_ptr<Label> subjectLabel_, messageLabel_, nameLabel_, emailLabel_, phoneLabel_;
  std::shared_ptr<TextField> subjectTextField_, nameTextField_, emailTextField_, phoneTextField_;
  std::shared_ptr<TextView> messageTextView_;
};

}  // namespace kestrova
