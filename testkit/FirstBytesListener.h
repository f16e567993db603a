#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::test {

// A TCP port on one address that takes connections and keeps the first bytes
// each client sends, without answering: enough to tell what the client spoke
// (a TLS handshake starts with byte 0x16, plain http with a method name).
// Each connection is closed once read, which fails the client's request.
// It has no thread of its own: received() takes what has arrived.
class FirstBytesListener {
 public:
  static constexpr size_t kKeptBytes = 8;

  // The IPv4 address of an interface that is up and is not loopback; none
  // when the machine has only loopback.
  static std::optional<std::string> nonLoopbackIPv4();

  // Listens on `port` of `address`; 0 picks a free port.
  explicit FirstBytesListener(const std::string& address, int port = 0);
  ~FirstBytesListener();
  FirstBytesListener(const FirstBytesListener&) = delete;
  FirstBytesListener& operator=(const FirstBytesListener&) = delete;

  // The port it listens on; 0 when it could not listen (a port below 1024
  // needs privilege, and another listener may hold the port asked for).
  int port() const { return port_; }
  // Accepts and reads what has arrived, without waiting, and answers the
  // first bytes of every connection read to its end or to kKeptBytes so far.
  const std::vector<std::string>& received();

 private:
  // Reads the open connection; true once it is done with.
  bool readConnection();

  int listener_ = -1;
  int port_ = 0;
  int connection_ = -1;
  std::string pending_;
  std::vector<std::string> received_;
};

}  // namespace kestrova::test
