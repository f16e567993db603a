#pragma once

#include "platform/foundation/ObjectSerial.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class View;

// A button in a navigation bar or toolbar: a title, an image, a system item
// or a custom view; flexible and fixed spaces are items too.
class BarButtonItem {
 public:
  enum class SystemItem { None, Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action,
                          Organize, Bookmarks, Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind, FastForward };
  enum class Style { Plain, Done };
  using Action = std::function<void(BarButtonItem&)>;

  explicit BarButtonItem(std::string title = {}, Action action = {});
  static std::shared_ptr<BarButtonItem> titled(std::string title, Action action = {});
  static std::shared_ptr<BarButtonItem> system(SystemItem item, Action action = {});
  static std::shared_ptr<BarButtonItem> withImage(Image image, Action action = {});
  static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
  static std::shared_ptr<BarButtonItem> flexibleSpace();
  static std::shared_ptr<BarButtonItem> fixedSpace(float width);

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const Image& image() const { return image_; }
  void setImage(Image image) { image_ = std::move(image); }
  SystemItem systemItem() const { return systemItem_; }
  Style style() const { return style_; }
  void setStyle(Style style) { style_ = style; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // The colour its title or image is drawn in; none takes the bar's.
  const std::optional<Color>& tintColor() const { return tintColor_; }
  void setTintColor(std::optional<Color> tint) { tintColor_ = std::move(tint); }
  // Tinted with a colour that shows nothing in either style (the clear
  // colour): a person cannot see it.
  bool isInvisible() const;
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // What a screen reader says for an image item; the text presentation shows it.
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
  float width() const { return width_; }
  void setWidth(float width) { width_ = width; }
  const std::shared_ptr<View>& customView() const { return customView_; }
  void setAction(Action action) { action_ = std::move(action); }
  bool isSpace() const { return systemItem_ == SystemItem::FlexibleSpace || systemItem_ == SystemItem::FixedSpace; }

  // The text a person sees: the title, the system item's name, the custom
  // view's text, the accessibility label or the image name.
  std::string displayTitle() const;
  // A user's tap: runs the action (or taps the custom button) when enabled. Returns whether anything ran.
  bool tap();

  // What the item is known by from one frame to the next: no other item
  // ever has it, not even one made where this one was freed.
  uint64_t serial() const { return serial_.value(); }

 private:
  std::string title_;
  Image image_;
  SystemItem systemItem_ = SystemItem::None;
  Style style_ = Style::Plain;
  bool enabled_ = true;
  std::optional<Color> tintColor_;
  int tag_ = 0;
  std::string accessibilityLabel_;
  float width_ = 0;
  std::shared_ptr<View> customView_;
  Action action_;
  ObjectSerial serial_;
};

}  // namespace kestrova
