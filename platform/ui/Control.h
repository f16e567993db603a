#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <vector>

namespace kestrova {

// A view that sends actions for control events: taps, value and editing changes.
class Control : public View {
 public:
  enum class Event { TouchDown, TouchUpInside, ValueChanged, EditingDidBegin, EditingChanged, EditingDidEnd,
                     EditingDidEndOnExit };
  using Action = std::function<void(Control&)>;

  using View::View;

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

  void addTarget(Event event, Action action) { actions_.push_back({event, std::move(action)}); }
  void removeTargets(Event event) { std::erase_if(actions_, [event](const auto& a) { return a.first == event; }); }
  // Runs the actions registered for the event, in order.
  void sendActions(Event event);
  // Whether a person can reach it: enabled, interactive and not hidden.
  bool acceptsTouches() const { return enabled_ && isUserInteractionEnabled() && !isHidden(); }

 private:
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  std::vector<std::pair<Event, Action>> actions_;
};

}  // namespace kestrova
