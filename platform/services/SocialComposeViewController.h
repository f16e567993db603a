#pragma once

#include "platform/services/ComposeViewController.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace kestrova {

// Stand-in for the platform's social-service composer (one per service,
// "Twitter" or "Facebook"). Whether a service is available, and the longest
// text it accepts in characters (Twitter 280, Facebook no limit), are device
// facts that tests may change. The completion handler hears Post or Cancel
// and dismisses the composer, as on the phone.
class SocialComposeViewController : public ComposeViewController {
 public:
  using CompletionHandler = std::function<void(Result result)>;
  static constexpr const char* kTwitter = "Twitter";
  static constexpr const char* kFacebook = "Facebook";
  static constexpr size_t kTwitterTextLimit = 280;

  explicit SocialComposeViewController(std::string serviceType);

  static bool isAvailable(const std::string& serviceType);
  static void setAvailable(const std::string& serviceType, bool available);
  // None: no limit.
  static std::optional<size_t> textLimit(const std::string& serviceType);
  static void setTextLimit(const std::string& serviceType, std::optional<size_t> limit);
  // Back to the device's defaults (tests).
  static void resetServices();

  const std::string& serviceType() const { return serviceType_; }
  // Refuses (false, the text unchanged) a text longer than the service takes.
  bool setInitialText(const std::string& text);
  const std::string& initialText() const { return text_; }
  void setCompletionHandler(CompletionHandler handler) { completion_ = std::move(handler); }

 protected:
  std::vector<std::string> lines() const override { return {text_}; }
  bool report(Result result) override;
  std::string sentDescription() const override { return "posted to " + serviceType_ + ": " + text_; }

 private:
  std::string serviceType_;
  std::string text_;
  CompletionHandler completion_;
};

}  // namespace kestrova
