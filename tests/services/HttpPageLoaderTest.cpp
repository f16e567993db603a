#include "platform/services/HttpPageLoader.h"

#include "platform/net/HttpError.h"
#include "platform/net/HttpTransport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDriver.h"
#include "testkit/LoopbackServer.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using test::LoopbackServer;

// A web page as a person reads it in the text presentation, loaded from a
// server through the HTTP client.
class HttpPageLoaderTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    HttpPageLoader::install(transport_);
    auto screen = std::make_shared<ViewController>();
    web_ = std::make_shared<WebView>(Rect(0, 0, 375, 500));
    screen->view()->addSubview(web_);
    show(NavigationController::make(screen));
  }

  // Loads the page and waits until the view has it, or has failed.
  void load(const std::string& url) {
    web_->load(URLRequest::get(url));
    drain();
    ASSERT_TRUE(waitFor([this] { return !web_->isLoading(); }));
  }

  HttpTransport transport_;
  LoopbackServer server_;
  std::shared_ptr<WebView> web_;
};

TEST_F(HttpPageLoaderTest, APageIsReadAndItsLinksFollowed) {
  server_.answer("/register", LoopbackServer::Reply::with(200, "<h1>Register</h1><p>Your business.</p>"
                                                               "<a href=\"/register/form?step=2\">Start</a>")
                                  .type("text/html; charset=utf-8"));
  server_.answer("/register/form", LoopbackServer::Reply::with(200, "<p>Step two</p>").type("text/html"));
  load(server_.url("/register"));
  ScreenDriver driver(window());
  EXPECT_EQ(driver.draw(), "  ==  ==\n  Register\n  Your business.\n  [Start]\n");
  ASSERT_TRUE(driver.tap("Start", nullptr));
  ASSERT_TRUE(waitFor([this] { return web_->page().text() == "Step two"; }));
  EXPECT_EQ(web_->url(), server_.url("/register/form?step=2"));
  ASSERT_EQ(server_.requests().size(), 2u);
  EXPECT_EQ(server_.requests()[1].target, "/register/form?step=2");
}

// A server's error page is shown as a browser shows it; a reply that is not
// text, or larger than a page may be, fails the load and says why.
TEST_F(HttpPageLoaderTest, ErrorPagesShowAndOtherRepliesFail) {
  server_.answer("/missing", LoopbackServer::Reply::with(404, "<p>No such page</p>").type("text/html"));
  server_.answer("/logo", LoopbackServer::Reply::with(200, std::string(64, '\x89')).type("image/png"));
  server_.answer("/huge", LoopbackServer::Reply::with(200, std::string(HttpPageLoader::kMaxPageBytes + 1, 'a'))
                              .type("text/html"));
  server_.answer("/moved", LoopbackServer::Reply::with(302).header("Location", "/missing"));

  load(server_.url("/moved"));
  EXPECT_EQ(web_->page().text(), "No such page");
  EXPECT_EQ(web_->url(), server_.url("/missing"));

  load(server_.url("/logo"));
  ASSERT_TRUE(web_->lastError());
  EXPECT_EQ(web_->lastError()->message, "The page is not text");
  EXPECT_NE(TextScreen(window()).render().find("(The page could not be loaded: The page is not text)"),
            std::string::npos);

  load(server_.url("/huge"));
  ASSERT_TRUE(web_->lastError());
  EXPECT_EQ(web_->lastError()->code, HttpError::kDataLengthExceedsMaximum);
  EXPECT_EQ(web_->page().text(), "No such page");  // the page shown stays

  load("http://127.0.0.1:" + std::to_string(LoopbackServer::unusedPort()) + "/");
  ASSERT_TRUE(web_->lastError());
  EXPECT_EQ(web_->lastError()->code, HttpError::kCannotConnectToHost);
}

// A page reads as its reply's encoding says; a page that says none reads as
// UTF-8 when it is, else as windows-1252; what cannot be decoded reads as U+FFFD.
TEST_F(HttpPageLoaderTest, APageIsDecodedByItsCharset) {
  struct Case {
    const char* why;
    std::string type;
    std::string body;
    std::string text;
  };
  const Case cases[] = {
      {"Latin-1 named by the reply", "text/html; charset=ISO-8859-1", "<p>Caf\xE9 cr\xE8me</p>",
       "Caf\u00E9 cr\u00E8me"},
      {"a quoted label", "text/html; charset=\"windows-1252\"", "<p>\x93Quoted\x94</p>", "\u201CQuoted\u201D"},
      {"declared in a meta tag", "text/html", "<meta charset='iso-8859-15'><p>\xA4 5</p>", "\u20AC 5"},
      {"declared in http-equiv", "text/html",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\"><p>\xF0\xD2\xC9\xD7\xC5\xD4</p>",
       "\u041F\u0440\u0438\u0432\u0435\u0442"},
      {"none named, valid UTF-8", "text/html", "<p>Caf\xC3\xA9</p>", "Caf\u00E9"},
      {"none named, not UTF-8", "text/html", "<p>Caf\xE9 \x96 na\xEFve</p>", "Caf\u00E9 \u2013 na\u00EFve"},
      {"an unknown label", "text/html; charset=no-such-set", "<p>Caf\xE9</p>", "Caf\u00E9"},
      {"UTF-8 named, broken bytes", "text/html; charset=utf-8", "<p>a\xE9" "b\xC3</p>", "a\uFFFDb\uFFFD"},
      {"a UTF-16 byte-order mark", "text/html", std::string("\xFF\xFE<\0p\0>\0\xE9\0", 10), "\u00E9"},
      // The reply's label wins over the page's own (koi8-r would read "\u041F\u0440\u0438").
      {"the reply's charset over a meta tag's", "text/html; charset=windows-1252",
       "<meta charset='koi8-r'><p>\xF0\xD2\xC9</p>", "\u00F0\u00D2\u00C9"},
      // Latin-1 is read as windows-1252: 0x93, 0x94 and 0x85 are quotes and
      // an ellipsis, not C1 controls.
      {"Latin-1 named by the reply, read as windows-1252", "text/html; charset=iso-8859-1",
       "<p>\x93Hi\x94\x85</p>", "\u201CHi\u201D\u2026"},
      {"Latin-1 named by a meta tag, read as windows-1252", "text/html", "<meta charset=\"ISO-8859-1\"><p>\x93Hi\x94</p>",
       "\u201CHi\u201D"},
  };
  for (const auto& c : cases) {
    server_.answer("/page", LoopbackServer::Reply::with(200, c.body).type(c.type));
    load(server_.url("/page"));
    ASSERT_FALSE(web_->lastError()) << c.why;
    EXPECT_EQ(web_->page().text(), c.text) << c.why;
  }
}

// A form goes out as the page posts it.
TEST_F(HttpPageLoaderTest, AFormIsPosted) {
  server_.answer("/login", LoopbackServer::Reply::with(200, "<p>Welcome</p>").type("text/html"));
  web_->loadHTMLString("<p>Log in</p>", server_.url("/"));
  drain();
  web_->submitForm("/login", "POST", "user=ann&pass=x%26y");
  drain();
  ASSERT_TRUE(waitFor([this] { return web_->page().text() == "Welcome"; }));
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].method, "POST");
  EXPECT_EQ(server_.requests()[0].field("pass"), "x&y");
}

}  // namespace
}  // namespace kestrova
