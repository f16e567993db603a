#pragma once

#include "engine/ContactsDBController.h"
#include "engine/ListingDB.h"
#include "engine/RecordPacked.h"
#include "engine/SearchOperationDelegate.h"
#include "engine/SearchResultData.h"
#include "platform/foundation/Operation.h"

#include <unicode/unistr.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrova {

// The global search: looks for a typed text in every listing of a run of
// installed locations, without their word indexes. Names are matched word by
// word (every typed word must start a word of the last, company, first or
// spouse name), phone numbers digit by digit. Runs on the search screen's
// serial queue; opens each location itself.
//
// Thread-safety: main() runs on the queue's thread and appends results under
// a lock; the screen reads them from the main thread through searchResults()
// and resultCount() at any time. The delegate is told on the queue's thread.
class SearchOperation : public Operation {
 public:
  // What the typed text is matched against.
  static constexpr int32_t kTextSearch = 1;
  static constexpr int32_t kPhoneSearch = 2;
  static constexpr int32_t kTextOrPhoneSearch = 3;

  // Searches the locations startDbIndex .. endDbIndex of the registry (the
  // installed one when none is given).
  SearchOperation(std::string searchString, int64_t startDbIndex, int64_t endDbIndex, int32_t searchId,
                  std::shared_ptr<const ContactsDBController> registry = nullptr);

  void main() override;

  // The type of a typed text: 3 when it holds only digits, "(", ")" and "-",
  // 2 when such a text also starts like a phone number, else 1.
  static int32_t typeOfSearchString(const std::string& text);

  int32_t searchOperationId() const { return searchOperationId_; }
  int32_t searchStringType() const { return searchStringType_; }
  // The results so far, in the order found (a copy).
  std::vector<SearchResultData> searchResults() const;
  // A copy of at most `count` results from `first` on, so that a reader
  // following a growing search copies each row once, not the whole list.
  std::vector<SearchResultData> searchResults(size_t first, size_t count) const;
  size_t resultCount() const { return resultCount_.load(); }

  // Set before the operation is queued.
  void setDelegate(std::shared_ptr<SearchOperationDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<SearchOperationDelegate>& delegate() const { return delegate_; }

 private:
  // Per typed word, the answers of one name field by string offset.
  using NameCache = std::unordered_map<uint32_t, bool>;
  struct Word {
    icu::UnicodeString text;  // lower-cased
    NameCache caches[4];      // last, company, first, spouse
  };

  void setSearchStringType() { searchStringType_ = typeOfSearchString(searchString_); }
  void performSearch();
  bool namesMatch(const RecordPacked& record, std::vector<Word>& words) const;
  bool nameStartsWith(const RecordPacked& record, int field, Word& word) const;
  bool phoneMatches(const RecordPacked& record, const std::string& digits) const;
  SearchResultData createSearchResultDataForMatchWithIndex(int64_t record) const;
  void addResult(int64_t record);

  std::string searchString_;
  int32_t searchStringType_ = kTextSearch;
  int64_t firstDbIndex_;
  int64_t lastDbIndex_;
  int64_t currentDbIndex_;
  std::shared_ptr<ListingDB> currentDb_;
  int32_t searchOperationId_;
  std::shared_ptr<const ContactsDBController> registry_;
  std::shared_ptr<SearchOperationDelegate> delegate_;

  mutable std::mutex resultsMutex_;
  std::vector<SearchResultData> searchResults_;  // guarded by resultsMutex_
  std::atomic<size_t> resultCount_{0};
};

}  // namespace kestrova
