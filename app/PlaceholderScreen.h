#pragma once

#include "platform/ui/ViewController.h"

#include <functional>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace kestrova {

// Stands where a screen of a subsystem not yet in this build will be: it
// carries that screen's class as its nib name, keeps the arguments it was
// asked for with, and shows a title for the person (given, or the class's
// name in words: "DetailEditViewController" is "Detail Edit"). Optional
// buttons open other screens.
class PlaceholderScreen : public ViewController {
 public:
  using Action = std::pair<std::string, std::function<void(PlaceholderScreen&)>>;

  PlaceholderScreen(std::string className, nlohmann::json arguments = nlohmann::json::object(),
                    std::string nibName = {}, std::string title = {});

  // "LumoPagesClassifiedsViewController" -> "Lumo Pages Classifieds".
  static std::string titleForClass(const std::string& className);

  const std::string& className() const { return className_; }
  const nlohmann::json& arguments() const { return arguments_; }
  void addAction(std::string title, std::function<void(PlaceholderScreen&)> action);

  void loadView() override;
  // As every screen does, it lets the side menu be dragged open over it.
  void viewWillAppear(bool animated) override;

 private:
  std::string className_;
  nlohmann::json arguments_;
  std::vector<Action> actions_;
};

}  // namespace kestrova
