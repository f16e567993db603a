/*
 * Keeps one process-wide keyboard state, a visible flag and a frame, and posts will and did
 * notices through the default notification center on each change, with the key window as sender.
 * The begin and end frames go into the notice's JSON details as four-number arrays, with the
 * duration. beginFrame, endFrame and duration read them back and give an empty rect or 0 when a
 * value is malformed.
 */
#include "platform/ui/Keyboard.h"

#include "platform/ui/Application.h"
#include "platform/ui/Notification.h"
#include "platform/ui/NotificationCenter.h"

#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

struct KeyboardState {
  bool visible = false;
  Rect frame;
};

// Created on first use; reset returns it to hidden with an empty frame.
KeyboardState& state() {
  static KeyboardState s;
  return s;
}

// Written as [x, y, width, height], the order in which rectFrom reads it back.
nlohmann::json rectJson(const Rect& r) { return {r.minX(), r.minY(), r.width(), r.height()}; }

Rect rectFrom(const nlohmann::json& info, const char* key) {
  auto it = info.find(key);
  if (it == info.end() || !it->is_array() || it->size() != 4) return {};
  for (const auto& v : *it) {
    if (!v.is_number()) return {};
  }
  return Rect((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>());
}

// The same frame moved down to start at the screen's bottom edge, where the keyboard slides in
// from and out to.
Rect offscreen(const Rect& frame) {
  const Size screen = Application::shared().screenSize();
  return Rect(frame.minX(), screen.height, frame.width(), frame.height());
}

void post(const char* name, const Rect& begin, const Rect& end, double duration) {
  NotificationCenter::defaultCenter().post(
      name, Application::shared().keyWindow().get(),
      {{"frameBegin", rectJson(begin)}, {"frameEnd", rectJson(end)}, {"duration", duration}});
}

}  // namespace

void Keyboard::show() { show(defaultFrame()); }

void Keyboard::show(const Rect& frame, double duration) {
  // An already shown keyboard moves from its current frame; a hidden one moves from below the
  // screen.
  const Rect begin = state().visible ? state().frame : offscreen(frame);
  state().visible = true;
  // The state is set before posting, so observers see the new isVisible and frame.
  state().frame = frame;
  post(WillShowNotification, begin, frame, duration);
  post(DidShowNotification, begin, frame, duration);
}

void Keyboard::hide(double duration) {
  // Hiding a hidden keyboard posts nothing.
  if (!state().visible) return;
  const Rect begin = state().frame;
  const Rect end = offscreen(begin);
  state().visible = false;
  post(WillHideNotification, begin, end, duration);
  post(DidHideNotification, begin, end, duration);
}

bool Keyboard::isVisible() { return state().visible; }

// Empty when hidden, although the last frame is kept.
Rect Keyboard::frame() { return state().visible ? state().frame : Rect(); }

Rect Keyboard::defaultFrame() {
  const Size screen = Application::shared().screenSize();
  const float height = Application::shared().isPad() ? 264 : 216;
  // E.g. a 375×667 phone screen gives Rect(0, 451, 375, 216).
  return Rect(0, screen.height - height, screen.width, height);
}

Rect Keyboard::beginFrame(const Notification& n) { return rectFrom(n.userInfo, "frameBegin"); }
Rect Keyboard::endFrame(const Notification& n) { return rectFrom(n.userInfo, "frameEnd"); }

double Keyboard::duration(const Notification& n) {
  auto it = n.userInfo.find("duration");
  return it != n.userInfo.end() && it->is_number() ? it->get<double>() : 0.0;
}

void Keyboard::reset() { state() = KeyboardState{}; }

}  // namespace kestrova
