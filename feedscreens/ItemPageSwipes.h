#pragma once

#include <functional>

namespace kestrova {

class View;

// The paging swipes of an item page: a swipe left shows the next item, a
// swipe right the previous one.
class ItemPageSwipes {
 public:
  static void attach(View& view, std::function<void()> next, std::function<void()> previous);
};

}  // namespace kestrova
