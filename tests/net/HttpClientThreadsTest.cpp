#include "platform/foundation/CookieStorage.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpTransport.h"
#include "testkit/FirstBytesListener.h"
#include "testkit/LoopbackServer.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kestrova {
namespace {

using test::LoopbackServer;

// What one request reported, all of it noted on the thread that delivered it.
struct Outcome {
  int successes = 0;
  int failures = 0;
  HttpResponse response;
  Error error;
  std::vector<std::pair<int64_t, int64_t>> progress;
  bool allOnTestThread = true;

  bool done() const { return successes + failures > 0; }
};

class HttpClientTest : public test::PlatformTest {
 protected:
  HttpCallbacks record(Outcome& outcome) {
    const auto testThread = std::this_thread::get_id();
    HttpCallbacks callbacks;
    callbacks.success = [&outcome, testThread](const HttpResponse& response) {
      outcome.allOnTestThread &= std::this_thread::get_id() == testThread;
      ++outcome.successes;
      outcome.response = response;
    };
    callbacks.failure = [&outcome, testThread](const HttpResponse& response, const Error& error) {
      outcome.allOnTestThread &= std::this_thread::get_id() == testThread;
      ++outcome.failures;
      outcome.response = response;
      outcome.error = error;
    };
    callbacks.progress = [&outcome, testThread](int64_t read, int64_t expected) {
      outcome.allOnTestThread &= std::this_thread::get_id() == testThread;
      outcome.progress.emplace_back(read, expected);
    };
    return callbacks;
  }

  // Waits for the outcome, then gives stray reports a moment to show up.
  void settle(const Outcome& outcome) {
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    runLoopFor(0.1);
    EXPECT_EQ(outcome.successes + outcome.failures, 1);
    EXPECT_TRUE(outcome.allOnTestThread);
  }

  // Whether `count` requests have reached server_, waited for until they
  // have. `pending` are requests among them that the server holds or never
  // answers, so none may end before it arrives: one that does (sent where
  // the server cannot read it) fails the wait at once, saying how it ended.
  testing::AssertionResult requestsReachTheServer(size_t count, std::span<const Outcome> pending) {
    const auto ended = [&] { return std::find_if(pending.begin(), pending.end(), [](const Outcome& o) { return o.done(); }); };
    const auto arrived = [&] { return server_.requests().size() >= count; };
    if (!waitFor([&] { return arrived() || ended() != pending.end(); })) {
      return testing::AssertionFailure() << server_.requests().size() << " of " << count << " requests arrived";
    }
    if (arrived()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "a request ended before it reached the server: " << ended()->error.message;
  }
  testing::AssertionResult reachesTheServer(const Outcome& outcome) {
    return requestsReachTheServer(server_.requests().size() + 1, std::span(&outcome, 1));
  }

  // Downloads package.db over a file holding "old content", the server
  // answering `reply`; the outcome once settled.
  Outcome downloadOverAnOldFile(const LoopbackServer::Reply& reply) {
    server_.answer("/package.db", reply);
    std::ofstream(downloaded()) << "old content";
    HttpClient client(server_.url(), transport_);
    Outcome outcome;
    client.download("package.db", downloaded(), record(outcome));
    settle(outcome);
    return outcome;
  }
  std::filesystem::path downloaded() const { return root() / "package.db"; }

  // Only the destination is left in the root: no temporary file remains.
  size_t filesInRoot() const { return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(root()), {})); }

  static std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }

  LoopbackServer server_;
  HttpTransport transport_;
};

TEST_F(HttpClientTest, FormPostSendsEncodedFieldsInOrder) {
  server_.answer("/api/tracker/android", LoopbackServer::Reply::with(201, "stored"));
  HttpClient client(server_.url("/api/tracker"), transport_);
  Outcome outcome;
  const FormFields fields = {{"uuid", "ABC-123"}, {"xml", "a+b/c= d&e"}, {"empty", ""}, {"utf8", "Zo\xC3\xAB"}};
  client.postForm("android", fields, record(outcome));
  settle(outcome);

  EXPECT_EQ(outcome.successes, 1);
  EXPECT_EQ(outcome.response.status, 201);
  EXPECT_EQ(outcome.response.body, "stored");
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/api/tracker/android");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
  EXPECT_EQ(requests[0].form, fields);
}

TEST_F(HttpClientTest, JsonPostSendsTheDocument) {
  server_.answer("/api/analytics/unregisteredviews", LoopbackServer::Reply::with(200, R"({"ok":true})").type("application/json"));
  HttpClient client(server_.url("/api/analytics"), transport_);
  Outcome outcome;
  const nlohmann::json body = {{"deviceUuid", "X"}, {"searches", {{{"text", "sm\"ith"}, {"count", 3}}}}};
  client.postJson("unregisteredviews", body, record(outcome));
  settle(outcome);

  EXPECT_EQ(outcome.successes, 1);
  EXPECT_EQ(nlohmann::json::parse(outcome.response.body), nlohmann::json({{"ok", true}}));
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(nlohmann::json::parse(requests[0].body), body);
}

TEST_F(HttpClientTest, GetRevalidatesWithTheEntityTag) {
  struct Case {
    std::string tagSent;
    int status;
    bool success;
  };
  const Case cases[] = {{"", 200, true}, {"\"v7\"", 304, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tagSent);
    server_.answer("/magazine/header.json", LoopbackServer::Reply::with(c.status, c.status == 200 ? "{}" : "")
                                                .header("ETag", "\"v7\""));
    HttpClient client(server_.url(), transport_);
    Outcome outcome;
    client.get("/magazine/header.json", c.tagSent, record(outcome));
    settle(outcome);
    EXPECT_EQ(outcome.successes, c.success ? 1 : 0);
    EXPECT_EQ(outcome.response.status, c.status);
    EXPECT_EQ(outcome.response.entityTag(), "\"v7\"");
    if (!c.success) {
      EXPECT_EQ(outcome.error.code, HttpError::kBadServerResponse);
    }
    ASSERT_FALSE(server_.requests().empty()) << "the request never arrived";
    EXPECT_EQ(server_.requests().back().header("If-None-Match"),
              c.tagSent.empty() ? std::nullopt : std::optional<std::string>(c.tagSent));
  }
}

TEST_F(HttpClientTest, DownloadStreamsIntoTheFileWithProgress) {
  const std::string payload(300'000, 'x');
  struct Case {
    bool withoutLength;
    int64_t expected;
  };
  for (const Case c : {Case{false, 300'000}, Case{true, -1}}) {
    SCOPED_TRACE(c.withoutLength);
    auto reply = LoopbackServer::Reply::with(200, payload);
    const Outcome outcome = downloadOverAnOldFile(c.withoutLength ? reply.chunked() : reply);

    EXPECT_EQ(outcome.successes, 1);
    EXPECT_TRUE(outcome.response.body.empty());
    EXPECT_EQ(readFile(downloaded()), payload);
    ASSERT_FALSE(outcome.progress.empty());
    EXPECT_EQ(outcome.progress.back(), std::make_pair(int64_t{300'000}, c.expected));
    for (size_t i = 1; i < outcome.progress.size(); ++i) {
      EXPECT_LT(outcome.progress[i - 1].first, outcome.progress[i].first);
    }
  }
}

// A successful reply replaces the file with its body, whatever its length:
// an empty body leaves an empty file, and no temporary file is left.
TEST_F(HttpClientTest, DownloadReplacesTheFileWithTheBodyEmptyOrNot) {
  struct Case {
    std::string name;
    std::string body;
    bool withoutLength;
  };
  const Case cases[] = {
      {"empty", "", false},
      {"empty, in chunks", "", true},
      {"one byte", "x", false},
      {"some bytes, in chunks", "some bytes", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = LoopbackServer::Reply::with(200, c.body);
    const Outcome outcome = downloadOverAnOldFile(c.withoutLength ? reply.chunked() : reply);

    EXPECT_EQ(outcome.successes, 1) << outcome.error.message;
    EXPECT_EQ(outcome.response.status, 200);
    EXPECT_EQ(readFile(downloaded()), c.body);
    EXPECT_EQ(filesInRoot(), 1u) << "no temporary file is left";
  }
}

TEST_F(HttpClientTest, FailedDownloadKeepsTheOldFile) {
  const Outcome outcome = downloadOverAnOldFile(LoopbackServer::Reply::with(404, "not here"));

  EXPECT_EQ(outcome.failures, 1);
  EXPECT_EQ(outcome.response.status, 404);
  EXPECT_EQ(readFile(downloaded()), "old content");
  EXPECT_EQ(filesInRoot(), 1u) << "no temporary file is left";
}

TEST_F(HttpClientTest, NetworkFailuresReportTheirCodes) {
  server_.answer("/silent", LoopbackServer::Reply::with(200).delayed(-1));
  server_.answer("/huge", LoopbackServer::Reply::with(200, std::string(2000, 'h')));
  struct Case {
    std::string name;
    std::string url;
    size_t maxBody;
    int64_t code;
    // Generous, so that a loaded machine never turns the other failures into time-outs.
    double timeout = 10;
  };
  const Case cases[] = {
      {"server never answers", server_.url("/silent"), 1000, HttpError::kTimedOut, 0.3},
      {"connection refused", "http://127.0.0.1:" + std::to_string(LoopbackServer::unusedPort()) + "/x", 1000,
       HttpError::kCannotConnectToHost},
      {"reply too large", server_.url("/huge"), 1000, HttpError::kDataLengthExceedsMaximum},
      {"scheme other than http", "ftp://127.0.0.1/x", 1000, HttpError::kUnsupportedURL},
      // The plain server drops the handshake it cannot read within a second.
      {"https to a plain server", "https://127.0.0.1:" + std::to_string(server_.port()) + "/huge", 1000,
       HttpError::kSecureConnectionFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest request;
    request.url = c.url;
    request.timeoutSeconds = c.timeout;
    request.maxBodyBytes = c.maxBody;
    Outcome outcome;
    transport_.start(request, record(outcome));
    settle(outcome);
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error.code, c.code);
    EXPECT_EQ(outcome.error.domain, HttpError::kDomain);
  }
}

TEST_F(HttpClientTest, CancelReportsOnceAsCancelled) {
  server_.answer("/silent", LoopbackServer::Reply::with(200).delayed(-1));
  HttpClient client(server_.url(), transport_);
  Outcome outcome;
  auto task = client.get("silent", "", record(outcome));
  ASSERT_TRUE(reachesTheServer(outcome));
  task->cancel();
  task->cancel();
  settle(outcome);
  EXPECT_EQ(outcome.failures, 1);
  EXPECT_EQ(outcome.error.code, HttpError::kCancelled);
}

// Notes where the last holder of a request's handlers let go of them.
struct Witness {
  Witness(std::mutex* m, std::vector<std::thread::id>* r) : mutex(m), releases(r) {}
  Witness(const Witness&) = delete;
  std::mutex* mutex;
  std::vector<std::thread::id>* releases;
  ~Witness() {
    std::lock_guard lock(*mutex);
    releases->push_back(std::this_thread::get_id());
  }
};

TEST_F(HttpClientTest, StopReleasesEveryRequestOnTheStoppingThread) {
  server_.answer("/silent", LoopbackServer::Reply::with(200).delayed(-1));
  std::mutex mutex;
  std::vector<std::thread::id> releases;
  auto transport = std::make_unique<HttpTransport>();
  Outcome outcome;
  const auto start = [&](const std::string& path) {
    HttpCallbacks callbacks = record(outcome);
    callbacks.progress = nullptr;
    auto witness = std::make_shared<Witness>(&mutex, &releases);
    callbacks.failure = [witness, inner = callbacks.failure](const HttpResponse& r, const Error& e) { inner(r, e); };
    HttpRequest request;
    request.url = server_.url(path);
    request.timeoutSeconds = 60;
    transport->start(request, std::move(callbacks));
  };
  start("/silent");
  ASSERT_TRUE(reachesTheServer(outcome));
  transport->stop();
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(releases, std::vector<std::thread::id>{std::this_thread::get_id()}) << "the running request";
  }
  start("/silent");  // after the stop: never sent, released with the transport
  transport.reset();
  RunLoop::main().drain();
  std::lock_guard lock(mutex);
  EXPECT_EQ(releases, std::vector<std::thread::id>(2, std::this_thread::get_id()));
  EXPECT_FALSE(outcome.done()) << "a stopped request reports nothing";
  EXPECT_EQ(server_.requests().size(), 1u);
}

// Between two tests: a request still on its way is dropped unreported, its
// handlers released on the resetting thread, and the transport goes on
// serving the requests that follow.
TEST_F(HttpClientTest, AResetDropsWhatIsUnderWayAndKeepsServing) {
  server_.answer("/silent", LoopbackServer::Reply::with(200).delayed(-1));
  server_.answer("/a", LoopbackServer::Reply::with(200, "A"));
  std::mutex mutex;
  std::vector<std::thread::id> releases;
  Outcome dropped;
  {
    HttpCallbacks callbacks = record(dropped);
    auto witness = std::make_shared<Witness>(&mutex, &releases);
    callbacks.failure = [witness, inner = callbacks.failure](const HttpResponse& r, const Error& e) { inner(r, e); };
    HttpRequest request;
    request.url = server_.url("/silent");
    request.timeoutSeconds = 60;
    transport_.start(request, std::move(callbacks));
  }
  ASSERT_TRUE(reachesTheServer(dropped));
  transport_.resetForTests();
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(releases, std::vector<std::thread::id>{std::this_thread::get_id()});
  }

  Outcome next;
  HttpClient(server_.url(), transport_).get("a", "", record(next));
  settle(next);
  EXPECT_EQ(next.successes, 1);
  EXPECT_EQ(next.response.body, "A");
  EXPECT_FALSE(dropped.done()) << "a dropped request reports nothing";
}

TEST_F(HttpClientTest, HeaderWithALineBreakIsNotSent) {
  server_.answer("/feed.json", LoopbackServer::Reply::with(200, "{}"));
  HttpClient client(server_.url(), transport_);
  Outcome outcome;
  client.get("feed.json", "tag\r\nX-Injected: yes", record(outcome));
  settle(outcome);
  EXPECT_EQ(outcome.successes, 1);
  const auto request = server_.requests().at(0);
  EXPECT_EQ(request.header("X-Injected"), std::nullopt);
  EXPECT_EQ(request.header("If-None-Match"), std::nullopt);
  EXPECT_TRUE(logged("Dropping an unsafe header field"));
}

TEST_F(HttpClientTest, ManyRequestsAtOnceEachReportOnce) {
  server_.answer("/a", LoopbackServer::Reply::with(200, "A"));
  server_.answer("/slow", LoopbackServer::Reply::with(200, "S").delayed(0.2));
  HttpClient client(server_.url(), transport_);
  std::vector<Outcome> outcomes(20);
  for (size_t i = 0; i < outcomes.size(); ++i) {
    client.postForm(i % 4 == 0 ? "slow" : "a", {{"n", std::to_string(i)}}, record(outcomes[i]));
  }
  ASSERT_TRUE(waitFor([&] { return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o.done(); }); }));
  runLoopFor(0.1);
  for (size_t i = 0; i < outcomes.size(); ++i) {
    EXPECT_EQ(outcomes[i].successes, 1);
    EXPECT_EQ(outcomes[i].failures, 0);
    EXPECT_EQ(outcomes[i].response.body, i % 4 == 0 ? "S" : "A");
  }
  EXPECT_LE(server_.mostConnectionsAtOnce(), HttpTransport::kMaxConnectionsPerHost);
}

// Replies that wait until the test lets them go, one at a time or all.
class HeldReplies {
 public:
  LoopbackServer::Reply hold() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return releases_ > 0 || all_; });
    if (!all_) --releases_;
    return LoopbackServer::Reply::with(200, "ok");
  }
  void releaseOne() { update([this] { ++releases_; }); }
  void releaseAll() { update([this] { all_ = true; }); }

 private:
  void update(const std::function<void()>& change) {
    {
      std::lock_guard lock(mutex_);
      change();
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int releases_ = 0;
  bool all_ = false;
};

class HttpConnectionsTest : public HttpClientTest {
 protected:
  static constexpr int kPerHost = HttpTransport::kMaxConnectionsPerHost;

  void SetUp() override {
    HttpClientTest::SetUp();
    server_.route("/held/*", [held = held_](const LoopbackServer::Request&) { return held->hold(); });
    server_.answer("/quick", LoopbackServer::Reply::with(200, "quick"));
  }
  void TearDown() override {
    held_->releaseAll();
    late_->releaseAll();
    HttpClientTest::TearDown();
  }

  std::shared_ptr<HttpTask> get(const std::string& path, Outcome& outcome, double timeoutSeconds = 60,
                                std::optional<double> deadlineSeconds = std::nullopt) {
    HttpRequest request;
    request.url = server_.url(path);
    request.timeoutSeconds = timeoutSeconds;
    request.deadlineSeconds = deadlineSeconds;
    return transport_.start(request, record(outcome));
  }
  // Fills every connection to the server with a reply held back.
  void fillEveryConnection(std::vector<Outcome>& outcomes) {
    const size_t before = server_.requests().size();
    for (int i = 0; i < kPerHost; ++i) get("/held/" + std::to_string(i), outcomes[i]);
    ASSERT_TRUE(requestsReachTheServer(before + kPerHost, std::span(outcomes).first(kPerHost)));
  }
  bool allDone(const std::vector<Outcome>& outcomes) {
    return waitFor([&] { return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o.done(); }); });
  }
  bool reached(const std::string& path) const {
    const auto requests = server_.requests();
    return std::any_of(requests.begin(), requests.end(), [&](const auto& r) { return r.path == path; });
  }

  std::shared_ptr<HeldReplies> held_ = std::make_shared<HeldReplies>();
  // Replies to "/late", let go apart from the others.
  std::shared_ptr<HeldReplies> late_ = std::make_shared<HeldReplies>();
};

// Fifty requests at once: six go out, and each reply lets the next in line go.
TEST_F(HttpConnectionsTest, AHostGetsSixConnectionsAndTheOtherRequestsWaitInOrder) {
  std::vector<Outcome> outcomes(50);
  for (size_t i = 0; i < outcomes.size(); ++i) get("/held/" + std::to_string(i), outcomes[i]);
  ASSERT_TRUE(requestsReachTheServer(kPerHost, outcomes));
  std::set<std::string> first;
  for (const auto& request : server_.requests()) first.insert(request.path);
  EXPECT_EQ(first, (std::set<std::string>{"/held/0", "/held/1", "/held/2", "/held/3", "/held/4", "/held/5"}));
  for (size_t next = kPerHost; next < outcomes.size(); ++next) {
    held_->releaseOne();
    // Those sent so far may end now; the rest are still held.
    ASSERT_TRUE(requestsReachTheServer(next + 1, std::span(outcomes).subspan(next)));
    EXPECT_EQ(server_.requests()[next].path, "/held/" + std::to_string(next));
  }
  held_->releaseAll();
  ASSERT_TRUE(allDone(outcomes));
  for (const auto& outcome : outcomes) EXPECT_EQ(outcome.successes, 1);
  EXPECT_EQ(server_.requests().size(), outcomes.size());
  EXPECT_EQ(server_.mostConnectionsAtOnce(), kPerHost);
}

// A request cancelled, or past its deadline, while it waits for a connection
// reports once and is never sent; the one behind it takes its place.
TEST_F(HttpConnectionsTest, ARequestEndedWhileWaitingNeverReachesTheServer) {
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "past its deadline");
    server_.route("/held/*", [held = held_](const LoopbackServer::Request&) { return held->hold(); });
    std::vector<Outcome> outcomes(kPerHost + 2);
    fillEveryConnection(outcomes);
    Outcome& ended = outcomes[kPerHost];
    auto task = get("/ended", ended, 60, cancel ? std::nullopt : std::optional<double>(0.2));
    get("/quick", outcomes[kPerHost + 1]);
    if (cancel) task->cancel();
    ASSERT_TRUE(waitFor([&] { return ended.done(); }));
    EXPECT_EQ(ended.failures, 1);
    EXPECT_EQ(ended.error.code, cancel ? HttpError::kCancelled : HttpError::kTimedOut);
    held_->releaseAll();
    ASSERT_TRUE(allDone(outcomes));
    EXPECT_FALSE(reached("/ended"));
    EXPECT_EQ(outcomes[kPerHost + 1].response.body, "quick");
    held_ = std::make_shared<HeldReplies>();
    transport_.resetForTests();
  }
}

// The time a request waits for a connection is not idle time: a request
// behind slow replies gets its whole idle time-out once it is sent.
TEST_F(HttpConnectionsTest, WaitingBehindSlowRepliesIsNotIdleTime) {
  std::vector<Outcome> outcomes(kPerHost + 1);
  fillEveryConnection(outcomes);
  Outcome& behind = outcomes[kPerHost];
  // Long enough for the reply on a loaded machine once the request is sent.
  const double idleTimeout = 3;
  get("/quick", behind, idleTimeout);
  std::this_thread::sleep_for(std::chrono::duration<double>(idleTimeout * 1.5));
  drain();
  EXPECT_FALSE(behind.done()) << "it still waits for a connection";
  held_->releaseAll();
  ASSERT_TRUE(allDone(outcomes));
  EXPECT_EQ(behind.successes, 1);
  EXPECT_EQ(behind.response.body, "quick");
}

// Each host has connections of its own: a host whose six are busy holds up
// no other.
TEST_F(HttpConnectionsTest, AnotherHostDoesNotWait) {
  std::vector<Outcome> outcomes(kPerHost + 1);
  fillEveryConnection(outcomes);
  LoopbackServer other;
  other.answer("/quick", LoopbackServer::Reply::with(200, "other"));
  HttpRequest request;
  request.url = other.url("/quick");
  transport_.start(request, record(outcomes[kPerHost]));
  ASSERT_TRUE(waitFor([&] { return outcomes[kPerHost].done(); }));
  EXPECT_EQ(outcomes[kPerHost].response.body, "other");
  held_->releaseAll();
  ASSERT_TRUE(allDone(outcomes));
}

// The overall deadline counts the wait for a connection. A request with a
// 0.8 s deadline waits 0.6 s behind six others, gets its connection, and is
// answered 0.4 s later, at 1.0 s: it has timed out. Its answer is let go
// only once the test has seen 1.0 s pass since the request was made, so a
// slow machine can only make it wait longer; there it may even time out
// still waiting, which is the same outcome.
TEST_F(HttpConnectionsTest, TheDeadlineCountsTheWaitForAConnection) {
  constexpr double kDeadline = 0.8;
  constexpr double kWait = 0.6;
  constexpr double kAnswerAfter = 0.4;
  server_.route("/late", [late = late_](const LoopbackServer::Request&) { return late->hold(); });
  std::vector<Outcome> outcomes(kPerHost + 1);
  fillEveryConnection(outcomes);
  Outcome& behind = outcomes[kPerHost];
  get("/late", behind, 60, kDeadline);
  // Taken after the request was made, so the request is at least this old.
  const auto made = std::chrono::steady_clock::now();
  const auto age = [made] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count(); };

  ASSERT_TRUE(waitFor([&] { return age() > kWait; }));
  held_->releaseOne();
  ASSERT_TRUE(waitFor([&] { return reached("/late") || behind.done(); }));
  ASSERT_TRUE(waitFor([&] { return behind.done() || age() > kWait + kAnswerAfter; }));
  late_->releaseAll();
  ASSERT_TRUE(waitFor([&] { return behind.done(); }));
  EXPECT_EQ(behind.failures, 1);
  EXPECT_EQ(behind.error.code, HttpError::kTimedOut);
  EXPECT_EQ(behind.error.message, "The request took longer than it may.");
  held_->releaseAll();
  ASSERT_TRUE(allDone(outcomes));
}

// A reset drops the six transfers under way to a host and gives back their
// connections: the next request to that host goes out, not behind six that
// are gone.
TEST_F(HttpConnectionsTest, AfterAResetTheNextRequestToTheHostGoesOut) {
  std::vector<Outcome> outcomes(kPerHost + 1);
  fillEveryConnection(outcomes);
  transport_.resetForTests();
  Outcome& next = outcomes[kPerHost];
  get("/quick", next);
  ASSERT_TRUE(waitFor([&] { return next.done(); }));
  EXPECT_EQ(next.successes, 1);
  EXPECT_EQ(next.response.body, "quick");
  for (int i = 0; i < kPerHost; ++i) EXPECT_FALSE(outcomes[i].done()) << "a dropped request reports nothing";
}

// The test servers take a burst of connections at once, more than the short
// listen queue their library is built with, without the kernel dropping any
// to be sent again a second later.
TEST(LoopbackServerTest, ABurstOfConnectionsIsTakenAtOnce) {
  LoopbackServer server;
  constexpr int kBurst = 200;
  std::vector<int> sockets;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(server.port()));
  for (int i = 0; i < kBurst; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    sockets.push_back(fd);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  }
  // A dropped connection is tried again only after a second: every one has
  // been taken long before that.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
  int connected = 0;
  for (const int fd : sockets) {
    pollfd pending{fd, POLLOUT, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (::poll(&pending, 1, static_cast<int>(std::max<int64_t>(0, left.count()))) != 1) continue;
    int error = 0;
    socklen_t length = sizeof(error);
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    connected += error == 0;
  }
  for (const int fd : sockets) ::close(fd);
  EXPECT_EQ(connected, kBurst);
}

TEST_F(HttpClientTest, RedirectsNeverLowerTheScheme) {
  LoopbackServer secure(LoopbackServer::Scheme::Https);
  HttpTransport trusting(RunLoop::main(), secure.certificatePem());
  const auto redirect = [](const std::string& to) { return LoopbackServer::Reply::with(302).header("Location", to); };
  server_.answer("/target", LoopbackServer::Reply::with(200, "plain"));
  secure.answer("/target", LoopbackServer::Reply::with(200, "secure"));
  secure.answer("/down", redirect(server_.url("/target")));
  secure.answer("/across", redirect(secure.url("/target")));
  server_.answer("/hop", redirect(server_.url("/target")));
  server_.answer("/up", redirect(secure.url("/down")));
  struct Case {
    std::string name;
    std::string url;
    std::string body;  // empty: the request fails as insecure
  };
  const Case cases[] = {
      {"https to http", secure.url("/down"), ""},
      {"http to https to http", server_.url("/up"), ""},
      {"https to https", secure.url("/across"), "secure"},
      {"http to http", server_.url("/hop"), "plain"},
  };
  const auto plainTargetRequests = [&] {
    const auto requests = server_.requests();
    return std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.path == "/target"; });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plainTargetsBefore = plainTargetRequests();
    HttpRequest request;
    request.url = c.url;
    Outcome outcome;
    trusting.start(request, record(outcome));
    settle(outcome);
    if (c.body.empty()) {
      EXPECT_EQ(outcome.failures, 1);
      EXPECT_EQ(outcome.error.code, HttpError::kSecureConnectionRequired);
      EXPECT_EQ(plainTargetRequests(), plainTargetsBefore) << "nothing is sent in the clear";
    } else {
      EXPECT_EQ(outcome.successes, 1);
      EXPECT_EQ(outcome.response.body, c.body);
      EXPECT_EQ(outcome.response.url.substr(outcome.response.url.rfind('/')), "/target");
    }
  }
}

// Plain http leaves this machine for no request: to another host (this
// machine's own outside address stands for one) it goes over TLS to the same
// host and port, whether the request named the address or a redirect did,
// from plain http or from https. The connection there begins with a TLS
// handshake, never with a request in the clear. Plain http to loopback stays
// plain http; an address without a scheme (which libcurl would send as plain
// http) goes nowhere.
TEST_F(HttpClientTest, PlainHttpToAnotherHostGoesOutOverTls) {
  const auto outside = test::FirstBytesListener::nonLoopbackIPv4();
  if (!outside) GTEST_SKIP() << "this machine has no address but loopback";
  test::FirstBytesListener listener(*outside);
  ASSERT_NE(listener.port(), 0);
  const std::string elsewhere = *outside + ":" + std::to_string(listener.port()) + "/files/banner320.png";
  CookieStorage::shared().setCookie({"aid", "6D0E4F2A-1B3C-4D5E-8F90-A1B2C3D4E5F6", *outside, "/", std::nullopt});
  LoopbackServer secure(LoopbackServer::Scheme::Https);
  HttpTransport trusting(RunLoop::main(), secure.certificatePem());
  const auto redirect = [](const std::string& to) { return LoopbackServer::Reply::with(302).header("Location", to); };
  server_.answer("/away", redirect("http://" + elsewhere));
  secure.answer("/away", redirect("http://" + elsewhere));
  server_.answer("/page", LoopbackServer::Reply::with(200, "plain"));
  const std::string localhost = "http://localhost:" + std::to_string(server_.port()) + "/page";
  enum class Goes { OverTls, InTheClearHere, Nowhere };
  struct Case {
    std::string name;
    std::string url;
    Goes goes;
  };
  const Case cases[] = {
      {"plain http elsewhere", "http://" + elsewhere, Goes::OverTls},
      {"loopback http redirected to plain http elsewhere", server_.url("/away"), Goes::OverTls},
      {"https redirected to plain http elsewhere", secure.url("/away"), Goes::OverTls},
      {"loopback http", server_.url("/page"), Goes::InTheClearHere},
      {"localhost http", localhost, Goes::InTheClearHere},
      {"no scheme", elsewhere, Goes::Nowhere},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t connectionsBefore = listener.received().size();
    HttpRequest request;
    request.url = c.url;
    Outcome outcome;
    trusting.start(request, record(outcome));
    if (c.goes == Goes::OverTls) {
      // The listener closes the connection it takes, which fails the
      // request; a request that fails before it gets there ends the wait too.
      ASSERT_TRUE(waitFor([&] { return listener.received().size() > connectionsBefore || outcome.done(); }));
      ASSERT_EQ(listener.received().size(), connectionsBefore + 1)
          << "the host was not reached: " << outcome.error.message;
      const std::string first = listener.received().back();
      ASSERT_FALSE(first.empty());
      EXPECT_EQ(first.front(), '\x16') << "not a TLS handshake: " << testing::PrintToString(first);
    }
    settle(outcome);
    EXPECT_EQ(listener.received().size(), connectionsBefore + (c.goes == Goes::OverTls ? 1 : 0));
    switch (c.goes) {
      case Goes::OverTls:
        EXPECT_EQ(outcome.failures, 1) << "the listener never answers";
        break;
      case Goes::InTheClearHere:
        EXPECT_EQ(outcome.successes, 1);
        EXPECT_EQ(outcome.response.body, "plain");
        EXPECT_EQ(outcome.response.url, c.url);
        break;
      case Goes::Nowhere:
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.error.code, HttpError::kBadURL);
        break;
    }
  }
}

// Sent over TLS, a plain http request is the same request: to the same host
// and port, the certificate checked, with the shared store's cookies for the
// host (the advertising identifier's "aid" among them); its reply's address
// says https.
TEST_F(HttpClientTest, PlainHttpSentOverTlsKeepsItsHostPortAndCookies) {
  const auto outside = test::FirstBytesListener::nonLoopbackIPv4();
  if (!outside) GTEST_SKIP() << "this machine has no address but loopback";
  LoopbackServer elsewhere(LoopbackServer::Scheme::Https, 0, *outside);
  ASSERT_TRUE(elsewhere.listening());
  elsewhere.answer("/files/banner320.png", LoopbackServer::Reply::with(200, "image"));
  HttpTransport trusting(RunLoop::main(), elsewhere.certificatePem());
  CookieStorage::shared().setCookie({"aid", "6D0E4F2A-1B3C-4D5E-8F90-A1B2C3D4E5F6", *outside, "/", std::nullopt});
  const std::string address = *outside + ":" + std::to_string(elsewhere.port()) + "/files/banner320.png";
  struct Case {
    std::string name;
    HttpTransport* transport;
    bool trusted;
  };
  for (const Case& c : {Case{"certificate trusted", &trusting, true}, Case{"certificate unknown", &transport_, false}}) {
    SCOPED_TRACE(c.name);
    const size_t before = elsewhere.requests().size();
    HttpRequest request;
    request.url = "http://" + address;
    Outcome outcome;
    c.transport->start(request, record(outcome));
    settle(outcome);
    if (!c.trusted) {
      EXPECT_EQ(outcome.failures, 1);
      EXPECT_EQ(outcome.error.code, HttpError::kServerCertificateUntrusted);
      EXPECT_EQ(elsewhere.requests().size(), before);
      continue;
    }
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.response.body, "image");
    EXPECT_EQ(outcome.response.url, "https://" + address);
    ASSERT_EQ(elsewhere.requests().size(), before + 1);
    EXPECT_EQ(elsewhere.requests().back().header("Cookie"), "aid=6D0E4F2A-1B3C-4D5E-8F90-A1B2C3D4E5F6");
  }
}

// Only http and https go out. An address in another scheme on another host
// (this machine's outside address stands for one), named or reached by a
// redirect, fails as unsupported: it is never taken for plain http and sent
// over TLS, and nothing reaches the host.
TEST_F(HttpClientTest, AnotherSchemeOnAnotherHostIsRefusedNotSentOverTls) {
  const auto outside = test::FirstBytesListener::nonLoopbackIPv4();
  if (!outside) GTEST_SKIP() << "this machine has no address but loopback";
  test::FirstBytesListener listener(*outside);
  ASSERT_NE(listener.port(), 0);
  const std::string elsewhere = *outside + ":" + std::to_string(listener.port()) + "/files/banner320.png";
  LoopbackServer secure(LoopbackServer::Scheme::Https);
  HttpTransport trusting(RunLoop::main(), secure.certificatePem());
  const auto redirect = [](const std::string& to) { return LoopbackServer::Reply::with(302).header("Location", to); };
  for (const std::string scheme : {"ftp", "ws"}) {
    server_.answer("/" + scheme, redirect(scheme + "://" + elsewhere));
    secure.answer("/" + scheme, redirect(scheme + "://" + elsewhere));
  }
  const std::pair<std::string, std::string> cases[] = {
      {"ftp named", "ftp://" + elsewhere},
      {"ws named", "ws://" + elsewhere},
      {"loopback http redirected to ftp", server_.url("/ftp")},
      {"loopback http redirected to ws", server_.url("/ws")},
      {"https redirected to ftp", secure.url("/ftp")},
  };
  for (const auto& [name, url] : cases) {
    SCOPED_TRACE(name);
    HttpRequest request;
    request.url = url;
    Outcome outcome;
    const size_t before = listener.received().size();
    trusting.start(request, record(outcome));
    // The listener takes and closes every connection meanwhile, so a request
    // that reaches the host ends at once instead of waiting for a reply.
    ASSERT_TRUE(waitFor([&] {
      listener.received();
      return outcome.done();
    }));
    settle(outcome);
    EXPECT_EQ(listener.received().size(), before) << "the host was reached";
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error.code, HttpError::kUnsupportedURL) << outcome.error.message;
  }
}

// Plain http without a port, sent over TLS, goes where https without a port
// goes: port 443 of the host, not the http port its scheme named. Named or
// reached by a redirect, the connection on 443 begins with a TLS handshake.
TEST_F(HttpClientTest, PlainHttpWithoutAPortGoesOverTlsToPort443) {
  const auto outside = test::FirstBytesListener::nonLoopbackIPv4();
  if (!outside) GTEST_SKIP() << "this machine has no address but loopback";
  test::FirstBytesListener httpsPort(*outside, 443);
  if (httpsPort.port() == 0) GTEST_SKIP() << "port 443 of " << *outside << " cannot be listened on here";
  const std::string elsewhere = "http://" + *outside + "/files/banner320.png";
  LoopbackServer secure(LoopbackServer::Scheme::Https);
  HttpTransport trusting(RunLoop::main(), secure.certificatePem());
  server_.answer("/away", LoopbackServer::Reply::with(302).header("Location", elsewhere));
  secure.answer("/away", LoopbackServer::Reply::with(302).header("Location", elsewhere));
  const std::pair<std::string, std::string> cases[] = {
      {"named", elsewhere},
      {"loopback http redirected", server_.url("/away")},
      {"https redirected", secure.url("/away")},
  };
  for (const auto& [name, url] : cases) {
    SCOPED_TRACE(name);
    const size_t before = httpsPort.received().size();
    HttpRequest request;
    request.url = url;
    Outcome outcome;
    trusting.start(request, record(outcome));
    // The listener takes the connection and closes it, which fails the
    // request; sent anywhere else, the request fails by itself.
    ASSERT_TRUE(waitFor([&] { return httpsPort.received().size() > before || outcome.done(); }));
    settle(outcome);
    EXPECT_EQ(outcome.failures, 1) << "the listener never answers";
    EXPECT_EQ(outcome.response.url, "https://" + *outside + "/files/banner320.png");
    ASSERT_EQ(httpsPort.received().size(), before + 1) << outcome.error.message;
    const std::string first = httpsPort.received().back();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), '\x16') << "not a TLS handshake: " << testing::PrintToString(first);
  }
}

// A request that went over TLS because its plain http address names another
// host is a secure request, as one named https is: a redirect to plain http
// on loopback (which would go in the clear) fails it before anything is sent
// there, while one to plain http elsewhere goes over TLS too.
TEST_F(HttpClientTest, PlainHttpSentOverTlsIsSecureForItsRedirects) {
  const auto outside = test::FirstBytesListener::nonLoopbackIPv4();
  if (!outside) GTEST_SKIP() << "this machine has no address but loopback";
  LoopbackServer elsewhere(LoopbackServer::Scheme::Https, 0, *outside);
  ASSERT_TRUE(elsewhere.listening());
  HttpTransport trusting(RunLoop::main(), elsewhere.certificatePem());
  const std::string plainElsewhere = "http://" + *outside + ":" + std::to_string(elsewhere.port());
  const auto redirect = [](const std::string& to) { return LoopbackServer::Reply::with(302).header("Location", to); };
  server_.answer("/target", LoopbackServer::Reply::with(200, "in the clear"));
  elsewhere.answer("/target", LoopbackServer::Reply::with(200, "secure"));
  elsewhere.answer("/down", redirect(server_.url("/target")));
  elsewhere.answer("/across", redirect(plainElsewhere + "/target"));
  struct Case {
    std::string name;
    std::string path;
    std::string body;  // empty: the request fails as insecure
  };
  const Case cases[] = {
      {"to plain http on loopback", "/down", ""},
      {"to plain http elsewhere", "/across", "secure"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest request;
    request.url = plainElsewhere + c.path;
    Outcome outcome;
    trusting.start(request, record(outcome));
    settle(outcome);
    if (c.body.empty()) {
      EXPECT_EQ(outcome.failures, 1);
      EXPECT_EQ(outcome.error.code, HttpError::kSecureConnectionRequired) << outcome.error.message;
    } else {
      EXPECT_EQ(outcome.successes, 1) << outcome.error.message;
      EXPECT_EQ(outcome.response.body, c.body);
      EXPECT_EQ(outcome.response.url, "https://" + *outside + ":" + std::to_string(elsewhere.port()) + "/target");
    }
  }
  EXPECT_TRUE(server_.requests().empty()) << "nothing is sent in the clear";
}

TEST_F(HttpClientTest, RedirectsEndAndStayOnHttp) {
  server_.answer("/loop", LoopbackServer::Reply::with(302).header("Location", "/loop"));
  server_.answer("/away", LoopbackServer::Reply::with(301).header("Location", "ftp://127.0.0.1/file"));
  struct Case {
    std::string path;
    int64_t code;
  };
  for (const Case& c : {Case{"/loop", HttpError::kTooManyRedirects}, Case{"/away", HttpError::kUnsupportedURL}}) {
    SCOPED_TRACE(c.path);
    HttpRequest request;
    request.url = server_.url(c.path);
    Outcome outcome;
    transport_.start(request, record(outcome));
    settle(outcome);
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error.code, c.code);
  }
}

// A chain of exactly the allowed number of hops is followed to its end; one
// hop more fails the request without its last reply.
TEST_F(HttpClientTest, ARedirectChainOfTheAllowedLengthEndsAndOneHopMoreFails) {
  // /chain/N redirects to /chain/N-1; /chain/0 answers.
  server_.route("/chain/*", [this](const LoopbackServer::Request& request) {
    const int left = std::stoi(request.path.substr(std::string("/chain/").size()));
    if (left == 0) return LoopbackServer::Reply::with(200, "the end");
    return LoopbackServer::Reply::with(302).header("Location", server_.url("/chain/" + std::to_string(left - 1)));
  });
  for (const int hops : {HttpTransport::kMaxRedirects, HttpTransport::kMaxRedirects + 1}) {
    SCOPED_TRACE(hops);
    const size_t before = server_.requests().size();
    HttpRequest request;
    request.url = server_.url("/chain/" + std::to_string(hops));
    Outcome outcome;
    transport_.start(request, record(outcome));
    settle(outcome);
    if (hops <= HttpTransport::kMaxRedirects) {
      EXPECT_EQ(outcome.successes, 1);
      EXPECT_EQ(outcome.response.body, "the end");
      EXPECT_EQ(outcome.response.url, server_.url("/chain/0"));
      EXPECT_EQ(server_.requests().size() - before, static_cast<size_t>(hops) + 1);
    } else {
      EXPECT_EQ(outcome.failures, 1);
      EXPECT_EQ(outcome.error.code, HttpError::kTooManyRedirects);
      EXPECT_EQ(server_.requests().size() - before, static_cast<size_t>(HttpTransport::kMaxRedirects) + 1);
    }
  }
}

TEST_F(HttpClientTest, PostRedirectedAsGetLeavesTheFormBehind) {
  server_.answer("/landing", LoopbackServer::Reply::with(200, "landed").header("X-Final", "yes"));
  struct Case {
    int status;
    bool staysPost;
  };
  for (const Case c : {Case{301, false}, Case{302, false}, Case{303, false}, Case{307, true}, Case{308, true}}) {
    SCOPED_TRACE(c.status);
    server_.answer("/form", LoopbackServer::Reply::with(c.status, "moved").header("Location", "/landing").header("X-Hop", "1"));
    HttpClient client(server_.url(), transport_);
    Outcome outcome;
    client.postForm("form", {{"name", "value"}}, record(outcome));
    settle(outcome);

    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.response.body, "landed");
    EXPECT_EQ(outcome.response.header("X-Final"), "yes");
    EXPECT_EQ(outcome.response.header("X-Hop"), std::nullopt) << "only the final reply's fields count";
    ASSERT_FALSE(server_.requests().empty()) << "the request never arrived";
    const auto landing = server_.requests().back();
    EXPECT_EQ(landing.path, "/landing");
    EXPECT_EQ(landing.method, c.staysPost ? "POST" : "GET");
    EXPECT_EQ(landing.header("Content-Type").has_value(), c.staysPost);
    EXPECT_EQ(landing.body, c.staysPost ? "name=value" : "");
  }
}

TEST_F(HttpClientTest, CredentialsStayWithTheirOrigin) {
  LoopbackServer other;
  other.answer("/landing", LoopbackServer::Reply::with(200, "elsewhere"));
  server_.answer("/landing", LoopbackServer::Reply::with(200, "here"));
  server_.answer("/across", LoopbackServer::Reply::with(302).header("Location", other.url("/landing")));
  server_.answer("/within", LoopbackServer::Reply::with(302).header("Location", "/landing"));
  struct Case {
    std::string path;
    const LoopbackServer* lands;
    bool keepsCredentials;
  };
  for (const Case& c : {Case{"/across", &other, false}, Case{"/within", &server_, true}}) {
    SCOPED_TRACE(c.path);
    HttpRequest request;
    request.url = server_.url(c.path);
    request.setHeader("Authorization", "Bearer secret");
    request.setHeader("Cookie", "session=1");
    request.setHeader("Accept", "text/plain");
    Outcome outcome;
    transport_.start(request, record(outcome));
    settle(outcome);
    EXPECT_EQ(outcome.successes, 1);
    ASSERT_FALSE(c.lands->requests().empty()) << "the request never arrived";
    const auto landing = c.lands->requests().back();
    EXPECT_EQ(landing.path, "/landing");
    EXPECT_EQ(landing.header("Authorization").has_value(), c.keepsCredentials);
    EXPECT_EQ(landing.header("Cookie").has_value(), c.keepsCredentials);
    EXPECT_EQ(landing.header("Accept"), "text/plain");
  }
}

// The shared cookie store's cookies go with every request to a matching host
// and path, after the request's own, also after a redirect to such a host.
TEST_F(HttpClientTest, StoredCookiesGoToMatchingHosts) {
  CookieStorage::shared().setCookie({"aid", "6D0E4F2A-1B3C-4D5E-8F90-A1B2C3D4E5F6]", "127.0.0.1", "/", std::nullopt});
  CookieStorage::shared().setCookie({"area", "shop", "127.0.0.1", "/shop", std::nullopt});
  CookieStorage::shared().setCookie({"other", "x", "kestrova.invalid", "/", std::nullopt});
  LoopbackServer other;  // "localhost": another host than 127.0.0.1
  other.answer("/landing", LoopbackServer::Reply::with(200, "elsewhere"));
  server_.answer("/page", LoopbackServer::Reply::with(200, "here"));
  server_.answer("/shop/item", LoopbackServer::Reply::with(200, "item"));
  const std::string elsewhere = "http://localhost:" + std::to_string(other.port()) + "/landing";
  server_.answer("/away", LoopbackServer::Reply::with(302).header("Location", elsewhere));
  struct Case {
    std::string url;
    std::string ownCookie;
    std::optional<std::string> sent;
    const LoopbackServer* lands;
  };
  const Case cases[] = {
      {server_.url("/page"), "", "aid=6D0E4F2A-1B3C-4D5E-8F90-A1B2C3D4E5F6]", &server_},
      {server_.url("/shop/item"), "", "aid=6D0E4F2A-1B3C-4D5E-8F90-A1B2C3D4E5F6]; area=shop", &server_},
      {server_.url("/page"), "session=1", "session=1; aid=6D0E4F2A-1B3C-4D5E-8F90-A1B2C3D4E5F6]", &server_},
      {elsewhere, "", std::nullopt, &other},
      {server_.url("/away"), "session=1", std::nullopt, &other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " " + c.ownCookie);
    HttpRequest request;
    request.url = c.url;
    if (!c.ownCookie.empty()) request.setHeader("Cookie", c.ownCookie);
    Outcome outcome;
    transport_.start(request, record(outcome));
    settle(outcome);
    EXPECT_EQ(outcome.successes, 1);
    ASSERT_FALSE(c.lands->requests().empty()) << "the request never arrived";
    EXPECT_EQ(c.lands->requests().back().header("Cookie"), c.sent);
  }
}

TEST_F(HttpClientTest, TricklingReplyFailsAtTheDeadline) {
  server_.answer("/trickle", LoopbackServer::Reply::with(200, "x").endless().trickled(0.02));
  const auto file = root() / "package.db";
  for (const bool toFile : {false, true}) {
    SCOPED_TRACE(toFile ? "download" : "in memory");
    std::ofstream(file) << "old content";
    HttpClient client(server_.url(), transport_);
    client.setTimeout(30);
    client.setDeadline(0.5);
    Outcome outcome;
    const auto started = std::chrono::steady_clock::now();
    if (toFile) {
      client.download("trickle", file, record(outcome), DownloadLimits{.deadlineSeconds = 0.5});
    } else {
      client.get("trickle", "", record(outcome));
    }
    settle(outcome);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error.code, HttpError::kTimedOut);
    // The overall deadline ended it, not the 30-second idle time-out, however
    // many bytes a loaded machine let through before it.
    EXPECT_EQ(outcome.error.message, "The request took longer than it may.");
    EXPECT_GE(elapsed, 0.5);
    EXPECT_EQ(readFile(file), "old content");
    EXPECT_EQ(filesInRoot(), 1u);
  }
}

TEST_F(HttpClientTest, DownloadStopsAtItsLengthOrItsCap) {
  const std::string block(10'000, 'b');
  struct Case {
    std::string name;
    LoopbackServer::Reply reply;
    uint64_t cap;
    size_t fileBytes;  // 0: the download fails as too large
  };
  const Case cases[] = {
      {"endless body without a length", LoopbackServer::Reply::with(200, block).endless(), 100'000, 0},
      {"announced length over the cap", LoopbackServer::Reply::with(200, std::string(300'000, 'a')), 100'000, 0},
      {"endless body with a length", LoopbackServer::Reply::with(200, block).endless().announcing(50'000), 100'000,
       50'000},
      {"body without a length up to the cap", LoopbackServer::Reply::with(200, std::string(100'000, 'c')).chunked(),
       100'000, 100'000},
  };
  const auto file = root() / "package.db";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.answer("/package.db", c.reply);
    std::ofstream(file) << "old content";
    HttpClient client(server_.url(), transport_);
    Outcome outcome;
    client.download("package.db", file, record(outcome), DownloadLimits{.maxBytes = c.cap});
    settle(outcome);

    if (c.fileBytes == 0) {
      EXPECT_EQ(outcome.failures, 1);
      EXPECT_EQ(outcome.error.code, HttpError::kDataLengthExceedsMaximum);
      EXPECT_TRUE(readFile(file) == "old content") << "the old file stays";
      const int64_t mostRead = outcome.progress.empty() ? 0 : outcome.progress.back().first;
      EXPECT_LE(mostRead, static_cast<int64_t>(c.cap));
    } else {
      EXPECT_EQ(outcome.successes, 1);
      EXPECT_EQ(readFile(file).size(), c.fileBytes);
    }
    EXPECT_EQ(filesInRoot(), 1u);
  }
}

TEST_F(HttpClientTest, OverlongHeaderLineIsABadServerReply) {
  server_.answer("/long", LoopbackServer::Reply::with(200, "body").header("X-Long", std::string(200'000, 'l')));
  HttpClient client(server_.url(), transport_);
  Outcome outcome;
  client.get("long", "", record(outcome));
  settle(outcome);
  EXPECT_EQ(outcome.failures, 1);
  EXPECT_EQ(outcome.error.code, HttpError::kBadServerResponse);
  EXPECT_EQ(outcome.response.status, 0) << "no usable reply arrived";
}

}  // namespace
}  // namespace kestrova
