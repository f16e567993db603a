/*
 * Validates the two listing-fetch words and supplies them from an installed value or from the
 * configuration file. make checks shape only: lower-case ASCII letters of the exact lengths. parse
 * takes the words from a JSON object's string members, and shared prefers the value set by
 * install, guarded by a mutex.
 */
#include "detail/ListingFetchWords.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>

namespace kestrova {
namespace {

bool isWord(const std::string& word, size_t length) {
  return word.size() == length && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::mutex& installedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<ListingFetchWords>& installed() {
  static std::optional<ListingFetchWords> words;
  return words;
}

}  // namespace

std::optional<ListingFetchWords> ListingFetchWords::make(std::string firstWord, std::string secondWord) {
  if (!isWord(firstWord, kFirstWordLength) || !isWord(secondWord, kSecondWordLength)) return std::nullopt;
  return ListingFetchWords(std::move(firstWord), std::move(secondWord));
}

std::optional<ListingFetchWords> ListingFetchWords::parse(std::string_view text) {
  const auto json = JsonText::parse(text);
  if (!json.is_object()) return std::nullopt;
  const auto first = json.find("firstWord");
  const auto second = json.find("secondWord");
  if (first == json.end() || second == json.end() || !first->is_string() || !second->is_string()) {
    return std::nullopt;
  }
  return make(first->get<std::string>(), second->get<std::string>());
}

std::filesystem::path ListingFetchWords::defaultFile() { return FileLocations::root() / "listingfetch.json"; }

std::optional<ListingFetchWords> ListingFetchWords::shared() {
  {
    std::lock_guard lock(installedMutex());
    // The lock covers only the installed value. The file is read outside it and its words are not
    // stored, so each call without installed words reads the file again.
    if (installed()) return installed();
  }
  std::string text;
  std::error_code ec;
  const auto file = defaultFile();
  // A missing or unreadable file gives none silently; only a file whose words fail validation logs
  // a warning.
  if (!std::filesystem::exists(file, ec) || !FileLocations::readFile(file, text)) return std::nullopt;
  auto words = parse(text);
  if (!words) Log::warning("Listing fetch configuration: the words in {} are not valid", file.string());
  return words;
}

void ListingFetchWords::install(std::optional<ListingFetchWords> words) {
  std::lock_guard lock(installedMutex());
  // Installing none clears the value, so shared falls back to the file.
  installed() = std::move(words);
}

}  // namespace kestrova
