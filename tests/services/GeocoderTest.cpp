/*
 * Tests a geocoder that holds reverse-geocode requests until the test releases them one at a time,
 * oldest first, or that answers each one itself through a resolver given at construction.
 * Completions are queued on the main loop, so each test calls drain() before it checks what the
 * callbacks recorded.
 */
#include "platform/services/Geocoder.h"

#include "testkit/PlatformTest.h"

namespace kestrova {
namespace {

class GeocoderTest : public test::PlatformTest {};

TEST_F(GeocoderTest, RequestsWaitUntilReleasedOneByOneInOrder) {
  Geocoder geocoder;
  std::vector<std::string> answers;
  // Each completion records its request's name with the first placemark's locality ("?" if unset),
  // or, when no placemarks came, the error code, or 0 when there is no error.
  auto record = [&answers](const std::string& name) {
    return [&answers, name](const std::vector<Placemark>& placemarks, const std::optional<Error>& error) {
      answers.push_back(name + ": " +
                        (placemarks.empty() ? "error " + std::to_string(error ? error->code : 0)
                                            : placemarks.front().locality.value_or("?")));
    };
  };
  geocoder.reverseGeocodeLocation(LocationFix{1, 1, 5, std::nullopt}, record("first"));
  geocoder.reverseGeocodeLocation(LocationFix{2, 2, 5, std::nullopt}, record("second"));
  geocoder.reverseGeocodeLocation(LocationFix{3, 3, 5, std::nullopt}, record("third"));
  ASSERT_EQ(geocoder.pendingCount(), 3u);
  EXPECT_EQ(geocoder.pendingLocations()[1].latitude, 2);

  Placemark springfield;
  springfield.locality = "Springfield";
  ASSERT_TRUE(geocoder.answerNext({springfield}));
  EXPECT_TRUE(answers.empty());  // the completion runs on the main loop
  drain();
  EXPECT_EQ(answers, std::vector<std::string>{"first: Springfield"});

  // An empty answer still ends the second request as an error, with code 8 as expected below.
  // failNext then ends the third request with code 2, and with nothing left pending, answerNext
  // returns false.
  ASSERT_TRUE(geocoder.answerNext({}));
  ASSERT_TRUE(geocoder.failNext(Error(2, "network")));
  EXPECT_FALSE(geocoder.answerNext({springfield}));
  drain();
  EXPECT_EQ(answers, (std::vector<std::string>{"first: Springfield", "second: error 8", "third: error 2"}));
}

TEST_F(GeocoderTest, AResolverAnswersEveryRequestItself) {
  Placemark town;
  town.postalCode = "12345";
  // The resolver answers a positive latitude with town and anything else with nothing, so the
  // second request completes with no placemarks and records nullopt.
  Geocoder geocoder([&town](const LocationFix& fix) { return fix.latitude > 0 ? std::optional(town) : std::nullopt; });
  std::vector<std::optional<std::string>> codes;
  auto record = [&codes](const std::vector<Placemark>& placemarks, const std::optional<Error>&) {
    codes.push_back(placemarks.empty() ? std::nullopt : placemarks.front().postalCode);
  };
  geocoder.reverseGeocodeLocation(LocationFix{1, 0, 0, std::nullopt}, record);
  geocoder.reverseGeocodeLocation(LocationFix{-1, 0, 0, std::nullopt}, record);
  Geocoder::withoutService()->reverseGeocodeLocation(LocationFix{}, record);
  // With a resolver nothing is held, so the count is zero even before drain().
  EXPECT_EQ(geocoder.pendingCount(), 0u);
  drain();
  EXPECT_EQ(codes, (std::vector<std::optional<std::string>>{"12345", std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace kestrova
