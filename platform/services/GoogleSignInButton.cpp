/*
 * A tap (touch up inside) starts the shared client's interactive sign-in; the button carries the
 * fixed title and a named image sized to its frame.
 */
#include "platform/services/GoogleSignInButton.h"

#include "platform/services/GoogleSignIn.h"

namespace kestrova {

GoogleSignInButton::GoogleSignInButton(Rect frame) : Button(frame, Type::Custom) {
  setTitle(kTitle);
  setImage(Image::named("google_signin.png", Size{frame.width(), frame.height()}));
  addTarget(Event::TouchUpInside, [](Control&) { GoogleSignIn::sharedInstance().signIn(); });
}

}  // namespace kestrova
