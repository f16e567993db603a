#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// The feed downloads under way in the process, by the file they fetch: the
// header (no name) or a section. Every controller makes its own requests, so
// at a launch the home screen and the menu both ask for the header, and each
// header that arrives asks for every section: a controller that asks for a
// file while another one fetches it joins that download instead of sending
// the same request again, and hears its end as if it were its own.
//
// A download counts as under way while the token start() gave is held (by
// the handlers that will call finish()): one whose handlers were dropped
// unrun (a run loop reset) is over, and the next ask starts a new one that
// the waiting controllers then hear. Main thread only.
class LumoPagesDownloads {
 public:
  // `reported`: the download ended in a report (a stored reply, or a failure
  // of a section); false when it ended unreported (an empty reply, a header
  // that failed).
  using Joined = std::function<void(bool reported)>;

  // True when a download of `file` is under way: `joined` runs when it ends.
  static bool join(const std::optional<std::string>& file, Joined joined);
  // Marks the download of `file` under way for as long as the token is held.
  static std::shared_ptr<const void> start(const std::optional<std::string>& file);
  // The download of `file` has ended: each controller that joined it hears
  // so, in the order they joined.
  static void finish(const std::optional<std::string>& file, bool reported);
  // For tests, between one test and the next: forgets every download under
  // way and the controllers waiting on it, so that no test joins a download
  // an earlier one started.
  static void resetForTests();

 private:
  struct UnderWay {
    std::weak_ptr<const void> token;
    std::vector<Joined> joined;
  };
  static std::map<std::optional<std::string>, UnderWay>& underWay();
};

}  // namespace kestrova
