#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrova::test {

// Writes smart-banner files as the ad server sends them:
//   {"DATA": {"VERSION", "BASE_URL", "QUILLARY_URL", "BANNERAD": [...], "POPUP": [...]}}
// Values are JSON, so a test can give a number either as a number or as text.
//
//   SmartBannerFileBuilder().banner(SmartBannerFileBuilder::advert(7, "BANNER").weight(3)...)
class SmartBannerFileBuilder {
 public:
  // One advert object of the file.
  class Advert {
   public:
    Advert(nlohmann::json id, std::string type);
    Advert& set(const std::string& key, nlohmann::json value);
    Advert& weight(nlohmann::json weight) { return set("DISPLAY_WEIGHT", std::move(weight)); }
    Advert& listing(nlohmann::json listingId) { return set("QUILLARY_LISTING_ID", std::move(listingId)); }
    Advert& start(nlohmann::json seconds) { return set("START", std::move(seconds)); }
    Advert& expires(nlohmann::json seconds) { return set("EXPIRES", std::move(seconds)); }
    Advert& baseURL(std::string url) { return set("BASE_URL", std::move(url)); }
    Advert& categories(std::vector<std::string> names);
    Advert& image(const std::string& sizeKey, std::string fileName);
    Advert& text(std::string lineOne, std::string lineTwo, std::string background = "499DBD",
                 std::string lineColor = "0xFFFFFF");
    const nlohmann::json& json() const { return object_; }

   private:
    nlohmann::json object_;
  };

  // An advert with "ID", "TYPE", "LINK" and weight 1, for every location.
  static Advert advert(nlohmann::json id, std::string type = "BANNER");

  SmartBannerFileBuilder& version(nlohmann::json version);
  SmartBannerFileBuilder& baseURL(std::string url);
  SmartBannerFileBuilder& quillaryURL(std::string url);
  SmartBannerFileBuilder& banner(const Advert& advert);
  SmartBannerFileBuilder& popup(const Advert& advert);

  const nlohmann::json& json() const { return document_; }
  // The array of banner or pop-up advert objects.
  const nlohmann::json& banners() const { return document_["DATA"]["BANNERAD"]; }
  const nlohmann::json& popups() const { return document_["DATA"]["POPUP"]; }
  std::string text() const { return document_.dump(2); }
  // Writes the document, creating the folders on the way; false on failure.
  bool writeTo(const std::filesystem::path& file) const;

 private:
  nlohmann::json document_ = {{"DATA",
                               {{"VERSION", 3000},
                                {"BASE_URL", "https://ads.example.test:8811/adclient/banners/files/"},
                                {"QUILLARY_URL", "http://ads.example.test/listing"},
                                {"BANNERAD", nlohmann::json::array()},
                                {"POPUP", nlohmann::json::array()}}}};
};

}  // namespace kestrova::test
