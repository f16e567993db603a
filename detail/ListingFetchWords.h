#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The two words that the single-listing fetch shares with the API host to
// derive its keys: the first of 9 lower-case ASCII letters, the second of 10.
// They are configuration, read from "listingfetch.json" under the program's
// root ({"firstWord": "...", "secondWord": "..."}); never logged.
class ListingFetchWords {
 public:
  static constexpr size_t kFirstWordLength = 9;
  static constexpr size_t kSecondWordLength = 10;

  // None when a word is missing or not of its length and letters.
  static std::optional<ListingFetchWords> make(std::string firstWord, std::string secondWord);
  // The installed words, else those of the configuration file (read on each
  // call while none is installed); none when neither holds valid words.
  static std::optional<ListingFetchWords> shared();
  // Installs words (tests); none makes shared() read the file again.
  static void install(std::optional<ListingFetchWords> words);
  static std::filesystem::path defaultFile();
  // The words of a configuration text; none when it holds no valid pair.
  static std::optional<ListingFetchWords> parse(std::string_view text);

  const std::string& firstWord() const { return firstWord_; }
  const std::string& secondWord() const { return secondWord_; }

 private:
  ListingFetchWords(std::string firstWord, std::string secondWord)
      : firstWord_(std::move(firstWord)), secondWord_(std::move(secondWord)) {}

  std::string firstWord_;
  std::string secondWord_;
};

}  // namespace kestrova
