#pragma once

namespace kestrova {

// Told by a SearchOperation after each result it appends, on the search
// queue's thread; an implementation hands the work to the main queue itself.
class SearchOperationDelegate {
 public:
  virtual ~SearchOperationDelegate() = default;
  virtual void searchResultsUpdated() {}
};

}  // namespace kestrova
