/*
 * Runs a fanotify permission watch on one file from a background thread. The constructor opens the
 * group, a stop eventfd and the mark, and it starts the watcher only when all three succeed. The
 * watcher polls both descriptors, reads batches of events and answers each one, so every read of
 * the file blocks until it is answered. The destructor signals the eventfd, joins the watcher, and
 * then closes both descriptors.
 */
#include "testkit/FileCutAtRead.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace kestrova::test {

FileCutAtRead::FileCutAtRead(const std::filesystem::path& file, size_t cutAt, uint64_t keep)
    : file_(file), cutAt_(cutAt), keep_(keep) {
  group_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC | O_LARGEFILE);
  if (group_ < 0) return;
  stop_ = ::eventfd(0, EFD_CLOEXEC);
  // Any failure here leaves watcher_ unstarted, so watching() reports false, and the destructor
  // still closes whatever was opened.
  if (stop_ < 0 || ::fanotify_mark(group_, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, file_.c_str()) != 0) return;
  watcher_ = std::thread([this] { watch(); });
}

FileCutAtRead::~FileCutAtRead() {
  if (watcher_.joinable()) {
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stop_, &one, sizeof one);
    watcher_.join();
  }
  if (stop_ >= 0) ::close(stop_);
  // Closing the group lets any read still waiting go ahead.
  if (group_ >= 0) ::close(group_);
}

void FileCutAtRead::watch() {
  std::array<pollfd, 2> watched{{{group_, POLLIN, 0}, {stop_, POLLIN, 0}}};
  alignas(fanotify_event_metadata) std::array<char, 4096> events{};
  while (true) {
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The stop signal wins over pending events; reads still waiting are released once the group is
    // closed.
    if (watched[1].revents != 0) return;
    const ssize_t length = ::read(group_, events.data(), events.size());
    if (length < 0 && errno != EINTR && errno != EAGAIN) return;
    if (length > 0) answer(events.data(), static_cast<size_t>(length));
  }
}

void FileCutAtRead::answer(char* events, size_t length) {
  auto left = static_cast<ssize_t>(length);
  for (auto* event = reinterpret_cast<fanotify_event_metadata*>(events); FAN_EVENT_OK(event, left);
       event = FAN_EVENT_NEXT(event, left)) {
    // Events without a descriptor, such as a queue overflow, need no answer.
    if (event->fd < 0) continue;
    if ((event->mask & FAN_ACCESS_PERM) != 0) {
      // fetch_add returns the old count: with cutAt_ 3, the third read sees 2 + 1 == 3 and
      // truncates before it is allowed; a cutAt_ of 0 never matches.
      if (reads_.fetch_add(1) + 1 == cutAt_) cut_ = ::truncate(file_.c_str(), static_cast<off_t>(keep_)) == 0;
      const fanotify_response response{event->fd, FAN_ALLOW};
      [[maybe_unused]] const auto written = ::write(group_, &response, sizeof response);
    }
    ::close(event->fd);
  }
}

}  // namespace kestrova::test
