#pragma once

#include "platform/ui/Geometry.h"

#include <string>

namespace kestrova {

struct Notification;

// The on-screen keyboard. Showing and hiding it posts the will/did show and
// hide notices, with the key window as sender and, in the details, the begin
// and end frames (window coordinates) and the animation duration.
class Keyboard {
 public:
  static constexpr const char* WillShowNotification = "KeyboardWillShowNotification";
  static constexpr const char* DidShowNotification = "KeyboardDidShowNotification";
  static constexpr const char* WillHideNotification = "KeyboardWillHideNotification";
  static constexpr const char* DidHideNotification = "KeyboardDidHideNotification";

  // Shows the keyboard with the frame, or the default frame for the screen.
  static void show();
  static void show(const Rect& frame, double duration = 0.25);
  static void hide(double duration = 0.25);
  static bool isVisible();
  static Rect frame();
  // The keyboard's height on the current screen: 216 points on a phone, 264 on a pad.
  static Rect defaultFrame();

  static Rect beginFrame(const Notification& notification);
  static Rect endFrame(const Notification& notification);
  static double duration(const Notification& notification);

  static void reset();
};

}  // namespace kestrova
