/*
 * Checks the form fields the ad server receives: how AdServerFields turns coordinates, accuracies,
 * ids and times into text, how a location fix and placemark become fields, and what
 * AdServerEventSender, UploadDeviceToken and UploadLocation post. The fixture installs one fixed
 * DeviceInfo before each test, so the common fields of every request can be compared whole. Each
 * request test first makes a call that should send nothing and then one that should send. It then
 * settles the network and counts the requests to the path, so a stray request from the first call
 * fails the count.
 */
#include "ads/AdClientAdvert.h"
#include "ads/AdServerEventSender.h"
#include "ads/AdServerFields.h"
#include "ads/UploadDeviceToken.h"
#include "ads/UploadLocation.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "testkit/AdNetworkTest.h"
#include "testkit/RecordingAdClient.h"

namespace kestrova {
namespace {

using test::AdNetworkServer;
using test::LoopbackServer;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Coordinates are sent as degrees times one million, cut toward zero: -0.0000019 gives -1.9 and so
// "-1", 0.0000009 gives "0", 1e12 is held at 2147483647, and NaN becomes "0".
TEST(AdServerFieldsTest, NumbersTakeTheFormsTheServerReads) {
  struct Case {
    double degrees;
    const char* sent;
  };
  const Case coordinates[] = {
      {-33.8688, "-33868800"}, {151.2093, "151209300"},    {0.0000009, "0"},     {-0.0000009, "0"},
      {-0.0000019, "-1"},      {179.9999999, "179999999"}, {1e12, "2147483647"}, {std::nan(""), "0"},
  };
  for (const auto& c : coordinates) EXPECT_EQ(AdServerFields::coordinate(c.degrees), c.sent) << c.degrees;

  EXPECT_EQ(AdServerFields::accuracy(2.5), "3");  // halves away from zero
  EXPECT_EQ(AdServerFields::accuracy(-2.5), "-3");
  EXPECT_EQ(AdServerFields::accuracy(2.49), "2");
  // An id of -1 is sent as its unsigned 32-bit value, and times drop their fraction rather than
  // round: 1700000000.9 gives "1700000000".
  EXPECT_EQ(AdServerFields::unsignedId(-1), "4294967295");
  EXPECT_EQ(AdServerFields::unsignedId(42), "42");
  EXPECT_EQ(AdServerFields::wholeSeconds(1700000000.9), "1700000000");
}

// Field order is checked exactly: the date comes first and only when the fix has a time, accuracy
// is rounded (65.5 gives "66"), and city and country come last, only as far as the placemark holds
// them.
TEST(AdServerFieldsTest, LocationFieldsFollowWhatIsKnownOfTheFix) {
  const LocationFix withTime{-33.8688, 151.2093, 65.5, 1699999999.7};
  EXPECT_EQ(AdServerFields::location(withTime, std::nullopt), (Fields{{"locationDate", "1699999999"},
                                                                      {"locationAccuracy", "66"},
                                                                      {"latitude", "-33868800"},
                                                                      {"longitude", "151209300"},
                                                                      {"method", "apple-device"}}));

  Placemark partial;
  partial.locality = "Sydney";
  partial.isoCountryCode = "AU";
  const LocationFix withoutTime{1, 2, 3, std::nullopt};
  EXPECT_EQ(AdServerFields::location(withoutTime, partial), (Fields{{"locationAccuracy", "3"},
                                                                    {"latitude", "1000000"},
                                                                    {"longitude", "2000000"},
                                                                    {"method", "apple-device"},
                                                                    {"city", "Sydney"},
                                                                    {"countrycode", "AU"}}));
  // The beacon notice always carries a date, 0 when the fix has none.
  EXPECT_EQ(AdServerFields::location(withoutTime, std::nullopt, true).front(),
            (std::pair<std::string, std::string>{"locationDate", "0"}));
}

class AdServerRequestsTest : public test::AdNetworkTest {
 protected:
  // Every device-derived field traces back to these values: deviceUuid is the advertising
  // identifier in upper case, and languageCode is the first preferred language, "fr-CA".
  void SetUp() override {
    AdNetworkTest::SetUp();
    DeviceInfo device;
    device.advertisingIdentifier = "0a1b2c3d-0000-4000-8000-00000000abcd";
    device.systemVersion = "16.4";
    device.shortVersion = "2.31";
    device.bundleVersion = "231";
    device.displayName = "Kestrova";
    device.preferredLanguages = {"fr-CA", "en"};
    Device::set(device);
  }

  // Builds a sender at version 3000, which both adclientVersion and bannerVersion carry, with
  // fixed location fields that end up after the event's own fields.
  AdServerEventSender sender(Fields location = {}) {
    return AdServerEventSender(
        3000, [location] { return location; }, transport());
  }

  // Waits for the request a second call sent, then lets any stray request of
  // the first call arrive, and answers every request to `path`.
  std::vector<LoopbackServer::Request> settle(const std::string& path) {
    EXPECT_TRUE(waitForRequests(path));
    runLoopFor(0.2);
    return network().requestsTo(path);
  }

  // Event requests send the short version as appVersion and include bannerVersion; the device
  // uploads differ in both.
  static const Fields& commonFields() {
    static const Fields fields = {{"deviceUuid", "0A1B2C3D-0000-4000-8000-00000000ABCD"},
                                  {"os", "iphone"},
                                  {"osVersion", "16.4"},
                                  {"appName", "Kestrova"},
                                  {"appVersion", "2.31"},
                                  {"adclientVersion", "3000"},
                                  {"bannerVersion", "3000"},
                                  {"languageCode", "fr-CA"}};
    return fields;
  }
};

TEST_F(AdServerRequestsTest, AdvertEventCarriesCommonEventAndLocationFields) {
  AdClientAdvert withoutId;
  withoutId.type = "BANNER";
  AdClientAdvert advert;
  advert.advertId = -1;
  advert.type = "POPUP";
  // The fraction is dropped, so clickDate is sent as "1700000123".
  clock().set(1700000123.75);

  // These location fields come last in the form, after adType, bannerID, action and clickDate.
  auto events = sender({{"latitude", "1"}, {"method", "apple-device"}});
  events.sendAdvertEvent(withoutId, "click");  // the built-in default banner: nothing
  events.sendAdvertEvent(advert, "view");
  const auto requests = settle(AdNetworkServer::kAdvertEventPath);
  // Only the advert with an id is sent, and its id of -1 appears as "4294967295".
  ASSERT_EQ(requests.size(), 1u);
  Fields expected = commonFields();
  expected.insert(expected.end(), {{"adType", "POPUP"},
                                   {"bannerID", "4294967295"},
                                   {"action", "view"},
                                   {"clickDate", "1700000123"},
                                   {"latitude", "1"},
                                   {"method", "apple-device"}});
  EXPECT_EQ(requests[0].form, expected);
  EXPECT_EQ(requests[0].method, "POST");
}

TEST_F(AdServerRequestsTest, PushMessageEventNeedsAMessageId) {
  clock().set(1700000000);
  auto events = sender();
  // An empty message id sends nothing, so only the second call reaches the push path.
  events.sendPushMessageEvent("", "opened");
  events.sendPushMessageEvent("m-77", "received_in_app");
  const auto requests = settle(AdNetworkServer::kPushEventPath);
  ASSERT_EQ(requests.size(), 1u);
  Fields expected = commonFields();
  expected.insert(expected.end(), {{"adType", "PUSH_NOTIFICATION"},
                                   {"messageID", "m-77"},
                                   {"action", "received_in_app"},
                                   {"actionDate", "1700000000"}});
  EXPECT_EQ(requests[0].form, expected);
}

// Answers the uploads' questions as a test sets them.
struct UploadAdClient : test::RecordingAdClient {
  // Each answer is a plain field the test sets between uploads; appData starts as an empty object,
  // so no user level is given at first.
  nlohmann::json appData = nlohmann::json::object();
  std::optional<Coordinate> location;
  nlohmann::json params;
  nlohmann::json getAppData(const std::vector<std::string>&) override { return appData; }
  std::optional<Coordinate> getCurrentLocation() override { return location; }
  nlohmann::json getLocationParams() override { return params; }
};

const Fields& deviceUploadFields() {
  // The build version, and no banner version.
  static const Fields fields = {{"deviceUuid", "0A1B2C3D-0000-4000-8000-00000000ABCD"},
                                {"os", "iphone"},
                                {"osVersion", "16.4"},
                                {"appName", "Kestrova"},
                                {"appVersion", "231"},
                                {"adclientVersion", "3000"},
                                {"languageCode", "fr-CA"}};
  return fields;
}

TEST_F(AdServerRequestsTest, DeviceTokenIsSentOnlyWhenStoredWithTheUserLevelWhenAnswered) {
  auto client = std::make_shared<UploadAdClient>();
  UploadDeviceToken(client, transport()).uploadDeviceTokenToServer();  // no token: nothing

  UserDefaults::standard().setString(UploadDeviceToken::kDeviceTokenKey, "A1B2C3");
  UploadDeviceToken(client, transport()).uploadDeviceTokenToServer();
  // Waiting here makes sure the first upload's request is out before appData gains a user level.
  ASSERT_TRUE(waitForRequests(AdNetworkServer::kTokenPath));
  client->appData = {{"UserLevel", "gold"}};
  UploadDeviceToken(client, transport()).uploadDeviceTokenToServer();
  const auto requests = settle(AdNetworkServer::kTokenPath);
  ASSERT_EQ(requests.size(), 2u);

  Fields expected = deviceUploadFields();
  expected.emplace_back("registrationCode", "A1B2C3");
  // The two uploads may arrive in either order, so each request is picked by whether it carries a
  // userLevel field.
  const auto withoutLevel = requests[0].field("userLevel") ? requests[1] : requests[0];
  const auto withLevel = requests[0].field("userLevel") ? requests[0] : requests[1];
  EXPECT_EQ(withoutLevel.form, expected);
  expected.emplace_back("userLevel", "gold");
  EXPECT_EQ(withLevel.form, expected);
}

TEST_F(AdServerRequestsTest, LocationIsSentOnlyWithAFix) {
  auto client = std::make_shared<UploadAdClient>();
  UploadLocation(client, transport()).uploadLocationToServer();  // no fix: nothing

  client->location = AdClient::Coordinate{1, 2};
  // The location fields come from the client's getLocationParams answer, so no city appears, and
  // the device upload fields carry no bannerVersion.
  client->params = {{"latitude", "1000000"}, {"longitude", "2000000"}, {"method", "apple-device"}};
  UploadLocation(client, transport()).uploadLocationToServer();
  const auto requests = settle(AdNetworkServer::kLocationPath);
  ASSERT_EQ(requests.size(), 1u);
  const auto fields = fieldsOf(requests[0]);
  // Fields are checked by name here, not as the whole ordered form.
  for (const auto& [name, value] : deviceUploadFields()) EXPECT_EQ(fields.at(name), value) << name;
  EXPECT_EQ(fields.at("latitude"), "1000000");
  EXPECT_EQ(fields.at("method"), "apple-device");
  EXPECT_FALSE(fields.contains("city"));
  EXPECT_FALSE(fields.contains("bannerVersion"));
}

}  // namespace
}  // namespace kestrova
