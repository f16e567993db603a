/*
 * Checks NotificationLinkPolicy against one fixed list of own hosts. Each case builds a navigation
 * action and passes it to decide. The Decision it returns holds the load policy, whether a person
 * followed the link, and the address, if any, to open outside or inside the application. A table
 * covers schemes, own and foreign hosts, and case changes. Navigations the page makes itself must
 * return an empty Decision, and hostAsWritten is checked separately.
 */
#include "feedscreens/NotificationLinkPolicy.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using Type = NavigationAction::Type;
using Decision = NotificationLinkPolicy::Decision;

// Every decide call passes this list, so any host not written exactly as one of these, such as a
// look-alike with an extra label, counts as foreign.
const std::vector<std::string> kOwnHosts = {"kestrova.invalid", "test.kestrova.invalid", "tarnwick.invalid",
                                            "kestrova-ads.invalid", "kestrova-pages.invalid"};

// The request is a GET to the same text as the URL, and the fourth field is set true in every
// case.
NavigationAction action(Type type, const std::string& url) {
  return NavigationAction{URLRequest::get(url), type, url, true};
}

TEST(NotificationLinkPolicyTest, DecidesEachLinkByItsSchemeAndHostExactly) {
  constexpr auto Allow = NavigationPolicy::Allow;
  constexpr auto Cancel = NavigationPolicy::Cancel;
  // Nowhere expects both optionals empty; each other value expects exactly one of them to hold the
  // case's URL.
  enum Where { Nowhere, Outside, InApplication };
  struct Case {
    Type type;
    const char* url;
    NavigationPolicy policy;
    Where where;
  };
  const Case cases[] = {
      // The application's own scheme, by the text's prefix.
      {Type::LinkActivated, "quillary://magazine_details?sectionName=Jobs", Allow, InApplication},
      {Type::FormSubmitted, "quillary:listing?id=4", Allow, InApplication},
      {Type::LinkActivated, "QUILLARY://magazine_details", Cancel, Nowhere},
      // Own hosts load in place over https only.
      {Type::LinkActivated, "https://kestrova.invalid/offers", Allow, Nowhere},
      {Type::LinkActivated, "https://kestrova-ads.invalid/click?id=3", Allow, Nowhere},
      {Type::FormResubmitted, "https://kestrova-pages.invalid/form", Allow, Nowhere},
      {Type::LinkActivated, "http://kestrova.invalid/offers", Cancel, Outside},
      // Foreign hosts, look-alikes and hosts hidden behind a user part open outside.
      {Type::LinkActivated, "https://example.org/", Cancel, Outside},
      {Type::LinkActivated, "http://example.org/page", Cancel, Outside},
      {Type::LinkActivated, "https://kestrova.invalid.example.org/", Cancel, Outside},
      {Type::LinkActivated, "https://kestrova.invalid@example.org/", Cancel, Outside},
      {Type::LinkActivated, "https://KESTROVA.invalid/offers", Cancel, Outside},
      // Scheme tests are exact and case-sensitive.
      {Type::LinkActivated, "HTTPS://kestrova.invalid/offers", Cancel, Nowhere},
      {Type::LinkActivated, "Http://example.org/", Cancel, Nowhere},
      {Type::LinkActivated, "mailto:shop@example.org", Cancel, Outside},
      {Type::LinkActivated, "tel:+3531234567", Cancel, Outside},
      {Type::LinkActivated, "sms:+3531234567", Cancel, Outside},
      {Type::LinkActivated, "MAILTO:shop@example.org", Cancel, Nowhere},
      {Type::LinkActivated, "javascript:alert(1)", Cancel, Nowhere},
      {Type::LinkActivated, "file:///etc/passwd", Cancel, Nowhere},
      {Type::LinkActivated, "ftp://example.org/", Cancel, Nowhere},
      {Type::LinkActivated, "no scheme at all", Cancel, Nowhere},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const Decision decision = NotificationLinkPolicy::decide(action(c.type, c.url), kOwnHosts);
    EXPECT_EQ(decision.policy, c.policy);
    // Every case here is a link or form action, so each is expected to count as a person's click
    // whatever the policy.
    EXPECT_TRUE(decision.followedByPerson);
    EXPECT_EQ(decision.openOutside, c.where == Outside ? std::optional<std::string>(c.url) : std::nullopt);
    EXPECT_EQ(decision.openInApplication, c.where == InApplication ? std::optional<std::string>(c.url) : std::nullopt);
  }
}

// The page's own loads, history moves and reloads pass untouched and are not
// a person's click, whatever the address.
TEST(NotificationLinkPolicyTest, NavigationsThePageMakesItselfAlwaysPassUncounted) {
  for (const Type type : {Type::Other, Type::BackForward, Type::Reload}) {
    for (const char* url : {"about:blank", "https://example.org/", "quillary://x", "javascript:alert(1)"}) {
      SCOPED_TRACE(url);
      // Comparing to a default Decision requires the policy, the click flag and both optionals all
      // to keep their defaults.
      EXPECT_EQ(NotificationLinkPolicy::decide(action(type, url), kOwnHosts), Decision{});
    }
  }
}

TEST(NotificationLinkPolicyTest, ReadsTheHostAsWritten) {
  // The host keeps its case as written, and the port, path, query and fragment are dropped.
  EXPECT_EQ(NotificationLinkPolicy::hostAsWritten("https://Kestrova.invalid:8443/a?b#c"), "Kestrova.invalid");
  EXPECT_EQ(NotificationLinkPolicy::hostAsWritten("https://user:pw@example.org/x"), "example.org");
  EXPECT_EQ(NotificationLinkPolicy::hostAsWritten("http://[::1]:8080/"), "[::1]");
  // A scheme without a double slash yields an empty host even though an @ part follows.
  EXPECT_EQ(NotificationLinkPolicy::hostAsWritten("mailto:a@example.org"), "");
}

}  // namespace
}  // namespace kestrova
