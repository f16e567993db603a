/*
 * Holds a nonblocking IPv4 listening socket and at most one accepted connection at a time.
 * received() drains the listen queue and reads each connection until it closes or kKeptBytes have
 * arrived, then files the bytes in received_. Bytes from an unfinished connection stay in pending_
 * between calls, so a later call resumes where the last one stopped.
 */
#include "testkit/FirstBytesListener.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace kestrova::test {

std::optional<std::string> FirstBytesListener::nonLoopbackIPv4() {
  ifaddrs* interfaces = nullptr;
  if (::getifaddrs(&interfaces) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (const ifaddrs* i = interfaces; i && !found; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) continue;
    std::array<char, INET_ADDRSTRLEN> text{};
    const auto* address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    // The loop ends at the first address inet_ntop can format, in the order getifaddrs lists them.
    if (::inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size())) found = std::string(text.data());
  }
  ::freeifaddrs(interfaces);
  return found;
}

FirstBytesListener::FirstBytesListener(const std::string& address, int port) {
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  bound.sin_port = htons(static_cast<uint16_t>(port));
  // A bad address leaves port_ 0, which received() treats as not listening.
  if (::inet_pton(AF_INET, address.c_str(), &bound.sin_addr) != 1) return;
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // A fixed port is taken again while the connections of an earlier
  // listener on it linger in TIME_WAIT.
  const int reuse = 1;
  socklen_t length = sizeof bound;
  if (listener_ < 0 || ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
      ::bind(listener_, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0 ||
      ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    return;
  }
  // getsockname reads back the port actually bound, so a requested 0 becomes the free port chosen.
  port_ = ntohs(bound.sin_port);
}

FirstBytesListener::~FirstBytesListener() {
  if (connection_ >= 0) ::close(connection_);
  if (listener_ >= 0) ::close(listener_);
}

const std::vector<std::string>& FirstBytesListener::received() {
  while (port_ != 0) {
    // Once the queue is empty, accept4 fails without waiting, which ends the loop.
    if (connection_ < 0) connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connection_ < 0 || !readConnection()) break;
  }
  return received_;
}

bool FirstBytesListener::readConnection() {
  std::array<char, kKeptBytes> bytes{};
  // Asking only for the missing bytes keeps pending_ at most kKeptBytes: with 5 already kept, recv
  // asks for 3.
  const ssize_t got = ::recv(connection_, bytes.data(), kKeptBytes - pending_.size(), 0);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
  if (got > 0) pending_.append(bytes.data(), static_cast<size_t>(got));
  // End of stream (0) or a hard error also finishes the connection, keeping whatever arrived,
  // possibly nothing.
  if (got > 0 && pending_.size() < kKeptBytes) return false;
  received_.push_back(std::move(pending_));
  pending_.clear();
  ::close(connection_);
  connection_ = -1;
  return true;
}

}  // namespace kestrova::test
