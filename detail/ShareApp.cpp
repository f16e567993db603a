/*
 * Supplies the texts that recommend the application on each share channel. The e-mail is an HTML
 * page closed by the shared download links, Facebook gets a longer plain text, and text message,
 * Twitter and WhatsApp share one short line that ends in the site address.
 */
#include "detail/ShareApp.h"

namespace kestrova {

std::string ShareApp::getMessageText(int32_t channel) {
  switch (channel) {
    case kEmail: return getMessageEmail();
    case kFacebook:
      return "The Quillary app is your local directory at your fingertips!  Directory available for many Jewish "
             "communities!\n\nI use the Quillary app all the time.  You should download the Quillary app, too!"
             "\n\nDownload Quillary at " +
             siteAddress();
    case kTextMessage:
    case kTwitter:
    case kWhatsApp:
      return "The Quillary app is your local Jewish directory at your fingertips!  Download Quillary at " + siteAddress();
    // Any other channel number gets an empty text.
    default: return {};
  }
}

std::string ShareApp::getMessageEmail() {
  return "<html><body>The Quillary app is your local directory at your fingertips!  Directory available for many "
         "Jewish communities!<br><br>I use the Quillary app all the time.  You should download the Quillary app, "
         "too!" +
         htmlDownloadLinksAndEnd();
}

}  // namespace kestrova
