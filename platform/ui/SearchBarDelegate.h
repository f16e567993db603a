/*
 * Declares the search bar's delegate. Each hook has an empty default, and
 * searchBarShouldBeginEditing defaults to true, so a delegate overrides only the events it needs.
 */
#pragma once

#include <string>

namespace kestrova {

class SearchBar;

// Search bar events. Every method is optional.
class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(SearchBar& bar) { return true; }
  virtual void searchBarTextDidBeginEditing(SearchBar& bar) {}
  virtual void searchBarTextDidChange(SearchBar& bar, const std::string& text) {}
  virtual void searchBarSearchButtonClicked(SearchBar& bar) {}
  virtual void searchBarCancelButtonClicked(SearchBar& bar) {}
  virtual void searchBarTextDidEndEditing(SearchBar& bar) {}
};

}  // namespace kestrova
