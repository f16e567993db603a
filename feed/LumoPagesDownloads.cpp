#include "feed/LumoPagesDownloads.h"

#include <utility>

namespace kestrova {

std::map<std::optional<std::string>, LumoPagesDownloads::UnderWay>& LumoPagesDownloads::underWay() {
  static std::map<std::optional<std::string>, UnderWay> downloads;
  return downloads;
}

bool LumoPagesDownloads::join(const std::optional<std::string>& file, Joined joined) {
  auto found = underWay().find(file);
  if (found == underWay().end() || found->second.token.expired()) return false;
  found->second.joined.push_back(std::move(joined));
  return true;
}

std::shared_ptr<const void> LumoPagesDownloads::start(const std::optional<std::string>& file) {
  auto token = std::make_shared<const int>(0);
  // Whoever waits on a download that was dropped waits on this one now.
  underWay()[file].token = token;
  return token;
}

void LumoPagesDownloads::finish(const std::optional<std::string>& file, bool reported) {
  auto found = underWay().find(file);
  if (found == underWay().end()) return;
  // Taken out first: a controller told of the end may ask for the file again.
  std::vector<Joined> joined = std::move(found->second.joined);
  underWay().erase(found);
  for (auto& hear : joined) hear(reported);
}

void LumoPagesDownloads::resetForTests() {
  // Swapped out first: what the waiting controllers release as they go finds
  // the map already empty.
  std::map<std::optional<std::string>, UnderWay> forgotten;
  forgotten.swap(underWay());
}

}  // namespace kestrova
