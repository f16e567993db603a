#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

// The cells a scrolling list keeps out of sight, by reuse identifier, and the
// factories registered to make new ones when none is kept.
template <class Cell>
class ReusableCellPool {
 public:
  using Factory = std::function<std::shared_ptr<Cell>()>;

  void registerFactory(const std::string& identifier, Factory factory) { factories_[identifier] = std::move(factory); }

  // A kept cell after prepareForReuse, else a new one from the identifier's
  // factory, else none.
  std::shared_ptr<Cell> dequeue(const std::string& identifier) {
    if (auto kept = pool_.find(identifier); kept != pool_.end() && !kept->second.empty()) {
      auto cell = kept->second.back();
      kept->second.pop_back();
      cell->prepareForReuse();
      return cell;
    }
    auto factory = factories_.find(identifier);
    return factory != factories_.end() && factory->second ? factory->second() : nullptr;
  }

  // Keeps a cell that left sight under its own identifier.
  void enqueue(std::shared_ptr<Cell> cell) {
    const std::string identifier = cell->reuseIdentifier();
    pool_[identifier].push_back(std::move(cell));
  }

 private:
  std::map<std::string, std::vector<std::shared_ptr<Cell>>> pool_;
  std::map<std::string, Factory> factories_;
};

}  // namespace kestrova
