#pragma once

#include "detail/Share.h"

namespace kestrova {

// Recommends the application itself (the menu's share entry).
class ShareApp : public Share {
 public:
  std::string getMessageSubject(int32_t channel) override { return "Download the Quillary App"; }
  std::string getMessageText(int32_t channel) override;
  std::string getNoSharingMethodsErrorText() override { return "Cannot share Quillary app.\nNo share methods available."; }
  // The e-mail's HTML.
  static std::string getMessageEmail();
};

}  // namespace kestrova
