#include "testkit/LoopbackServer.h"

#include "testkit/Patience.h"

// The system's httplib library is built with TLS, which also shapes its
// request type; the header must agree with it.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#if defined(__SANITIZE_THREAD__)
// libcpp-httplib comes uninstrumented from the system, so ThreadSanitizer
// cannot see how its worker threads hand memory to each other and reports
// races inside it. The server is test scaffolding; its own state is locked.
extern "C" const char* __tsan_default_suppressions() { return "race:libcpp-httplib.so\n"; }
#endif

namespace kestrova::test {
namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

LoopbackServer::Fields decodeForm(const std::string& body) {
  LoopbackServer::Fields fields;
  size_t start = 0;
  while (start <= body.size() && !body.empty()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(start, end - start);
    const size_t equals = pair.find('=');
    const std::string name = pair.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : pair.substr(equals + 1);
    fields.emplace_back(httplib::detail::decode_url(name, true), httplib::detail::decode_url(value, true));
    start = end + 1;
  }
  return fields;
}

std::optional<std::string> lookup(const LoopbackServer::Fields& fields, const std::string& name, bool anyCase) {
  for (const auto& [key, value] : fields) {
    if (anyCase ? equalsIgnoringCase(key, name) : key == name) return value;
  }
  return std::nullopt;
}

// A client that leaves in the middle of a reply must not end the test
// process with SIGPIPE when the server writes on.
void ignoreBrokenPipes() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

// httplib listens with the short queue its library was built with (5), so
// a burst of connections overflows it and the kernel drops the rest until
// the clients send again, a second or more later. Listening again on the
// bound socket sets the longest queue the system allows.
template <class Base>
class WideQueueServer : public Base {
 public:
  using Base::Base;
  void widenListenQueue() { ::listen(this->svr_sock_, SOMAXCONN); }
};

using PlainServer = WideQueueServer<httplib::Server>;
using SecureServer = WideQueueServer<httplib::SSLServer>;

std::unique_ptr<httplib::Server> makeServer(const SelfSignedCertificate* certificate) {
  if (!certificate) return std::make_unique<PlainServer>();
  return std::make_unique<SecureServer>(certificate->certificate(), certificate->key());
}

void widenListenQueue(httplib::Server& server, bool secure) {
  if (secure) {
    static_cast<SecureServer&>(server).widenListenQueue();
  } else {
    static_cast<PlainServer&>(server).widenListenQueue();
  }
}

// Whether the connection this server thread works on is still counted as open.
thread_local bool connectionCounted = false;

}  // namespace

// Runs each connection the server takes on a pool of threads, and counts it
// open from the moment it is taken.
class LoopbackServer::CountingTaskQueue : public httplib::TaskQueue {
 public:
  CountingTaskQueue(LoopbackServer& owner, size_t threads) : owner_(owner), pool_(threads) {}

  void enqueue(std::function<void()> connection) override {
    owner_.connectionTaken();
    pool_.enqueue([this, connection = std::move(connection)] {
      connectionCounted = true;
      connection();
      if (connectionCounted) owner_.connectionDone();
      connectionCounted = false;
    });
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  LoopbackServer& owner_;
  httplib::ThreadPool pool_;
};

std::optional<std::string> LoopbackServer::Request::header(const std::string& name) const {
  return lookup(headers, name, true);
}

std::optional<std::string> LoopbackServer::Request::field(const std::string& name) const {
  return lookup(form, name, false);
}

LoopbackServer::LoopbackServer(Scheme scheme, int port, std::string address)
    : scheme_(scheme),
      address_(std::move(address)),
      certificate_(scheme == Scheme::Https ? std::make_unique<SelfSignedCertificate>(address_) : nullptr),
      server_(makeServer(certificate_.get())) {
  ignoreBrokenPipes();
  auto handler = [this](const httplib::Request& request, httplib::Response& response) { handle(&request, &response); };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Delete(".*", handler);
  // One request per connection, so idle keep-alive connections never hold
  // every worker while other requests wait.
  server_->set_keep_alive_max_count(1);
  // A client that sends something other than HTTP is dropped soon.
  server_->set_read_timeout(1);
  // Small pieces of a streamed reply go out at once rather than waiting on
  // the acknowledgement of the previous one.
  server_->set_tcp_nodelay(true);
  server_->new_task_queue = [this] { return new CountingTaskQueue(*this, 16); };
  if (port == 0) {
    port_ = server_->bind_to_any_port(address_);
  } else {
    port_ = server_->bind_to_port(address_, port) ? port : -1;
  }
  if (port_ <= 0) return;
  widenListenQueue(*server_, scheme == Scheme::Https);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() only works once the server runs; the socket already listens.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string LoopbackServer::url(const std::string& path) const {
  // An IPv6 address stands in brackets in an address.
  const std::string host = address_.find(':') == std::string::npos ? address_ : "[" + address_ + "]";
  return std::string(scheme_ == Scheme::Https ? "https" : "http") + "://" + host + ":" + std::to_string(port_) + path;
}

void LoopbackServer::route(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(handler);
}

std::string LoopbackServer::certificatePem() const { return certificate_ ? certificate_->pem() : std::string(); }

void LoopbackServer::answer(const std::string& path, Reply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LoopbackServer::waitForRequests(size_t count) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kPatience, [&] { return requests_.size() >= count; });
}

size_t LoopbackServer::requestCountAfter(double seconds) const {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  std::lock_guard lock(mutex_);
  return requests_.size();
}

int LoopbackServer::mostConnectionsAtOnce() const {
  std::lock_guard lock(mutex_);
  return mostConnections_;
}

void LoopbackServer::connectionTaken() {
  std::lock_guard lock(mutex_);
  mostConnections_ = std::max(mostConnections_, ++openConnections_);
}

void LoopbackServer::connectionDone() {
  std::lock_guard lock(mutex_);
  --openConnections_;
}

bool LoopbackServer::sleepUnlessStopped(double seconds) {
  std::unique_lock lock(mutex_);
  const auto stopped = [this] { return stopping_; };
  if (seconds < 0) {
    changed_.wait(lock, stopped);
    return false;
  }
  return !changed_.wait_for(lock, std::chrono::duration<double>(seconds), stopped);
}

bool LoopbackServer::stopped() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void LoopbackServer::handle(const void* rawRequest, void* rawResponse) {
  const auto& request = *static_cast<const httplib::Request*>(rawRequest);
  auto& response = *static_cast<httplib::Response*>(rawResponse);
  Request recorded{request.method, request.path, {}, {}, request.body, request.target};
  for (const auto& [name, value] : request.headers) recorded.headers.emplace_back(name, value);
  if (request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
    recorded.form = decodeForm(request.body);
  }
  std::optional<Reply> reply;
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(recorded);
    if (auto it = routes_.find(request.path); it != routes_.end()) {
      handler = it->second;
    } else if (auto fixed = replies_.find(request.path); fixed != replies_.end()) {
      reply = fixed->second;
    } else {
      size_t longest = 0;
      for (const auto& [path, prefixHandler] : routes_) {
        const bool matches = !path.empty() && path.back() == '*' &&
                             request.path.rfind(path.substr(0, path.size() - 1), 0) == 0;
        if (matches && path.size() > longest) {
          handler = prefixHandler;
          longest = path.size();
        }
      }
    }
  }
  changed_.notify_all();
  // Whatever comes next, the reply goes out after this returns: the
  // connection stops counting first, so it never outlasts the client's.
  struct ReplyReady {
    LoopbackServer& server;
    ~ReplyReady() {
      if (!connectionCounted) return;
      connectionCounted = false;
      server.connectionDone();
    }
  } replyReady{*this};
  if (handler) reply = handler(recorded);
  if (!reply) {
    response.status = 404;
    return;
  }
  if (reply->delaySeconds != 0 && !sleepUnlessStopped(reply->delaySeconds)) {
    response.status = 503;
    return;
  }
  response.status = reply->status;
  for (const auto& [name, value] : reply->headers) response.set_header(name, value);
  if (reply->withoutLength || reply->repeatsForever || reply->secondsPerByte > 0 || reply->announcedLength) {
    streamBody(std::make_shared<const Reply>(std::move(*reply)), &response);
  } else if (!reply->body.empty()) {
    response.set_content(reply->body, reply->contentType);
  }
}

void LoopbackServer::streamBody(const std::shared_ptr<const Reply>& reply, void* rawResponse) {
  auto& response = *static_cast<httplib::Response*>(rawResponse);
  if (reply->announcedLength) {
    response.set_content_provider(*reply->announcedLength, reply->contentType,
                                  [this, reply](size_t offset, size_t, httplib::DataSink& sink) {
                                    return writePieces(*reply, offset, sink);
                                  });
  } else {
    response.set_chunked_content_provider(reply->contentType, [this, reply](size_t offset, httplib::DataSink& sink) {
      return writePieces(*reply, offset, sink);
    });
  }
}

bool LoopbackServer::writePieces(const Reply& reply, size_t offset, httplib::DataSink& sink) {
  const std::string& body = reply.body;
  const size_t pieceBytes = reply.secondsPerByte > 0 ? 1 : 4096;
  // httplib asks for no more once an announced length has gone out, so an
  // endless body with a length keeps writing within this one call.
  const bool writesPastTheLength = reply.repeatsForever && reply.announcedLength;
  do {
    const size_t position = reply.repeatsForever && !body.empty() ? offset % body.size() : offset;
    if (position >= body.size()) {
      if (reply.announcedLength) return false;  // shorter than announced: the connection drops
      sink.done();
      return true;
    }
    const size_t length = std::min(pieceBytes, body.size() - position);
    if (stopped() || !sink.write(body.data() + position, length)) return false;
    offset += length;
    if (reply.secondsPerByte > 0 && !sleepUnlessStopped(reply.secondsPerByte)) return false;
  } while (writesPastTheLength);
  return true;
}

ServerRoleSettings LoopbackServer::roleSettings() const {
  const std::string scheme = scheme_ == Scheme::Https ? "https" : "http";
  return ServerRoleSettings{address_, address_, scheme, port_, port_, scheme, port_};
}

void LoopbackServer::serveRole(ServerRole role) const {
  auto configuration = std::make_shared<ServerConfiguration>(*ServerConfiguration::shared());
  configuration->setSettings(role, roleSettings());
  ServerConfiguration::install(std::move(configuration));
}

nlohmann::json LoopbackServer::roleJson(ServerRole role) const {
  const ServerRoleSettings settings = roleSettings();
  return {{std::string(ServerConfiguration::key(role)),
           {{"host", settings.host},
            {"testHost", settings.testHost},
            {"scheme", settings.scheme},
            {"port", settings.port},
            {"testPort", settings.testPort},
            {"siteScheme", settings.siteScheme},
            {"sitePort", settings.sitePort}}}};
}

int LoopbackServer::unusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

}  // namespace kestrova::test
