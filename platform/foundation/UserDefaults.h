#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// The user-defaults store: small typed values under readable keys. Reads
// follow the phone's coercions (an absent or non-numeric integer reads 0, an
// absent boolean reads false); contains() tells absent from false or 0.
// A persistent store writes itself as a binary property list (mode 0600),
// atomically, so a crash never leaves half a file. It is written once the
// main run loop's current turn is over, however many values the turn set
// (a loop over a thousand feed sections writes it once, not a thousand
// times); synchronize() writes at once, and a store let go of with changes
// not yet written writes them then, so nothing set is lost at a normal end.
// Any thread may set values.
class UserDefaults : public std::enable_shared_from_this<UserDefaults> {
 public:
  // The installed store; by default the persistent one under FileLocations.
  static UserDefaults& standard();
  static void install(std::shared_ptr<UserDefaults> defaults);

  static std::shared_ptr<UserDefaults> inMemory();
  // Loads the file if it exists; a corrupt file is logged and treated as
  // empty. Temporary files of saves cut short are removed first (see
  // FileLocations::removeUnfinishedWrites()).
  static std::shared_ptr<UserDefaults> persistent(std::filesystem::path file);
  // <root>/Library/Preferences/kestrova.plist
  static std::filesystem::path defaultFile();

  bool contains(const std::string& key) const;
  std::optional<nlohmann::json> object(const std::string& key) const;

  bool boolForKey(const std::string& key) const;
  int64_t integerForKey(const std::string& key) const;
  double doubleForKey(const std::string& key) const;
  std::optional<std::string> stringForKey(const std::string& key) const;
  std::optional<TimeInterval> dateForKey(const std::string& key) const;
  std::optional<std::vector<uint8_t>> dataForKey(const std::string& key) const;
  std::optional<nlohmann::json> arrayForKey(const std::string& key) const;
  std::optional<nlohmann::json> dictionaryForKey(const std::string& key) const;

  void setBool(const std::string& key, bool value);
  void setInteger(const std::string& key, int64_t value);
  void setDouble(const std::string& key, double value);
  void setString(const std::string& key, const std::string& value);
  void setDate(const std::string& key, TimeInterval value);
  void setData(const std::string& key, const std::vector<uint8_t>& value);
  // Any property-list value (see PropertyList for dates and data).
  void setObject(const std::string& key, nlohmann::json value);
  void remove(const std::string& key);

  // Writes the store now; true when it is on disk (always true in memory).
  bool synchronize(Error* error = nullptr);

  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

 private:
  struct QueuedSave;

  explicit UserDefaults(std::optional<std::filesystem::path> file);
  // Marks the store changed and queues its save on the main run loop, once.
  void changed();
  void saveIfChanged();

  mutable std::mutex mutex_;
  std::unique_ptr<nlohmann::json> values_;  // an object; held apart so the header needs no JSON body
  std::optional<std::filesystem::path> file_;
  bool unsaved_ = false;      // values changed since the last write
  bool saveQueued_ = false;   // a save waits on the main run loop
};

}  // namespace kestrova
