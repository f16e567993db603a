/*
 * Tests the request that posts a Google access code and a session token to the account service. A
 * loopback server plays that service and answers the request path with each status and body in a
 * table. A recording delegate collects the result objects the request reports. When the code or
 * the token is missing or empty, the request reports failure before the submit call returns and
 * sends nothing. The tests also check the form fields that were posted and that no log line holds
 * the token or the code.
 */
#include "platform/net/ServerConfiguration.h"
#include "shell/GoogleLoginAccess.h"
#include "testkit/LoopbackServer.h"
#include "testkit/NestedJson.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using test::LoopbackServer;

// The same token is posted as a form field and then searched for in every log line.
constexpr const char* kToken = "0A1B2C3D-4E5F-4A7B-8C9D-0E1F2A3B4C5D";

class RecordingDelegate : public GoogleLoginAccessDelegate {
 public:
  // Keeps every result, so a test can require exactly one report per submission.
  void requestComplete(const nlohmann::json& result) override { results.push_back(result); }
  std::vector<nlohmann::json> results;
};

class GoogleLoginAccessTest : public test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The server answers in the account-service role, so the request's target for that role lands
    // on it.
    server_.serveRole(ServerRole::AccountService);
  }

  // Waits for the first result, then drains the loop so that a second, unwanted report would show
  // up in the size check. If nothing came back it returns a null JSON, so the caller's comparison
  // fails instead of crashing.
  nlohmann::json submit(const std::optional<std::string>& code, const std::optional<std::string>& token) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto request = GoogleLoginAccess::make();
    request->setDelegate(delegate);
    request->submitGoogleAccessToken(code, token);
    request.reset();  // the pending call keeps it
    EXPECT_TRUE(waitFor([&] { return !delegate->results.empty(); }));
    drain();
    EXPECT_EQ(delegate->results.size(), 1u);
    return delegate->results.empty() ? nlohmann::json() : delegate->results.front();
  }

  LoopbackServer server_;
};

TEST_F(GoogleLoginAccessTest, ReplyTable) {
  struct Case {
    int status;
    std::string body;
    bool failed;
    std::string message;
  };
  // Only an object whose top-level successMessage is the exact string "success" counts as success
  // with a 200 status. A different string, a non-string value, a missing member, an array, a bare
  // string, non-JSON text and the nested form all give the unsuccessful message. A 500 status
  // gives the post-failed message even with a success body.
  const Case cases[] = {
      {200, R"({"successMessage": "success"})", false, ""},
      {200, R"({"successMessage": "failure"})", true, GoogleLoginAccess::kUnsuccessfulMessage},
      {200, R"({"successMessage": true})", true, GoogleLoginAccess::kUnsuccessfulMessage},
      {200, R"({})", true, GoogleLoginAccess::kUnsuccessfulMessage},
      {200, R"(["success"])", true, GoogleLoginAccess::kUnsuccessfulMessage},
      {200, R"("success")", true, GoogleLoginAccess::kUnsuccessfulMessage},
      {200, "<html>", true, GoogleLoginAccess::kUnsuccessfulMessage},
      {200, test::NestedJson::withNestedMember({{"successMessage", "success"}}), true,
       GoogleLoginAccess::kUnsuccessfulMessage},
      {500, R"({"successMessage": "success"})", true, GoogleLoginAccess::kPostFailedMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body.substr(0, 60));
    // Each row replaces the previous answer on the request path and marks the body as JSON.
    server_.answer(GoogleLoginAccess::kPath, LoopbackServer::Reply::with(c.status, c.body).type("application/json"));
    // The code carries '&', '=' and a space, so any encoding that joined the fields first would
    // split or alter it.
    const auto result = submit("4/0AX&code=y z", std::string(kToken));
    EXPECT_EQ(result, (nlohmann::json{{"Failed", c.failed}, {"Message", c.message}}));
  }
  // The server keeps every request of the table. Because each row posts the same arguments,
  // checking the first one covers all of them.
  const auto requests = server_.requests();
  ASSERT_FALSE(requests.empty());
  const auto& sent = requests.front();
  EXPECT_EQ(sent.method, "POST");
  // Each value is form-encoded on its own, so the code arrives whole.
  EXPECT_EQ(sent.form,
            (LoopbackServer::Fields{
                {"source", "device"}, {"device", "iphone"}, {"code", "4/0AX&code=y z"}, {"sessionToken", kToken}}));
  // Neither the token nor the start of the code may appear in any line logged during the table.
  for (const auto& line : logLines()) {
    EXPECT_EQ(line.find(kToken), std::string::npos) << line;
    EXPECT_EQ(line.find("4/0AX"), std::string::npos) << line;
  }
}

TEST_F(GoogleLoginAccessTest, AMissingArgumentIsReportedAtOnceAndNothingIsSent) {
  struct Case {
    std::optional<std::string> code;
    std::optional<std::string> token;
    nlohmann::json extra;
  };
  // Rows: code missing, token missing, code empty, and both missing. The result echoes the
  // argument that was present, the token under SessionLoginToken or the code under
  // GoogleAccessToken, and adds nothing when both are missing.
  const Case cases[] = {
      {std::nullopt, std::string(kToken), {{"SessionLoginToken", kToken}}},
      {std::string("4/x"), std::nullopt, {{"GoogleAccessToken", "4/x"}}},
      {std::string(""), std::string(kToken), {{"SessionLoginToken", kToken}}},
      {std::nullopt, std::nullopt, nlohmann::json::object()},
  };
  for (const auto& c : cases) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto request = GoogleLoginAccess::make();
    request->setDelegate(delegate);
    request->submitGoogleAccessToken(c.code, c.token);
    ASSERT_EQ(delegate->results.size(), 1u);  // before the call returned
    nlohmann::json expected = {{"Failed", true}, {"Message", GoogleLoginAccess::kMissingArgumentMessage}};
    // update adds the row's echoed key to the common failure fields.
    expected.update(c.extra);
    EXPECT_EQ(delegate->results[0], expected);
    EXPECT_TRUE(request->failed());
  }
  // The drain runs once after all four rows, so a request queued by any of them would reach the
  // server before the empty check.
  drain();
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace kestrova
