/*
 * Holds what one screen puts in the navigation bar. NavigationBar reads it on each query, so
 * changes show up without telling the bar. The single-item accessors work on the same left and
 * right lists as the list setters.
 */
#pragma once

#include "platform/ui/BarButtonItem.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrova {

// A forward declaration is enough because the title view is held only through a shared_ptr.
class View;

// What a screen shows in the navigation bar while it is on top.
class NavigationItem {
 public:
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::shared_ptr<View>& titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> view) { titleView_ = std::move(view); }
  const std::string& prompt() const { return prompt_; }
  void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }

  const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
  const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
  // Gives the first item of the list, or null when the list is empty.
  std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
  std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
  // Replaces the whole list: a null item clears it, and any other item becomes the only one.
  void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) { left_ = item ? decltype(left_){item} : decltype(left_){}; }
  void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) { right_ = item ? decltype(right_){item} : decltype(right_){}; }
  // The list is taken as given; any entry, even a null one, stops NavigationBar from showing a
  // back button, because it checks only for an empty list.
  void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) { left_ = std::move(items); }
  void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) { right_ = std::move(items); }

  // The item the next screen's back button shows, when set.
  const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
  // This is set on the lower screen: the bar titles the back button of the screen pushed over it
  // with this item's displayTitle.
  void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) { back_ = std::move(item); }
  bool hidesBackButton() const { return hidesBackButton_; }
  // This affects only the back button; left items hide it as well.
  void setHidesBackButton(bool hides) { hidesBackButton_ = hides; }

 private:
  std::string title_;
  std::shared_ptr<View> titleView_;
  std::string prompt_;
  std::vector<std::shared_ptr<BarButtonItem>> left_;
  std::vector<std::shared_ptr<BarButtonItem>> right_;
  std::shared_ptr<BarButtonItem> back_;
  bool hidesBackButton_ = false;
};

}  // namespace kestrova
