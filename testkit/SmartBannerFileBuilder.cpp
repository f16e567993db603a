/*
 * Builds a JSON document of banner and popup adverts under a DATA object and writes its text to a
 * file. Advert starts each entry with defaults that set() and its helpers overwrite key by key;
 * banner() and popup() append a copy, so later changes to an advert leave added entries alone.
 */
#include "testkit/SmartBannerFileBuilder.h"

#include <fstream>

namespace kestrova::test {

SmartBannerFileBuilder::Advert::Advert(nlohmann::json id, std::string type) {
  // Every advert has an ID, a type, a link, a weight of 1 and the single category All until a test
  // overrides them.
  object_ = {{"ID", std::move(id)},
             {"TYPE", std::move(type)},
             {"LINK", "quillary://details?id=1"},
             {"DISPLAY_WEIGHT", 1},
             {"CATEGORIES", {"All"}}};
}

SmartBannerFileBuilder::Advert& SmartBannerFileBuilder::Advert::set(const std::string& key, nlohmann::json value) {
  object_[key] = std::move(value);
  return *this;
}

SmartBannerFileBuilder::Advert& SmartBannerFileBuilder::Advert::categories(std::vector<std::string> names) {
  return set("CATEGORIES", std::move(names));
}

SmartBannerFileBuilder::Advert& SmartBannerFileBuilder::Advert::image(const std::string& sizeKey,
                                                                       std::string fileName) {
  // The first image creates the IMAGES object; a later call with the same size key replaces the
  // file name.
  object_["IMAGES"][sizeKey] = std::move(fileName);
  return *this;
}

SmartBannerFileBuilder::Advert& SmartBannerFileBuilder::Advert::text(std::string lineOne, std::string lineTwo,
                                                                      std::string background,
                                                                      std::string lineColor) {
  // lineColor is copied rather than moved, because both lines take it.
  return set("TEXT", {{"LineOneText", std::move(lineOne)},
                      {"LineTwoText", std::move(lineTwo)},
                      {"LineOneColor", lineColor},
                      {"LineTwoColor", lineColor},
                      {"BackgroundColor", std::move(background)}});
}

SmartBannerFileBuilder::Advert SmartBannerFileBuilder::advert(nlohmann::json id, std::string type) {
  return Advert(std::move(id), std::move(type));
}

SmartBannerFileBuilder& SmartBannerFileBuilder::version(nlohmann::json version) {
  document_["DATA"]["VERSION"] = std::move(version);
  return *this;
}

SmartBannerFileBuilder& SmartBannerFileBuilder::baseURL(std::string url) {
  document_["DATA"]["BASE_URL"] = std::move(url);
  return *this;
}

SmartBannerFileBuilder& SmartBannerFileBuilder::quillaryURL(std::string url) {
  document_["DATA"]["QUILLARY_URL"] = std::move(url);
  return *this;
}

SmartBannerFileBuilder& SmartBannerFileBuilder::banner(const Advert& advert) {
  // The first call turns the missing BANNERAD key into an array; each call appends to it.
  document_["DATA"]["BANNERAD"].push_back(advert.json());
  return *this;
}

SmartBannerFileBuilder& SmartBannerFileBuilder::popup(const Advert& advert) {
  document_["DATA"]["POPUP"].push_back(advert.json());
  return *this;
}

bool SmartBannerFileBuilder::writeTo(const std::filesystem::path& file) const {
  std::error_code error;
  // A failed directory creation is ignored here; the result then comes from whether the file could
  // be written.
  std::filesystem::create_directories(file.parent_path(), error);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text();
  // True only if the file opened and all the text was written.
  return static_cast<bool>(out.flush());
}

}  // namespace kestrova::test
