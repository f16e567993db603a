/*
 * Drives the shared notification center with the test clock. Notifications are scheduled with
 * optional fire and expiration dates, and time is advanced in steps. The tests check what reaches
 * the delivery handler, and which of the pending, delivered and scheduled lists hold each
 * notification after it is cancelled, expires or is delivered.
 */
#include "platform/services/LocalNotificationCenter.h"

#include "testkit/PlatformTest.h"

namespace kestrova {
namespace {

class LocalNotificationCenterTest : public test::PlatformTest {
 protected:
  LocalNotificationCenter& center() { return LocalNotificationCenter::shared(); }

  // Every notification carries the same nested userInfo, so the handler can show that userInfo
  // reaches it whole. With no fireDate, the notification is presented on the next drain.
  static LocalNotification notification(std::string body, std::optional<TimeInterval> fireDate = std::nullopt,
                                        std::optional<TimeInterval> expirationDate = std::nullopt) {
    LocalNotification n;
    n.alertBody = std::move(body);
    n.userInfo = {{"beaconInfo", {{"notifExpire", 60}}}};
    n.fireDate = fireDate;
    n.expirationDate = expirationDate;
    return n;
  }

  static std::vector<std::string> bodies(const std::vector<LocalNotification>& list) {
    std::vector<std::string> result;
    for (const auto& n : list) result.push_back(n.alertBody);
    return result;
  }
};

TEST_F(LocalNotificationCenterTest, PresentsNowOrAtItsDateThroughTheHandler) {
  std::vector<std::string> presented;
  center().setDeliveryHandler([&](const LocalNotification& n) {
    presented.push_back(n.alertBody + " " + n.userInfo["beaconInfo"]["notifExpire"].dump());
  });
  const TimeInterval now = clock().now();
  center().schedule(notification("later", now + 30));
  center().schedule(notification("now"));
  // Pending keeps the order of scheduling, not of fire dates: "later" was scheduled first.
  EXPECT_EQ(bodies(center().pending()), (std::vector<std::string>{"later", "now"}));

  drain();
  EXPECT_EQ(presented, std::vector<std::string>{"now 60"});
  // The fire date is now + 30. After 29 seconds it still waits; the 30th second presents it and
  // moves it from pending to delivered.
  advance(29);
  EXPECT_EQ(presented.size(), 1u);
  advance(1);
  EXPECT_EQ(presented, (std::vector<std::string>{"now 60", "later 60"}));
  EXPECT_TRUE(center().pending().empty());
  EXPECT_EQ(bodies(center().delivered()), (std::vector<std::string>{"now", "later"}));
}

TEST_F(LocalNotificationCenterTest, CancelledAndExpiredNotificationsAreNotPresented) {
  const TimeInterval now = clock().now();
  const std::string cancelled = center().schedule(notification("cancelled", now + 10));
  center().schedule(notification("expired", now + 20, now + 15));
  center().schedule(notification("kept", now + 20, now + 25));
  center().cancel(cancelled);
  EXPECT_EQ(bodies(center().pending()), (std::vector<std::string>{"expired", "kept"}));

  // "expired" was due at 20 but expired at 15, so it is dropped unseen. scheduled() still lists
  // all three, the cancelled one included.
  advance(30);
  EXPECT_EQ(bodies(center().delivered()), std::vector<std::string>{"kept"});
  EXPECT_EQ(bodies(center().scheduled()), (std::vector<std::string>{"cancelled", "expired", "kept"}));

  center().schedule(notification("all gone", now + 60));
  center().cancelAll();
  advance(60);
  EXPECT_EQ(center().delivered().size(), 1u);
}

}  // namespace
}  // namespace kestrova
