/*
 * Tests AdClientBannerController, which turns smart-banner JSON into adverts of one kind and keeps
 * them in a weighted rotation. The tests cover time windows, carried-over base URLs, the weight
 * caps, default adverts read from an application resource with their images copied, shuffling,
 * walking and wrapping the rotation, skipping adverts siblings show, listing-id lookup, category
 * filtering, live tracking, and rotations built away from the controller. Every controller gets a
 * ScriptedRandom, so shuffles and picks are fixed by the answers queued and the bounds asked for
 * can be checked.
 */
#include "ads/AdClientBannerController.h"

#include "ads/AdClientAdvertBanner.h"
#include "ads/AdClientAdvertPopup.h"
#include "ads/AdvertEventSender.h"
#include "platform/foundation/FileLocations.h"
#include "testkit/PlatformTest.h"
#include "testkit/SmartBannerFileBuilder.h"

#include <deque>
#include <map>

namespace kestrova {
namespace {

using nlohmann::json;
using test::SmartBannerFileBuilder;
using Advert = AdClientBannerController::Advert;
using AdvertList = AdClientBannerController::AdvertList;

// A random source that answers the numbers it is given, then 0, and records
// the bounds it was asked for. Answering 0 throughout leaves a shuffle as is.
struct ScriptedRandom {
  // Both queues sit behind shared pointers, so the lambda handed to a controller and the test see
  // the same state. The test can refill answers or clear bounds after the controller already holds
  // the source.
  std::shared_ptr<std::deque<uint32_t>> answers = std::make_shared<std::deque<uint32_t>>();
  std::shared_ptr<std::vector<uint32_t>> bounds = std::make_shared<std::vector<uint32_t>>();

  AdClientBannerController::RandomNumber source() const {
    return [answers = answers, bounds = bounds](uint32_t bound) {
      bounds->push_back(bound);
      if (answers->empty()) return 0u;
      uint32_t answer = answers->front();
      answers->pop_front();
      return answer;
    };
  }
};

// Null entries become -1, so a null in a list shows up when lists are compared.
std::vector<int32_t> ids(const AdvertList& adverts) {
  std::vector<int32_t> result;
  for (const Advert& advert : adverts) result.push_back(advert ? advert->advertId : -1);
  return result;
}

class AdClientBannerControllerTest : public test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    resources_ = root() / "Resources";
    images_ = root() / "Documents" / "data" / "images";
  }

  std::unique_ptr<AdClientBannerController> makeController(char kind) {
    // Each controller reads default adverts from the test's Resources folder and copies their
    // images into the test's images folder.
    auto controller = std::make_unique<AdClientBannerController>(kind, random_.source());
    controller->setDefaultAdvertFolders(resources_, images_);
    return controller;
  }

  // The application resource of default adverts: ids 901 (weight 2) and 902.
  void writeDefaultAdverts() {
    // With advert 901 at weight 2, the default rotation list is 901, 901, 902 in file order. The
    // popup 903 is not read by banner controllers.
    SmartBannerFileBuilder()
        .banner(SmartBannerFileBuilder::advert(901).weight(2).image("R_0320_0050", "d320.png"))
        .banner(SmartBannerFileBuilder::advert(902).expires(1))  // no time test for defaults
        .popup(SmartBannerFileBuilder::advert(903, "POPUP"))
        .writeTo(resources_ / AdClientBannerController::kDefaultAdvertsResource);
  }

  // Loads banner adverts of ids 1..n, each with the given categories and weight 1.
  void load(AdClientBannerController& controller, const std::vector<std::pair<int, std::vector<std::string>>>& ads,
            char kind = 'b') {
    SmartBannerFileBuilder file;
    for (const auto& [id, categories] : ads) {
      auto advert = SmartBannerFileBuilder::advert(id, kind == 'b' ? "BANNER" : "POPUP").categories(categories);
      // Listing ids are id * 100, so findAdvert(200) finds advert 2.
      advert.listing(id * 100);
      if (kind == 'b') {
        file.banner(advert);
      } else {
        file.popup(advert);
      }
    }
    controller.readJSONBannerData(kind == 'b' ? file.banners() : file.popups(), "base", "quillary");
  }

  int64_t now() { return static_cast<int64_t>(clock().now()); }

  ScriptedRandom random_;
  std::filesystem::path resources_;
  std::filesystem::path images_;
};

// 'b' makes only banners from "BANNER" and 'p' only popups from "POPUP". Lowercase type names,
// JSON that is not an object and an unknown kind all give null.
TEST_F(AdClientBannerControllerTest, CreatesOnlyAdvertsOfItsKind) {
  auto banners = makeController('b');
  auto popups = makeController('p');
  Advert banner = banners->createAdClientAdvert(SmartBannerFileBuilder::advert(1, "BANNER").json());
  Advert popup = popups->createAdClientAdvert(SmartBannerFileBuilder::advert(2, "POPUP").json());
  ASSERT_NE(banner, nullptr);
  ASSERT_NE(popup, nullptr);
  EXPECT_NE(dynamic_cast<AdClientAdvertBanner*>(banner.get()), nullptr);
  EXPECT_NE(dynamic_cast<AdClientAdvertPopup*>(popup.get()), nullptr);
  EXPECT_EQ(popup->advertId, 2);

  EXPECT_EQ(banners->createAdClientAdvert(SmartBannerFileBuilder::advert(3, "POPUP").json()), nullptr);
  EXPECT_EQ(popups->createAdClientAdvert(SmartBannerFileBuilder::advert(4, "BANNER").json()), nullptr);
  EXPECT_EQ(banners->createAdClientAdvert(SmartBannerFileBuilder::advert(5, "banner").json()), nullptr);
  EXPECT_EQ(banners->createAdClientAdvert(json::array({"BANNER"})), nullptr);
  EXPECT_EQ(AdClientBannerController('x').createAdClientAdvert(SmartBannerFileBuilder::advert(6).json()), nullptr);
}

TEST_F(AdClientBannerControllerTest, BaseAddressCarriesOverToLaterAdverts) {
  SmartBannerFileBuilder file;
  // The file's base URL applies until an advert sets its own, which then carries forward. The
  // popup's base URL is lost with it, so advert 4 takes "Y" and advert 3 keeps "X". The listing
  // page always stays the file's.
  file.banner(SmartBannerFileBuilder::advert(1))
      .banner(SmartBannerFileBuilder::advert(2).baseURL("X"))
      .banner(SmartBannerFileBuilder::advert(3))
      .banner(SmartBannerFileBuilder::advert(9, "POPUP").baseURL("dropped with its advert"))
      .banner(SmartBannerFileBuilder::advert(4).baseURL("Y"))
      .banner(SmartBannerFileBuilder::advert(5));
  auto controller = makeController('b');
  controller->readJSONBannerData(file.banners(), "file base", "file listing page");

  const AdvertList& adverts = controller->getUniqueAdClientAdverts();
  ASSERT_EQ(ids(adverts), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  std::vector<std::string> bases;
  for (const Advert& advert : adverts) {
    bases.push_back(advert->baseURL);
    EXPECT_EQ(advert->quillaryURL, "file listing page");
  }
  EXPECT_EQ(bases, (std::vector<std::string>{"file base", "X", "X", "Y", "Y"}));
}

TEST_F(AdClientBannerControllerTest, AdvertsLiveAtTheCurrentSecondEnterTheList) {
  // At 1,700,000,000.75 the check uses t. Advert 1 expiring at t is still live and advert 3
  // starting at t is live, while advert 2 starting at t+1 is not. Numbers and numeric strings are
  // both accepted.
  clock().set(1'700'000'000.75);  // whole seconds count, the fraction is dropped
  const int64_t t = 1'700'000'000;
  SmartBannerFileBuilder file;
  file.banner(SmartBannerFileBuilder::advert(1).expires(std::to_string(t)))
      .banner(SmartBannerFileBuilder::advert(2).start(t + 1))
      .banner(SmartBannerFileBuilder::advert(3).start(std::to_string(t)))
      .banner(SmartBannerFileBuilder::advert(4).expires(t - 1))
      .banner(SmartBannerFileBuilder::advert(5).start(t - 10).expires(t + 10));
  auto controller = makeController('b');
  controller->readJSONBannerData(file.banners(), "", "");
  EXPECT_EQ(ids(controller->getUniqueAdClientAdverts()), (std::vector<int32_t>{1, 3, 5}));

  // Only a new load applies the new time: advert 1 has expired by then and advert 2 has started.
  clock().set(t + 1);  // a later load takes the advert that has started
  controller->readJSONBannerData(file.banners(), "", "");
  EXPECT_EQ(ids(controller->getUniqueAdClientAdverts()), (std::vector<int32_t>{2, 3, 5}));
}

TEST_F(AdClientBannerControllerTest, WeightsSetTheNumberOfPlacesInTheRotation) {
  SmartBannerFileBuilder file;
  // Weight 3 gives three places. Weight 0, a negative weight or a null weight keeps the advert in
  // the unique list with no rotation place. 5000 is capped at kMaxDisplayWeight places.
  file.banner(SmartBannerFileBuilder::advert(1).weight(3))
      .banner(SmartBannerFileBuilder::advert(2).weight(0))
      .banner(SmartBannerFileBuilder::advert(3).weight("-4"))
      .banner(SmartBannerFileBuilder::advert(4).weight("5000"))
      .banner(SmartBannerFileBuilder::advert(5).set("DISPLAY_WEIGHT", nullptr));
  auto controller = makeController('b');
  controller->readJSONBannerData(file.banners(), "", "");

  EXPECT_EQ(ids(controller->getUniqueAdClientAdverts()), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  std::map<int32_t, int> places;
  for (const Advert& advert : controller->getAdClientAdverts()) ++places[advert->advertId];
  EXPECT_EQ(places, (std::map<int32_t, int>{{1, 3}, {4, AdClientBannerController::kMaxDisplayWeight}}));
}

// However many adverts and weights a file holds, the rotation list keeps at
// most kMaxRotationPlaces places, or one per advert when there are more
// adverts than that; weights keep their proportions, and every advert keeps a place.
TEST_F(AdClientBannerControllerTest, TheRotationListHasATotalBound) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> groups;  // (adverts, weight) in file order
    size_t places;
    std::map<int32_t, int> placesOfWeight;  // places each advert of a weight has
  };
  const size_t bound = AdClientBannerController::kMaxRotationPlaces;
  // "Exactly the bound" puts the bound at 10 * 1000 = 10,000 places. Skewed: 1000 * 10000 / 30405
  // is about 328.9, so 328; 400 gives about 131.6, so 131; 1 gives about 0.33, raised to 1. That
  // makes 9,840 + 5 + 131 places. Fifty at 1000 each take 200.
  const Case cases[] = {
      {"within the bound", {{3, 7}, {2, 1}}, 23, {{7, 7}, {1, 1}}},
      {"exactly the bound", {{10, 1000}}, bound, {{1000, 1000}}},
      {"fifty at the cap", {{50, 1000}}, bound, {{1000, 200}}},
      // 30,405 in all: each weight takes its share of the bound, rounded down, at least 1.
      {"skewed", {{30, 1000}, {5, 1}, {1, 400}}, 30 * 328 + 5 + 131, {{1000, 328}, {1, 1}, {400, 131}}},
      {"more adverts than places", {{20'000, 1000}, {3, 2}}, 20'003, {{1000, 1}, {2, 1}}},
  };
  for (const auto& c : cases) {
    SmartBannerFileBuilder file;
    int32_t id = 0;
    for (const auto& [count, weight] : c.groups) {
      for (int32_t i = 0; i < count; ++i) file.banner(SmartBannerFileBuilder::advert(++id).weight(weight));
    }
    auto controller = makeController('b');
    controller->readJSONBannerData(file.banners(), "", "");
    EXPECT_EQ(controller->getAdClientAdverts().size(), c.places) << c.name;
    std::map<int32_t, int> places;
    for (const Advert& advert : controller->getAdClientAdverts()) ++places[advert->advertId];
    EXPECT_EQ(places.size(), static_cast<size_t>(id)) << c.name;
    for (const Advert& advert : controller->getUniqueAdClientAdverts()) {
      EXPECT_EQ(places[advert->advertId], c.placesOfWeight.at(advert->displayWeight)) << c.name << " " << advert->advertId;
    }
    // Filtering keeps the size of the rotation list for these adverts, so the bound also holds for
    // the current list.
    controller->filterAdvertsToCategory("Springfield", true);
    EXPECT_EQ(controller->getCurrentAdClientAdverts().size(), c.places) << c.name;
  }
}

TEST_F(AdClientBannerControllerTest, ListWithoutLiveBannersRotatesTheDefaultAdverts) {
  writeDefaultAdverts();
  SmartBannerFileBuilder file;
  file.banner(SmartBannerFileBuilder::advert(1).expires(now() - 1))
      .popup(SmartBannerFileBuilder::advert(2, "POPUP").expires(now() - 1));

  auto banners = makeController('b');
  // With every banner expired the unique list is empty, and the rotation list falls back to the
  // default rotation, three places for two defaults.
  banners->readJSONBannerData(file.banners(), "", "");
  EXPECT_TRUE(banners->getUniqueAdClientAdverts().empty());
  EXPECT_EQ(ids(banners->getUniqueDefaultAdClientAdverts()), (std::vector<int32_t>{901, 902}));
  EXPECT_EQ(ids(banners->getAdClientAdverts()), ids(banners->getDefaultAdClientAdverts()));
  EXPECT_EQ(banners->getAdClientAdverts().size(), 3u);

  // Popups have no defaults, so an all-expired popup file leaves nothing to rotate and the next
  // advert is null.
  auto popups = makeController('p');
  popups->readJSONBannerData(file.popups(), "", "");
  EXPECT_TRUE(popups->getAdClientAdverts().empty());
  EXPECT_TRUE(popups->getUniqueDefaultAdClientAdverts().empty());
  EXPECT_EQ(popups->getNextAdClientAdvert(-1, {}), nullptr);
}

TEST_F(AdClientBannerControllerTest, ReadsDefaultAdvertsAndCopiesTheirMissingImages) {
  writeDefaultAdverts();
  ASSERT_TRUE(FileLocations::writeAtomically(resources_ / "d320.png", "resource image"));
  auto controller = makeController('b');
  // The base URL and listing page come from the resource file. The image is copied only because
  // the images folder does not hold it yet.
  controller->readDefaultSmartBannerAds();

  const AdvertList& unique = controller->getUniqueDefaultAdClientAdverts();
  ASSERT_EQ(ids(unique), (std::vector<int32_t>{901, 902}));
  EXPECT_EQ(unique[0]->baseURL, "https://ads.example.test:8811/adclient/banners/files/");
  EXPECT_EQ(unique[0]->quillaryURL, "http://ads.example.test/listing");
  EXPECT_EQ(ids(controller->getDefaultAdClientAdverts()), (std::vector<int32_t>{901, 901, 902}));
  std::string copied;
  ASSERT_TRUE(FileLocations::readFile(images_ / "d320.png", copied));
  EXPECT_EQ(copied, "resource image");

  // An image already in the folder stays as it is.
  ASSERT_TRUE(FileLocations::writeAtomically(images_ / "d320.png", "downloaded image"));
  controller->readDefaultSmartBannerAds();
  ASSERT_TRUE(FileLocations::readFile(images_ / "d320.png", copied));
  EXPECT_EQ(copied, "downloaded image");
}

// A name with a path part is refused and logged, a missing file is skipped and an empty name
// copies nothing. The advert itself is still read.
TEST_F(AdClientBannerControllerTest, DefaultImageNamesThatAreNotPlainNamesAreNotCopied) {
  ASSERT_TRUE(FileLocations::writeAtomically(root() / "secret.png", "outside the resources"));
  SmartBannerFileBuilder()
      .banner(SmartBannerFileBuilder::advert(1)
                  .image("R_0320_0050", "../secret.png")
                  .image("R_0480_0050", "missing.png")
                  .image("R_0640_0100", ""))
      .writeTo(resources_ / AdClientBannerController::kDefaultAdvertsResource);
  auto controller = makeController('b');
  controller->readDefaultSmartBannerAds();

  EXPECT_EQ(ids(controller->getUniqueDefaultAdClientAdverts()), (std::vector<int32_t>{1}));
  EXPECT_FALSE(std::filesystem::exists(root() / "Documents" / "data" / "secret.png"));
  // is_empty throws for a path that does not exist, so this also shows the images folder was
  // created, though nothing was copied into it.
  EXPECT_TRUE(std::filesystem::is_empty(images_));
  EXPECT_TRUE(logged("../secret.png"));
}

TEST_F(AdClientBannerControllerTest, UnreadableDefaultResourceGivesNoDefaults) {
  ASSERT_TRUE(FileLocations::createFolder(resources_));
  // Empty, truncated, non-object and invalid-byte contents each give no defaults. With no adverts
  // at all, asking for the next one returns null rather than failing.
  for (const char* content : {"", "{\"DATA\": {\"BANNERAD\": [", "[1, 2]", "\xff\xfe"}) {
    ASSERT_TRUE(FileLocations::writeAtomically(resources_ / AdClientBannerController::kDefaultAdvertsResource, content));
    auto controller = makeController('b');
    controller->readDefaultSmartBannerAds();
    EXPECT_TRUE(controller->getUniqueDefaultAdClientAdverts().empty()) << content;
    EXPECT_TRUE(controller->getDefaultAdClientAdverts().empty()) << content;
    EXPECT_EQ(controller->getNextAdClientAdvert(-1, {}), nullptr);
  }
}

// A popup controller ignores the default resource even when it exists.
TEST_F(AdClientBannerControllerTest, PopupControllerReadsNoDefaults) {
  writeDefaultAdverts();
  auto controller = makeController('p');
  controller->readDefaultSmartBannerAds();
  EXPECT_TRUE(controller->getUniqueDefaultAdClientAdverts().empty());
  EXPECT_TRUE(controller->getDefaultAdClientAdverts().empty());
}

TEST_F(AdClientBannerControllerTest, ShuffleSwapsEachPlaceWithABoundedDraw) {
  auto controller = makeController('b');
  load(*controller, {{1, {"All"}}, {2, {"All"}}, {3, {"All"}}});
  AdvertList list = controller->getUniqueAdClientAdverts();
  random_.bounds->clear();
  *random_.answers = {2, 1, 0};
  // Place i is swapped with place i + draw, where the bound is n - i. For [1, 2, 3] and draws 2,
  // 1, 0: swapping 0 and 2 gives [3, 2, 1], then swapping 1 and 2 gives [3, 1, 2], and the last
  // draw swaps nothing.
  controller->shuffleAdvertArray(list);
  EXPECT_EQ(ids(list), (std::vector<int32_t>{3, 1, 2}));
  EXPECT_EQ(*random_.bounds, (std::vector<uint32_t>{3, 2, 1}));

  AdvertList empty;
  random_.bounds->clear();
  // An empty list asks for no draws at all.
  controller->shuffleAdvertArray(empty);
  EXPECT_TRUE(empty.empty());
  EXPECT_TRUE(random_.bounds->empty());
}

TEST_F(AdClientBannerControllerTest, RotationWalksTheListAndReshufflesAtTheWrap) {
  SmartBannerFileBuilder file;
  file.banner(SmartBannerFileBuilder::advert(1).weight(2)).banner(SmartBannerFileBuilder::advert(2));
  auto controller = makeController('b');
  controller->readJSONBannerData(file.banners(), "", "");
  // No answers are queued, so the load's shuffle draws only zeros and leaves file order.
  ASSERT_EQ(ids(controller->getAdClientAdverts()), (std::vector<int32_t>{1, 1, 2}));

  std::vector<int32_t> shown;
  // Each call moves the index one place, so after three calls it stands at the last place, 2.
  for (int i = 0; i < 3; ++i) shown.push_back(controller->getNextAdClientAdvert(-1, {})->advertId);
  EXPECT_EQ(shown, (std::vector<int32_t>{1, 1, 2}));
  EXPECT_EQ(controller->getCurrentAdvertIndex(), 2);

  // The fourth call wraps: the list is reshuffled to [2, 1, 1] and walked from its start.
  *random_.answers = {2, 0, 0};
  random_.bounds->clear();
  // The reshuffle asks bounds 3, 2, 1 for the three places. Draw 2 swaps places 0 and 2 of [1, 1,
  // 2], and the walk restarts at index 0.
  EXPECT_EQ(controller->getNextAdClientAdvert(-1, {})->advertId, 2);
  EXPECT_EQ(*random_.bounds, (std::vector<uint32_t>{3, 2, 1}));
  EXPECT_EQ(controller->getCurrentAdvertIndex(), 0);
  EXPECT_EQ(ids(controller->getCurrentAdClientAdverts()), (std::vector<int32_t>{2, 1, 1}));
}

TEST_F(AdClientBannerControllerTest, AdvertsShownBySiblingsAreSkipped) {
  writeDefaultAdverts();
  auto controller = makeController('b');
  controller->readDefaultSmartBannerAds();
  SmartBannerFileBuilder file;
  file.banner(SmartBannerFileBuilder::advert(1).weight(2)).banner(SmartBannerFileBuilder::advert(2));
  controller->readJSONBannerData(file.banners(), "", "");
  Advert a = controller->getUniqueAdClientAdverts()[0];

  // Advert 1 holds two of the three places but is shown by a sibling, so every call, across wraps,
  // yields advert 2.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(controller->getNextAdClientAdvert(-1, {a})->advertId, 2);

  // With only A in the list, a sibling showing A leaves a random default advert.
  file = SmartBannerFileBuilder();
  file.banner(SmartBannerFileBuilder::advert(1).weight(2));
  controller->readJSONBannerData(file.banners(), "", "");
  *random_.answers = {0, 0, 0, 0, 2};  // two shuffles of two, then the default pick
  // When every place is skipped a default is picked with one bounded draw. Draw 2 picks the third
  // place of 901, 901, 902.
  Advert fallback = controller->getNextAdClientAdvert(-1, {a});
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback, controller->getDefaultAdClientAdverts()[2]);
}

TEST_F(AdClientBannerControllerTest, PopupWithEverythingSkippedGivesNone) {
  auto controller = makeController('p');
  load(*controller, {{1, {"All"}}}, 'p');
  Advert only = controller->getUniqueAdClientAdverts().at(0);
  // A popup controller has no defaults, so skipping its only advert yields null. Without the skip
  // the same advert is returned.
  EXPECT_EQ(controller->getNextAdClientAdvert(-1, {only}), nullptr);
  EXPECT_EQ(controller->getNextAdClientAdvert(-1, {}), only);
}

TEST_F(AdClientBannerControllerTest, ListingIdPicksItsAdvertWithoutMovingTheRotation) {
  auto controller = makeController('b');
  load(*controller, {{1, {"All"}}, {2, {"All"}}, {3, {"All"}}});
  EXPECT_EQ(controller->getNextAdClientAdvert(-1, {})->advertId, 1);
  // Listing id 300 picks advert 3 directly and leaves the rotation index at 0.
  EXPECT_EQ(controller->getNextAdClientAdvert(300, {})->advertId, 3);
  EXPECT_EQ(controller->getCurrentAdvertIndex(), 0);
  EXPECT_EQ(controller->getNextAdClientAdvert(-1, {})->advertId, 2);
  // An id no advert carries falls through to the rotation.
  EXPECT_EQ(controller->getNextAdClientAdvert(999, {})->advertId, 3);

  EXPECT_EQ(controller->findAdvert(200)->advertId, 2);
  EXPECT_EQ(controller->findAdvert(999), nullptr);
}

TEST_F(AdClientBannerControllerTest, FilterNarrowsToTheCategoryOrFallsBackToDefaults) {
  writeDefaultAdverts();
  auto controller = makeController('b');
  controller->readDefaultSmartBannerAds();
  load(*controller, {{1, {"Springfield"}}, {2, {"All"}}, {3, {"Shelbyville"}}, {4, {}}});

  struct Case {
    std::string category;
    std::vector<int32_t> current;
  };
  // A category keeps adverts listing it or "All". "None" or an unknown name keeps only "All"
  // adverts. "All" or an empty name removes the filter. Advert 4, with no categories, appears only
  // unfiltered. Each filter resets the index to -1.
  const Case cases[] = {
      {"Springfield", {1, 2}},
      {"None", {2}},
      {"Ogdenville", {2}},
      {"All", {1, 2, 3, 4}},
      {"", {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    controller->filterAdvertsToCategory(c.category, true);
    std::vector<int32_t> current = ids(controller->getCurrentAdClientAdverts());
    std::sort(current.begin(), current.end());
    EXPECT_EQ(current, c.current) << c.category;
    EXPECT_EQ(controller->getCurrentAdvertIndex(), -1);
  }
  EXPECT_EQ(controller->getCurrentFilterCategory(), "");

  // Nothing for the category, not even "All": the default rotation list.
  load(*controller, {{1, {"Springfield"}}});
  // No advert matches and none is "All", so the current list becomes the default rotation list.
  controller->filterAdvertsToCategory("None", true);
  EXPECT_EQ(ids(controller->getCurrentAdClientAdverts()), ids(controller->getDefaultAdClientAdverts()));
}

TEST_F(AdClientBannerControllerTest, SameCategoryChangesNothingUnlessForced) {
  auto controller = makeController('b');
  load(*controller, {{1, {"Springfield"}}, {2, {"Springfield"}}});
  controller->filterAdvertsToCategory("Springfield", false);
  controller->getNextAdClientAdvert(-1, {});
  random_.bounds->clear();

  // The same category without force is a no-op: the index stays and nothing is drawn.
  controller->filterAdvertsToCategory("Springfield", false);
  EXPECT_EQ(controller->getCurrentAdvertIndex(), 0);
  EXPECT_TRUE(random_.bounds->empty());

  // Forcing reshuffles the current list, two draws for two places, and resets the index.
  controller->filterAdvertsToCategory("Springfield", true);
  EXPECT_EQ(controller->getCurrentAdvertIndex(), -1);
  EXPECT_EQ(*random_.bounds, (std::vector<uint32_t>{2, 1}));
}

TEST_F(AdClientBannerControllerTest, LoadingAgainReappliesTheFilter) {
  auto controller = makeController('b');
  load(*controller, {{1, {"Springfield"}}, {2, {"All"}}});
  controller->filterAdvertsToCategory("Shelbyville", false);
  controller->getNextAdClientAdvert(-1, {});
  // A new load keeps the "Shelbyville" filter and applies it to the new adverts, resetting the
  // index.
  load(*controller, {{5, {"Shelbyville"}}, {6, {"Springfield"}}});
  EXPECT_EQ(controller->getCurrentFilterCategory(), "Shelbyville");
  EXPECT_EQ(controller->getCurrentAdvertIndex(), -1);
  EXPECT_EQ(ids(controller->getCurrentAdClientAdverts()), (std::vector<int32_t>{5}));
}

TEST_F(AdClientBannerControllerTest, LiveTrackingSkipsAdvertsWithoutId) {
  struct RecordingSender : AdvertEventSender {
    std::vector<std::pair<int32_t, std::string>> events;
    void sendAdvertEvent(const AdClientAdvert& advert, const std::string& action) override {
      events.emplace_back(advert.advertId, action);
    }
  };
  auto sender = std::make_shared<RecordingSender>();
  auto controller = makeController('p');
  controller->setEventSender(sender);
  auto withId = std::make_shared<AdClientAdvertPopup>();
  withId->advertId = -1;
  // An advert with id -1 is sent. A default-constructed popup and a null advert are not.
  controller->sendAdvertLiveTrackingToServer(withId, "view");
  controller->sendAdvertLiveTrackingToServer(std::make_shared<AdClientAdvertPopup>(), "click");
  controller->sendAdvertLiveTrackingToServer(nullptr, "click");
  EXPECT_EQ(sender->events, (std::vector<std::pair<int32_t, std::string>>{{-1, "view"}}));
}

// A rotation made away from the controller (the parse queue makes a large
// file's) loads as readAdverts loads the same adverts, shuffled alike; one
// made for another category than the controller's own now is narrowed again.
TEST_F(AdClientBannerControllerTest, ARotationMadeElsewhereLoadsAsReadingTheAdvertsDoes) {
  SmartBannerFileBuilder file;
  for (int id = 1; id <= 6; ++id) {
    // Weights id % 3 give 1, 2, 0, 1, 2, 0. Odd ids are "Springfield" and even ids "All". Advert 7
    // has expired, so both paths must drop it.
    file.banner(SmartBannerFileBuilder::advert(id).weight(id % 3).categories({id % 2 ? "Springfield" : "All"}));
  }
  file.banner(SmartBannerFileBuilder::advert(7).categories({"Springfield"}).expires(1));  // over
  const auto adverts = [&] { return AdClientBannerController::createAdverts('b', file.banners(), "", ""); };
  struct Case {
    std::string filter;        // the controller's filter
    std::string madeFor;       // the filter the rotation was made for
  };
  for (const Case& c : {Case{"", ""}, Case{"Springfield", "Springfield"}, Case{"Shelbyville", "Springfield"},
                        Case{"", "Springfield"}, Case{"Springfield", "All"}}) {
    SCOPED_TRACE(c.filter + " / " + c.madeFor);
    ScriptedRandom reading, making;
    // Both sources get the same answers, so the two paths shuffle identically.
    for (uint32_t k : {1u, 0u, 2u, 1u, 3u, 0u, 1u}) reading.answers->push_back(k), making.answers->push_back(k);
    AdClientBannerController read('b', reading.source());
    AdClientBannerController taken('b', making.source());
    read.filterAdvertsToCategory(c.filter, true);
    taken.filterAdvertsToCategory(c.filter, true);
    read.readAdverts(adverts());
    // makeRotation builds the rotation for madeFor at the current time, away from the controller,
    // and takeRotation installs it. When madeFor and the controller's filter agree, order must
    // match too. Otherwise only the same set of current adverts is required, because the taken
    // rotation is narrowed again.
    taken.takeRotation(AdClientBannerController::makeRotation(adverts(), now(), c.madeFor, making.source()));
    EXPECT_EQ(ids(taken.getUniqueAdClientAdverts()), ids(read.getUniqueAdClientAdverts()));
    std::vector<int32_t> current = ids(taken.getCurrentAdClientAdverts());
    if (c.filter == c.madeFor) {
      EXPECT_EQ(ids(taken.getAdClientAdverts()), ids(read.getAdClientAdverts()));
      EXPECT_EQ(current, ids(read.getCurrentAdClientAdverts()));
    }
    std::vector<int32_t> expected = ids(read.getCurrentAdClientAdverts());
    std::sort(current.begin(), current.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(current, expected);
    EXPECT_EQ(taken.getCurrentAdvertCount(), expected.size());
    EXPECT_EQ(taken.getCurrentFilterCategory(), c.filter);
  }
}

}  // namespace
}  // namespace kestrova
