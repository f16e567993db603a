#pragma once

#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

class Button;
class TextLinesView;

// What the platform's composers share: a screen presented modally that
// shows what the application handed it (recipients, subject, text) with a
// Cancel and a Send button. Nothing leaves the device: Send notes what the
// system would send ("sent mail to ...", Application::handedOver). A button
// reports to the composer's delegate, which dismisses it as on the phone; a
// composer without a delegate dismisses itself.
class ComposeViewController : public ViewController {
 public:
  enum class Result { Cancelled, Sent, Failed };
  static constexpr const char* kCancelTitle = "Cancel";
  // A file handed to the message: its bytes, its type (a MIME type or a type
  // identifier) and the name it is sent under.
  struct Attachment {
    std::vector<uint8_t> data;
    std::string type;
    std::string fileName;
  };

  void addAttachmentData(std::vector<uint8_t> data, std::string type, std::string fileName) {
    attachments_.push_back({std::move(data), std::move(type), std::move(fileName)});
  }
  const std::vector<Attachment>& attachments() const { return attachments_; }

  // A person's press of Send or Cancel; false when the composer is not shown.
  bool send();
  bool cancel();

  void loadView() override;
  void viewWillAppear(bool animated) override;

 protected:
  ComposeViewController(std::string heading, std::string sendTitle);
  // The lines shown below the heading.
  virtual std::vector<std::string> lines() const = 0;
  // Tells the delegate; false when there is none.
  virtual bool report(Result result) = 0;
  // What Send hands to the system, as a person reads it.
  virtual std::string sentDescription() const = 0;
  // "To: a, b".
  static std::string recipientsLine(const std::vector<std::string>& recipients);
  // "sent mail to a, b: text" (no " to" without recipients, no ":" without text).
  static std::string sentTo(const std::string& what, const std::vector<std::string>& recipients,
                            const std::string& text);

 private:
  bool finish(Result result);

  std::string heading_;
  std::string sendTitle_;
  std::shared_ptr<TextLinesView> body_;
  std::vector<Attachment> attachments_;
};

}  // namespace kestrova
