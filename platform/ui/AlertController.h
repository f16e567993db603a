#pragma once

#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

class AlertController;

// Told which button was pressed. Every method is optional.
class AlertControllerDelegate {
 public:
  virtual ~AlertControllerDelegate() = default;
  virtual void alertClickedButtonAtIndex(AlertController& alert, int index) {}
  virtual void alertDidDismissWithButtonIndex(AlertController& alert, int index) {}
};

// An alert or action sheet: a title, a message and ordered buttons. Pressing a
// button dismisses it, then runs the button's handler and tells the delegate
// the button's index. Presenting it does not hide the screen below; asked
// for while another screen, alert or sheet is in front, it waits for its turn.
class AlertController : public ViewController {
 public:
  enum class Style { Alert, ActionSheet };
  enum class ButtonStyle { Default, Cancel, Destructive };
  using Handler = std::function<void(AlertController&, int index)>;
  struct Button {
    std::string title;
    ButtonStyle style = ButtonStyle::Default;
    Handler handler;
  };
  static constexpr int NoButton = -1;

  AlertController(std::string title, std::string message, Style style);
  static std::shared_ptr<AlertController> make(std::string title, std::string message, Style style = Style::Alert);
  bool waitsForItsTurn() const override { return true; }
  // An alert whose one button, "OK", cancels it.
  static std::shared_ptr<AlertController> okAlert(std::string title, std::string message);
  // The older alert form: the cancel button (if any) is index 0, the others follow.
  static std::shared_ptr<AlertController> alertView(std::string title, std::string message,
                                                    std::weak_ptr<AlertControllerDelegate> delegate,
                                                    std::string cancelTitle, std::vector<std::string> otherTitles);
  // The older sheet form: the destructive button first, then the others, the cancel button last.
  static std::shared_ptr<AlertController> actionSheet(std::string title, std::weak_ptr<AlertControllerDelegate> delegate,
                                                      std::string cancelTitle, std::string destructiveTitle,
                                                      std::vector<std::string> otherTitles);

  const std::string& alertTitle() const { return alertTitle_; }
  const std::string& message() const { return message_; }
  void setMessage(std::string message) { message_ = std::move(message); }
  Style style() const { return style_; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  void setDelegate(std::weak_ptr<AlertControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // Returns the new button's index.
  int addButton(std::string title, ButtonStyle style = ButtonStyle::Default, Handler handler = {});
  const std::vector<Button>& buttons() const { return buttons_; }
  int cancelButtonIndex() const;
  int indexOfButton(const std::string& title) const;

  // Shows it from the key window's top screen (the older forms' show): over
  // the screen there, or, when that is an alert or sheet, once it has gone.
  void show();
  bool isShown() const { return presentingViewController() != nullptr; }
  // A person's press; false when the index or title is not a button or it is not shown.
  bool press(int index);
  bool press(const std::string& title);
  int pressedIndex() const { return pressed_; }

 private:
  std::string alertTitle_;
  std::string message_;
  Style style_;
  int tag_ = 0;
  std::vector<Button> buttons_;
  std::weak_ptr<AlertControllerDelegate> delegate_;
  int pressed_ = NoButton;
};

}  // namespace kestrova
