#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

// The system's share sheet: the items to share (texts and pictures) and the
// activities a person may pick (copy, message, mail, ...). Presented modally
// over the screen; on an iPad it is a popover anchored at a bar button item
// or a source view. Nothing leaves the process: a person's choice is noted
// as handed to the system ("copied ...", Application::handedOver), dismisses
// the sheet and is reported to the completion, which tests read.
class ActivityViewController : public ViewController {
 public:
  using Item = std::variant<std::string, Image>;
  // The activity picked (empty when cancelled) and whether it completed.
  using Completion = std::function<void(const std::string& activityType, bool completed)>;
  static constexpr const char* CancelTitle = "Cancel";

  explicit ActivityViewController(std::vector<Item> items);
  static std::shared_ptr<ActivityViewController> make(std::vector<Item> items);
  // A sheet: it waits behind an alert or sheet in front, as they wait behind it.
  bool waitsForItsTurn() const override;

  const std::vector<Item>& activityItems() const { return items_; }
  const std::vector<std::string>& activityTypes() const { return activityTypes_; }
  void setCompletion(Completion completion) { completion_ = std::move(completion); }

  // A person's choice of an activity, or the cancel button; false when the
  // sheet is not shown or offers no such activity.
  bool choose(const std::string& activityType);
  bool cancel();

  void loadView() override;

 private:
  bool finish(const std::string& activityType, bool completed);
  std::string handOver(const std::string& activityType) const;

  std::vector<Item> items_;
  std::vector<std::string> activityTypes_ = {"Copy", "Message", "Mail"};
  Completion completion_;
};

}  // namespace kestrova
