#include "testkit/LoopbackServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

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

}  // namespace

std::optional<std::string> LoopbackServer::Request::header(const std::string& name) const {
  return lookup(headers, name, true);
}

std::optional<std::string> LoopbackServer::Request::field(const std::string& name) const {
  return lookup(form, name, false);
}

LoopbackServer::LoopbackServer(int port) : server_(std::make_unique<httplib::Server>()) {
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
  server_->new_task_queue = [] { return new httplib::ThreadPool(16); };
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (port_ <= 0) return;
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
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::answer(const std::string& path, Reply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

void LoopbackServer::route(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(handler);
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LoopbackServer::waitForRequests(size_t count, double timeoutSeconds) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                           [&] { return requests_.size() >= count; });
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

void LoopbackServer::handle(const void* rawRequest, void* rawResponse) {
  const auto& request = *static_cast<const httplib::Request*>(rawRequest);
  auto& response = *static_cast<httplib::Response*>(rawResponse);
  Request recorded{request.method, request.path, {}, {}, request.body};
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
    }
  }
  changed_.notify_all();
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
  if (reply->truncatedAfter) {
    auto body = std::make_shared<std::string>(std::move(reply->body));
    const size_t sent = std::min(*reply->truncatedAfter, body->size());
    response.set_content_provider(body->size(), reply->contentType,
                                  [body, sent](size_t offset, size_t length, httplib::DataSink& sink) {
                                    if (offset >= sent) return false;  // drops the connection
                                    sink.write(body->data() + offset, std::min(length, sent - offset));
                                    return true;
                                  });
  } else if (reply->withoutLength) {
    auto body = std::make_shared<std::string>(std::move(reply->body));
    response.set_chunked_content_provider(reply->contentType, [body](size_t offset, httplib::DataSink& sink) {
      if (offset < body->size()) {
        const size_t length = std::min<size_t>(4096, body->size() - offset);
        sink.write(body->data() + offset, length);
      } else {
        sink.done();
      }
      return true;
    });
  } else if (!reply->body.empty()) {
    response.set_content(reply->body, reply->contentType);
  }
}

ServerRoleSettings LoopbackServer::roleSettings() const {
  return ServerRoleSettings{"127.0.0.1", "127.0.0.1", "http", port_, port_, "http", port_};
}

void LoopbackServer::serveRole(ServerRole role) const {
  auto configuration = std::make_shared<ServerConfiguration>(*ServerConfiguration::shared());
  configuration->setSettings(role, roleSettings());
  ServerConfiguration::install(std::move(configuration));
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
