#include "platform/net/HttpTransport.h"

#include "platform/foundation/AsciiText.h"
#include "platform/foundation/CookieStorage.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileReplacement.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpError.h"
#include "platform/net/URLComponents.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova {

// Scheme, host and port of an address, as libcurl reads it; the scheme in
// lower case, the port filled in from the scheme when the address has none.
// Outside the unnamed namespace because a transfer keeps one.
struct HttpOrigin {
  std::string scheme;
  std::string host;
  std::string port;

  bool operator==(const HttpOrigin&) const = default;
};

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long the worker waits for socket activity before it looks again at
// cancels and time-outs.
constexpr int kPollMilliseconds = 20;
constexpr size_t kMaxHeaderFields = 200;

Error httpError(int64_t code, std::string message) { return Error(code, std::move(message), HttpError::kDomain); }

Error errorForCurl(CURLcode code) {
  std::string detail = curl_easy_strerror(code);
  switch (code) {
    case CURLE_URL_MALFORMAT:
      return httpError(HttpError::kBadURL, "The address is not valid: " + detail);
    case CURLE_UNSUPPORTED_PROTOCOL:
      return httpError(HttpError::kUnsupportedURL, "The address's scheme is not supported: " + detail);
    case CURLE_COULDNT_RESOLVE_HOST:
      return httpError(HttpError::kCannotFindHost, "A server with the specified host name could not be found.");
    case CURLE_COULDNT_CONNECT:
      return httpError(HttpError::kCannotConnectToHost, "Could not connect to the server.");
    case CURLE_OPERATION_TIMEDOUT:
      return httpError(HttpError::kTimedOut, "The request timed out.");
    case CURLE_TOO_MANY_REDIRECTS:
      return httpError(HttpError::kTooManyRedirects, "Too many redirects.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return httpError(HttpError::kServerCertificateUntrusted, "The server's certificate is not trusted: " + detail);
    case CURLE_SSL_CONNECT_ERROR:
      return httpError(HttpError::kSecureConnectionFailed, "A secure connection could not be made: " + detail);
    case CURLE_WEIRD_SERVER_REPLY:
      return httpError(HttpError::kBadServerResponse, "The server's reply is not valid HTTP: " + detail);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return httpError(HttpError::kConnectionLost, "The network connection was lost: " + detail);
    default:
      return httpError(HttpError::kUnknown, detail);
  }
}

// How libcurl turns away a reply header line longer than it holds.
bool isOverlongHeaderError(CURLcode code) {
#if LIBCURL_VERSION_NUM >= 0x080600
  if (code == CURLE_TOO_LARGE) return true;
#endif
  return code == CURLE_OUT_OF_MEMORY;
}

bool isRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

std::optional<std::string> urlPart(CURLU* url, CURLUPart part, unsigned int flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// The address as libcurl reads it, its scheme written out (libcurl would
// guess plain http for "host/path"); none when it cannot be read so.
UrlHandle parsedUrl(const std::string& address) {
  UrlHandle url(curl_url(), &curl_url_cleanup);
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    url.reset();
  }
  return url;
}

std::optional<std::string> schemeOf(CURLU* url) {
  auto scheme = urlPart(url, CURLUPART_SCHEME);
  if (scheme) {
    std::transform(scheme->begin(), scheme->end(), scheme->begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  }
  return scheme;
}

std::optional<HttpOrigin> originOf(const std::string& address) {
  const UrlHandle url = parsedUrl(address);
  if (!url) return std::nullopt;
  auto scheme = schemeOf(url.get());
  auto host = urlPart(url.get(), CURLUPART_HOST);
  if (!scheme || !host) return std::nullopt;
  return HttpOrigin{*scheme, *host, urlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("")};
}

// The address a request for `address` is sent to. Plain http to a host that
// is not this machine's loopback goes over TLS to the same host: the scheme
// becomes https and the rest stays as written: a written port stays, and an
// address without one goes to https's port, 443, as any https address. So
// what a request carries (the advertising identifier's cookie, tokens,
// personal data) never crosses a network in the clear, whoever named the
// address: a configured role, a server's reply, a redirect. Any other
// address as it stands; none for one libcurl cannot read.
std::optional<std::string> addressToSend(const std::string& address) {
  const UrlHandle url = parsedUrl(address);
  if (!url) return std::nullopt;
  const auto scheme = schemeOf(url.get());
  if (!scheme) return std::nullopt;
  if (*scheme != "http") return address;
  const auto host = urlPart(url.get(), CURLUPART_HOST);
  if (!host) return std::nullopt;
  if (URLComponents::isLoopbackHost(*host)) return address;
  if (curl_url_set(url.get(), CURLUPART_SCHEME, "https", 0) != CURLUE_OK) return std::nullopt;
  return urlPart(url.get(), CURLUPART_URL);
}

// The line a request waits in for a connection: "scheme://host:port" of the
// address it is sent to; empty for an address libcurl cannot read, which
// fails as soon as it starts.
std::string hostLine(const std::string& address) {
  const auto origin = originOf(address);
  if (!origin) return {};
  return origin->scheme + "://" + origin->host + ":" + origin->port;
}

bool pastDeadline(const HttpTask& task, SteadyClock::time_point madeAt) {
  return std::chrono::duration<double>(SteadyClock::now() - madeAt).count() > task.request().deadline();
}

Error cancelledError() { return httpError(HttpError::kCancelled, "The request was cancelled."); }

Error deadlineError() { return httpError(HttpError::kTimedOut, "The request took longer than it may."); }

bool isSafeHeaderText(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// The worker's side of one request.
struct HttpTransport::Transfer {
  std::shared_ptr<HttpTask> task;
  // The host line whose connection this transfer holds.
  std::string host;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  HttpResponse response;
  // The temporary file a download streams into, beside its destination.
  std::unique_ptr<FileReplacement> file;
  int64_t received = 0;  // body bytes of the current reply
  // When the request was made, which its deadline counts from; its idle
  // time-out counts from when it got its connection.
  SteadyClock::time_point started = SteadyClock::now();
  SteadyClock::time_point lastActivity = started;
  curl_off_t lastDown = 0;
  curl_off_t lastUp = 0;
  bool tooLarge = false;
  bool writeFailed = false;
  // Whether the current reply's header block has ended.
  bool headersDone = false;
  // Whether a status-only request was ended at its final reply's header block.
  bool endedAtStatus = false;
  // Redirects so far, where the request began (as sent), whether any step
  // went over TLS, and whether the request still carries its body.
  int redirects = 0;
  std::optional<HttpOrigin> firstOrigin;
  bool secure = false;
  bool sendsBody = false;

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
    discardFile();
  }

  void touch() { lastActivity = SteadyClock::now(); }

  bool idleTooLong() const {
    const auto idle = std::chrono::duration<double>(SteadyClock::now() - lastActivity).count();
    return idle > task->request().timeoutSeconds;
  }

  bool pastDeadline() const { return kestrova::pastDeadline(*task, started); }

  int64_t announcedLength() const {
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length;
  }

  // The request's own header fields, less those that describe a body when
  // none is sent, and less credentials once the request has left its origin;
  // then the shared store's cookies for `url` join the request's own.
  void setHeaders(bool sameOrigin, const std::string& url) {
    const HttpRequest& request = task->request();
    if (headerList) curl_slist_free_all(headerList);
    // No "Expect: 100-continue" round trip before large bodies.
    headerList = curl_slist_append(nullptr, "Expect:");
    std::string cookies;
    for (const auto& [name, value] : request.headers) {
      if (name.empty() || !isSafeHeaderText(name) || name.find(':') != std::string::npos || !isSafeHeaderText(value)) {
        Log::warning("Dropping an unsafe header field from the request to {}", request.url);
        continue;
      }
      if (!sendsBody && startsWithIgnoringCase(name, "Content-")) continue;
      const bool isCookie = equalsIgnoringAsciiCase(name, "Cookie");
      if (!sameOrigin && (equalsIgnoringAsciiCase(name, "Authorization") || isCookie)) continue;
      if (isCookie) {
        appendCookie(cookies, value);
      } else {
        headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
      }
    }
    appendStoredCookies(cookies, url);
    if (!cookies.empty()) headerList = curl_slist_append(headerList, ("Cookie: " + cookies).c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
  }

  static void appendCookie(std::string& cookies, std::string_view cookie) {
    if (cookie.empty()) return;
    if (!cookies.empty()) cookies += "; ";
    cookies += cookie;
  }

  // The shared store's cookies whose domain and path match the address, as
  // the platform's shared cookie store hands them to its requests.
  static void appendStoredCookies(std::string& cookies, const std::string& url) {
    const auto parts = URLComponents::parse(url);
    if (!parts || parts->host.empty()) return;
    for (const HttpCookie& cookie : CookieStorage::shared().cookiesFor(parts->host, parts->path)) {
      const std::string pair = cookie.name + "=" + cookie.value;
      if (cookie.name.empty() || !isSafeHeaderText(pair) || cookie.name.find_first_of("=;") != std::string::npos ||
          cookie.value.find(';') != std::string::npos) {
        continue;
      }
      appendCookie(cookies, pair);
    }
  }

  // The absolute address the current reply redirects to, if it does.
  std::optional<std::string> redirectTarget() const {
    if (!isRedirectStatus(status())) return std::nullopt;
    char* location = nullptr;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    if (!location) return std::nullopt;
    return std::string(location);
  }

  // Points the handle at the next address, sent where addressToSend says. A
  // redirect never leaves http and https, never goes back to plain http once
  // a step went over TLS (plain http elsewhere goes over TLS, so only a
  // loopback target can), and (as browsers do) turns a POST into a GET
  // without its body on 303, and on 301 and 302.
  std::optional<Error> prepareRedirect(const std::string& target) {
    if (++redirects > kMaxRedirects) return httpError(HttpError::kTooManyRedirects, "Too many redirects.");
    const auto address = addressToSend(target);
    const auto origin = address ? originOf(*address) : std::nullopt;
    if (!origin || (origin->scheme != "http" && origin->scheme != "https")) {
      return httpError(HttpError::kUnsupportedURL, "The server redirected the request to an address that is not http or https.");
    }
    if (secure && origin->scheme == "http") {
      return httpError(HttpError::kSecureConnectionRequired,
                       "The server redirected a secure request to an insecure address.");
    }
    secure = secure || origin->scheme == "https";
    const long code = status();
    if (code == 303 || ((code == 301 || code == 302) && task->request().method == HttpRequest::Method::Post)) {
      if (sendsBody) curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
      sendsBody = false;
    }
    curl_easy_setopt(easy, CURLOPT_URL, address->c_str());
    setHeaders(origin == firstOrigin, *address);
    // Only the final reply's fields and body count.
    response.headers.clear();
    response.body.clear();
    received = 0;
    lastDown = 0;
    lastUp = 0;
    touch();
    return std::nullopt;
  }

  long status() const {
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }

  bool streamsToFile() const {
    const long code = status();
    return task->request().destination && code >= 200 && code <= 299;
  }

  // Opens the temporary file beside the destination, so the rename that
  // replaces the destination stays within one file system.
  bool openFile() {
    file = std::make_unique<FileReplacement>(*task->request().destination);
    if (file->isOpen()) return true;
    file.reset();
    return false;
  }

  bool commitFile() {
    if (!file && !openFile()) return false;
    const bool committed = file->commit();
    file.reset();
    return committed;
  }

  void discardFile() { file.reset(); }

  // libcurl ends a body at its announced length. A reply that announces
  // more than the request takes fails at its first byte, before any file is
  // made; one without a length fails once it would pass the limit.
  bool exceedsLimit(size_t length, uint64_t limit) const {
    const int64_t announced = announcedLength();
    if (announced >= 0 && static_cast<uint64_t>(announced) > limit) return true;
    const auto kept = static_cast<uint64_t>(received);
    return kept > limit || length > limit - kept;
  }

  size_t takeBody(const char* data, size_t length) {
    touch();
    const bool toFile = streamsToFile();
    if (exceedsLimit(length, toFile ? task->request().maxFileBytes : task->request().maxBodyBytes)) {
      tooLarge = true;
      return 0;
    }
    if (toFile) {
      if ((!file && !openFile()) || !file->write(data, length)) {
        writeFailed = true;
        return 0;
      }
    } else {
      response.body.append(data, length);
    }
    received += static_cast<int64_t>(length);
    // A redirect's body is left behind with it, unreported.
    if (task->reportsProgress() && !isRedirectStatus(status())) task->reportProgress(received, announcedLength());
    return length;
  }

  // Whether a status-only request has what it wants: the header block of a
  // final reply (neither interim nor a redirect to follow).
  bool hasFinalStatus() const {
    const long code = status();
    return task->request().statusOnly && headersDone && code >= 200 && !isRedirectStatus(code);
  }

  void takeHeaderLine(std::string_view line) {
    touch();
    if (line.rfind("HTTP/", 0) == 0) {
      // A new reply begins (after an interim reply): only the final reply's
      // fields count, and so does only its body.
      response.headers.clear();
      headersDone = false;
      return;
    }
    if (trimmed(line).empty()) {
      headersDone = true;
      return;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || response.headers.size() >= kMaxHeaderFields) return;
    response.headers.emplace_back(std::string(trimmed(line.substr(0, colon))),
                                  std::string(trimmed(line.substr(colon + 1))));
  }

  // What went wrong with a transfer that ran its course, if anything.
  std::optional<Error> outcomeError(CURLcode code) {
    if (tooLarge) return httpError(HttpError::kDataLengthExceedsMaximum, "The reply is larger than the request allows.");
    if (writeFailed) return httpError(HttpError::kCannotWriteToFile, "The reply could not be written to its file.");
    if (!headersDone && isOverlongHeaderError(code)) {
      // No usable reply arrived: its status line alone tells nothing.
      response.status = 0;
      response.headers.clear();
      return httpError(HttpError::kBadServerResponse, "The server's reply has a header line that is too long.");
    }
    if (code != CURLE_OK && !endedAtStatus) return errorForCurl(code);
    if (!response.isSuccess()) {
      return httpError(HttpError::kBadServerResponse,
                       "The server answered with status " + std::to_string(response.status) + ".");
    }
    if (task->request().destination && !commitFile()) {
      return httpError(HttpError::kCannotWriteToFile, "The reply could not be written to its file.");
    }
    return std::nullopt;
  }

  static size_t onBody(char* data, size_t size, size_t count, void* user) {
    return static_cast<Transfer*>(user)->takeBody(data, size * count);
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.takeHeaderLine(std::string_view(data, size * count));
    if (transfer.hasFinalStatus()) {
      // Taking less than was given ends the transfer here.
      transfer.endedAtStatus = true;
      return 0;
    }
    return size * count;
  }

  static int onProgress(void* user, curl_off_t, curl_off_t downNow, curl_off_t, curl_off_t upNow) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (downNow != transfer.lastDown || upNow != transfer.lastUp) {
      transfer.lastDown = downNow;
      transfer.lastUp = upNow;
      transfer.touch();
    }
    return 0;
  }
};

HttpTransport& HttpTransport::shared() {
  static HttpTransport transport;
  return transport;
}

HttpTransport::HttpTransport(RunLoop& loop, std::string trustedCertificates)
    : loop_(loop), trustedCertificates_(std::move(trustedCertificates)) {
  initialiseCurlOnce();
  multi_ = curl_multi_init();
  worker_ = std::thread([this] { work(); });
}

HttpTransport::~HttpTransport() {
  stop();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpTransport::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  resetServed_.notify_all();
  if (worker_.joinable()) worker_.join();
  // The worker has let go of its requests; their handlers, and what they
  // hold, are released here on the stopping thread.
  QueuedList waiting;
  {
    std::lock_guard lock(mutex_);
    waiting.swap(waiting_);
  }
  waiting.clear();
  dropped_.clear();
}

void HttpTransport::resetForTests() {
  std::deque<std::shared_ptr<HttpTask>> released;
  uint64_t ticket = 0;
  {
    std::lock_guard lock(mutex_);
    for (auto& queued : waiting_) released.push_back(std::move(queued.task));
    waiting_.clear();
    if (!stopping_) ticket = ++resetsAsked_;
  }
  if (ticket != 0) {
    wake();
    std::unique_lock lock(mutex_);
    resetServed_.wait(lock, [&] { return stopping_ || resetsServed_ >= ticket; });
    for (auto& task : droppedByReset_) released.push_back(std::move(task));
    droppedByReset_.clear();
  }
  released.clear();  // here, with no lock held
}

std::shared_ptr<HttpTask> HttpTransport::start(HttpRequest request, HttpCallbacks callbacks) {
  auto task = std::make_shared<HttpTask>(std::move(request), std::move(callbacks), loop_);
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back({task, SteadyClock::now(), {}});
  }
  wake();
  return task;
}

void HttpTransport::wake() {
  queued_.notify_all();
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

bool HttpTransport::takeQueued(QueuedList& into, bool idle) {
  std::unique_lock lock(mutex_);
  if (idle) {
    queued_.wait(lock, [this] { return stopping_ || !waiting_.empty() || resetsAsked_ != resetsServed_; });
  }
  if (stopping_) return false;
  into.swap(waiting_);
  return true;
}

void HttpTransport::serveReset(QueuedList& fresh) {
  uint64_t asked = 0;
  {
    std::lock_guard lock(mutex_);
    if (resetsAsked_ == resetsServed_) return;
    asked = resetsAsked_;
  }
  std::deque<std::shared_ptr<HttpTask>> dropped;
  for (auto& queued : fresh) dropped.push_back(std::move(queued.task));
  fresh.clear();
  dropAll(dropped);
  {
    std::lock_guard lock(mutex_);
    for (auto& task : dropped) droppedByReset_.push_back(std::move(task));
    resetsServed_ = asked;
  }
  resetServed_.notify_all();
}

void HttpTransport::work() {
  auto* multi = static_cast<CURLM*>(multi_);
  QueuedList fresh;
  while (takeQueued(fresh, running_.empty() && waitingForHost_.empty())) {
    serveReset(fresh);
    for (auto& queued : fresh) line(std::move(queued));
    fresh.clear();
    finishStopped();
    finishStoppedWhileWaiting();
    startWaiting();
    int stillRunning = 0;
    curl_multi_perform(multi, &stillRunning);
    collectFinished();
    if (!running_.empty()) curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
  }
  dropAll(dropped_);
}

void HttpTransport::dropAll(std::deque<std::shared_ptr<HttpTask>>& into) {
  for (auto& transfer : running_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer->easy);
    into.push_back(std::move(transfer->task));
  }
  running_.clear();
  for (auto& [host, queue] : waitingForHost_) {
    for (auto& queued : queue) into.push_back(std::move(queued.task));
  }
  waitingForHost_.clear();
  connectionsInUse_.clear();
}

void HttpTransport::line(Queued queued) {
  queued.address = addressToSend(queued.task->request().url).value_or("");
  const std::string host = hostLine(queued.address);
  auto& queue = waitingForHost_[host];
  queue.push_back(std::move(queued));
}

void HttpTransport::startWaiting() {
  for (auto it = waitingForHost_.begin(); it != waitingForHost_.end();) {
    const std::string& host = it->first;
    QueuedList& queue = it->second;
    // An address that cannot be read holds no connection: it fails at once.
    while (!queue.empty() && (host.empty() || connectionsInUse_[host] < kMaxConnectionsPerHost)) {
      begin(queue.front(), host);
      queue.pop_front();
    }
    if (connectionsInUse_[host] == 0) connectionsInUse_.erase(host);
    it = queue.empty() ? waitingForHost_.erase(it) : std::next(it);
  }
}

void HttpTransport::finishStoppedWhileWaiting() {
  for (auto& [host, queue] : waitingForHost_) {
    for (auto it = queue.begin(); it != queue.end();) {
      const HttpTask& task = *it->task;
      if (!task.isCancelled() && !pastDeadline(task, it->madeAt)) {
        ++it;
        continue;
      }
      it->task->reportOutcome({}, task.isCancelled() ? cancelledError() : deadlineError());
      it = queue.erase(it);
    }
  }
}

void HttpTransport::begin(const Queued& queued, const std::string& host) {
  const std::shared_ptr<HttpTask>& task = queued.task;
  if (task->isCancelled()) {
    task->reportOutcome({}, cancelledError());
    return;
  }
  if (queued.address.empty()) {
    task->reportOutcome({}, httpError(HttpError::kBadURL, "The address is not valid."));
    return;
  }
  auto transfer = std::make_unique<Transfer>();
  transfer->task = task;
  transfer->host = host;
  transfer->started = queued.madeAt;
  transfer->easy = curl_easy_init();
  CURL* easy = transfer->easy;
  if (!easy) {
    task->reportOutcome({}, httpError(HttpError::kUnknown, "The request could not be set up."));
    return;
  }
  const HttpRequest& request = task->request();
  const long timeoutMs = static_cast<long>(std::clamp(request.timeoutSeconds, 0.001, 86400.0) * 1000);
  const DeviceInfo device = Device::current();
  const std::string agent = device.displayName + "/" + device.shortVersion;

  curl_easy_setopt(easy, CURLOPT_URL, queued.address.c_str());
  // Redirects are followed here rather than by libcurl (see prepareRedirect).
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!trustedCertificates_.empty()) {
    curl_blob authorities{const_cast<char*>(trustedCertificates_.data()), trustedCertificates_.size(),
                          CURL_BLOB_COPY};
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &authorities);
  }
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());  // copied by libcurl
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  if (request.method == HttpRequest::Method::Post) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());  // the task keeps the body alive
  }
  transfer->sendsBody = request.method == HttpRequest::Method::Post;
  transfer->firstOrigin = originOf(queued.address);
  transfer->secure = transfer->firstOrigin && transfer->firstOrigin->scheme == "https";
  transfer->setHeaders(true, queued.address);

  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
    task->reportOutcome({}, httpError(HttpError::kUnknown, "The request could not be started."));
    return;
  }
  if (!host.empty()) ++connectionsInUse_[host];
  running_.push_back(std::move(transfer));
}

void HttpTransport::finishStopped() {
  for (auto it = running_.begin(); it != running_.end();) {
    Transfer& transfer = **it;
    std::optional<Error> forced;
    if (transfer.task->isCancelled()) {
      forced = cancelledError();
    } else if (transfer.idleTooLong()) {
      forced = httpError(HttpError::kTimedOut, "The request timed out.");
    } else if (transfer.pastDeadline()) {
      forced = deadlineError();
    }
    if (!forced) {
      ++it;
      continue;
    }
    finish(transfer, CURLE_OK, std::move(forced));
    it = running_.erase(it);
  }
}

void HttpTransport::collectFinished() {
  // Copy the messages first: removing a handle invalidates its message.
  std::vector<std::pair<CURL*, CURLcode>> done;
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
    if (message->msg == CURLMSG_DONE) done.emplace_back(message->easy_handle, message->data.result);
  }
  for (const auto& [easy, code] : done) {
    auto it = std::find_if(running_.begin(), running_.end(), [easy = easy](const auto& t) { return t->easy == easy; });
    if (it == running_.end()) continue;
    std::optional<Error> error;
    if (code == CURLE_OK) {
      if (const auto target = (*it)->redirectTarget()) {
        error = followRedirect(**it, *target);
        if (!error) continue;
      }
    }
    finish(**it, code, std::move(error));
    running_.erase(it);
  }
}

std::optional<Error> HttpTransport::followRedirect(Transfer& transfer, const std::string& target) {
  auto* multi = static_cast<CURLM*>(multi_);
  curl_multi_remove_handle(multi, transfer.easy);
  if (auto error = transfer.prepareRedirect(target)) return error;
  if (curl_multi_add_handle(multi, transfer.easy) != CURLM_OK) {
    return httpError(HttpError::kUnknown, "The redirected request could not be started.");
  }
  return std::nullopt;
}

void HttpTransport::finish(Transfer& transfer, int curlCode, std::optional<Error> forced) {
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer.easy);
  if (!transfer.host.empty() && --connectionsInUse_[transfer.host] <= 0) connectionsInUse_.erase(transfer.host);
  transfer.response.status = transfer.status();
  char* url = nullptr;
  curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &url);
  transfer.response.url = url ? url : transfer.task->request().url;

  std::optional<Error> error = forced ? std::move(forced) : transfer.outcomeError(static_cast<CURLcode>(curlCode));
  transfer.discardFile();
  transfer.task->reportOutcome(std::move(transfer.response), std::move(error));
}

}  // namespace kestrova
