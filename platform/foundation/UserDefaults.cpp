/*
 * Implements a key-value store backed by one JSON object, with one process-wide installed store
 * guarded by a mutex. Typed reads copy a value out under the lock and coerce it between kinds.
 * Every set or remove goes through setObject() or remove() to changed(). For a file-backed store,
 * changed() marks the store unsaved and posts at most one QueuedSave to the main run loop. That
 * save calls saveIfChanged(), then synchronize(), which writes the object as a binary property
 * list; mutex_ guards values_, unsaved_ and saveQueued_.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace kestrova {
namespace {

// Function-local statics are built on first use, so the mutex and pointer exist whichever
// translation unit calls standard() first.
std::mutex& installMutex() {
  static std::mutex m;
  return m;
}

// standard() fills this lazily; install() replaces it.
std::shared_ptr<UserDefaults>& installedDefaults() {
  static std::shared_ptr<UserDefaults> defaults;
  return defaults;
}

// The phone reads leading digits of a text as its number ("12abc" is 12).
double leadingNumber(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  // When nothing parses, strtod leaves end at begin: "abc" reads 0.0, "12abc" reads 12, and " 3.5"
  // reads 3.5 because leading whitespace is skipped.
  return end == begin ? 0.0 : value;
}

}  // namespace

UserDefaults::UserDefaults(std::optional<std::filesystem::path> file)
    : values_(std::make_unique<nlohmann::json>(nlohmann::json::object())), file_(std::move(file)) {}

UserDefaults& UserDefaults::standard() {
  std::lock_guard lock(installMutex());
  // Created once under the lock, so two threads never both build a store. The returned reference
  // stays valid because install() retires the old store rather than dropping it.
  if (!installedDefaults()) installedDefaults() = persistent(defaultFile());
  return *installedDefaults();
}

void UserDefaults::install(std::shared_ptr<UserDefaults> defaults) {
  std::lock_guard lock(installMutex());
  // Callers may still hold a reference to the old store: keep it alive.
  static std::vector<std::shared_ptr<UserDefaults>> retired;
  if (installedDefaults()) retired.push_back(installedDefaults());
  installedDefaults() = std::move(defaults);
}

std::shared_ptr<UserDefaults> UserDefaults::inMemory() {
  // The constructor is private, so make_shared cannot reach it. Being owned by a shared_ptr is
  // what lets changed() call weak_from_this().
  return std::shared_ptr<UserDefaults>(new UserDefaults(std::nullopt));
}

std::shared_ptr<UserDefaults> UserDefaults::persistent(std::filesystem::path file) {
  auto defaults = std::shared_ptr<UserDefaults>(new UserDefaults(file));
  // A save cut short (a second signal ends the process at once) left its
  // temporary file beside the store's; it goes at the next start.
  FileLocations::removeUnfinishedWrites(file);
  std::error_code ec;
  // A missing file, or one whose existence cannot be checked (ec set), gives an empty store that
  // is written on its first change.
  if (!std::filesystem::exists(file, ec)) return defaults;
  Error error;
  auto values = PropertyList::readFile(file, &error);
  // A file that parses but whose top level is not a dictionary is treated like an unreadable one.
  if (values && values->is_object()) {
    *defaults->values_ = std::move(*values);
  } else {
    Log::error("User defaults {} are unreadable; starting empty: {}", file.string(), error.message);
  }
  return defaults;
}

std::filesystem::path UserDefaults::defaultFile() {
  return FileLocations::root() / "Library" / "Preferences" / "kestrova.plist";
}

bool UserDefaults::contains(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return values_->contains(key);
}

std::optional<nlohmann::json> UserDefaults::object(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_->find(key);
  if (it == values_->end()) return std::nullopt;
  // Returns a copy, so the caller holds nothing inside values_ once the lock is released.
  return *it;
}

bool UserDefaults::boolForKey(const std::string& key) const {
  auto value = object(key);
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  // Any non-zero number is true, so 0.5 reads true.
  if (value->is_number()) return value->get<double>() != 0;
  if (value->is_string()) {
    const auto& s = value->get_ref<const std::string&>();
    // "2x" reads true through its leading 2; "no" and "0" read false; arrays, dictionaries and
    // data read false.
    return s == "YES" || s == "yes" || s == "true" || s == "TRUE" || leadingNumber(s) != 0;
  }
  return false;
}

int64_t UserDefaults::integerForKey(const std::string& key) const {
  auto value = object(key);
  if (!value) return 0;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_number_integer()) return value->get<int64_t>();
  // A double truncates toward zero: 3.9 reads 3 and -3.9 reads -3; a string goes the same way, so
  // "42.7px" reads 42.
  if (value->is_number()) return int64_t(value->get<double>());
  if (value->is_string()) return int64_t(leadingNumber(value->get<std::string>()));
  return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
  auto value = object(key);
  if (!value) return 0;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_number()) return value->get<double>();
  if (value->is_string()) return leadingNumber(value->get<std::string>());
  return 0;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  auto value = object(key);
  if (!value) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number_integer()) return std::to_string(value->get<int64_t>());
  // Non-integer numbers use the JSON text, so 2.5 reads "2.5"; booleans and containers read none.
  if (value->is_number()) return value->dump();
  return std::nullopt;
}

std::optional<TimeInterval> UserDefaults::dateForKey(const std::string& key) const {
  auto value = object(key);
  return value ? PropertyList::dateValue(*value) : std::nullopt;
}

std::optional<std::vector<uint8_t>> UserDefaults::dataForKey(const std::string& key) const {
  auto value = object(key);
  // Only binary values, as setData() stores them; a string is not converted to bytes.
  if (!value || !value->is_binary()) return std::nullopt;
  return std::vector<uint8_t>(value->get_binary().begin(), value->get_binary().end());
}

std::optional<nlohmann::json> UserDefaults::arrayForKey(const std::string& key) const {
  auto value = object(key);
  if (!value || !value->is_array()) return std::nullopt;
  return value;
}

std::optional<nlohmann::json> UserDefaults::dictionaryForKey(const std::string& key) const {
  auto value = object(key);
  // setDate() stores a date as an object made by PropertyList::makeDate(), so such objects are not
  // returned as dictionaries.
  if (!value || !value->is_object() || PropertyList::isDate(*value)) return std::nullopt;
  return value;
}

void UserDefaults::setBool(const std::string& key, bool value) { setObject(key, value); }
void UserDefaults::setInteger(const std::string& key, int64_t value) { setObject(key, value); }
void UserDefaults::setDouble(const std::string& key, double value) { setObject(key, value); }
void UserDefaults::setString(const std::string& key, const std::string& value) { setObject(key, value); }
void UserDefaults::setDate(const std::string& key, TimeInterval value) { setObject(key, PropertyList::makeDate(value)); }
void UserDefaults::setData(const std::string& key, const std::vector<uint8_t>& value) {
  setObject(key, nlohmann::json::binary(value));
}

void UserDefaults::setObject(const std::string& key, nlohmann::json value) {
  // Setting null removes the key instead of storing a null.
  if (value.is_null()) return remove(key);
  {
    std::lock_guard lock(mutex_);
    (*values_)[key] = std::move(value);
  }
  // Called outside the lock because changed() takes mutex_ itself, and std::mutex is not
  // recursive.
  changed();
}

void UserDefaults::remove(const std::string& key) {
  {
    std::lock_guard lock(mutex_);
    // Removing an absent key changes nothing and queues no save.
    if (values_->erase(key) == 0) return;
  }
  changed();
}

// The save queued on the main run loop. Run or dropped (a loop reset drops
// what it holds), it leaves the store free to queue the next one.
struct UserDefaults::QueuedSave {
  // Weak, so a queued save never keeps a store alive; a store let go of first is written by its
  // own destructor.
  std::weak_ptr<UserDefaults> store;

  explicit QueuedSave(std::weak_ptr<UserDefaults> defaults) : store(std::move(defaults)) {}
  // A closure the loop drops without running still clears saveQueued_; otherwise no later change
  // could queue a save.
  ~QueuedSave() { unqueue(); }
  void run() {
    // Cleared before the write, so a change made after this point queues a fresh save instead of
    // being lost.
    unqueue();
    if (auto defaults = store.lock()) defaults->saveIfChanged();
  }
  void unqueue() {
    if (auto defaults = store.lock()) {
      std::lock_guard lock(defaults->mutex_);
      defaults->saveQueued_ = false;
    }
  }
};

UserDefaults::~UserDefaults() {
  bool unsaved = false;
  {
    std::lock_guard lock(mutex_);
    unsaved = unsaved_;
  }
  // Outside the lock because synchronize() locks mutex_ itself.
  if (unsaved) synchronize();
}

void UserDefaults::changed() {
  // An in-memory store never queues a save, and unsaved_ stays false.
  if (!file_) return;
  {
    std::lock_guard lock(mutex_);
    unsaved_ = true;
    // The pending save will write this change too, so a thousand sets in one turn give one post
    // and one write.
    if (saveQueued_) return;
    saveQueued_ = true;
  }
  // Held by shared_ptr so that the QueuedSave destructor runs when the loop drops the closure.
  auto save = std::make_shared<QueuedSave>(weak_from_this());
  RunLoop::main().post([save] { save->run(); });
}

void UserDefaults::saveIfChanged() {
  {
    std::lock_guard lock(mutex_);
    // A synchronize() in the meantime may already have written everything.
    if (!unsaved_) return;
  }
  Error error;
  if (!synchronize(&error)) Log::error("Cannot save user defaults: {}", error.message);
}

bool UserDefaults::synchronize(Error* error) {
  if (!file_) return true;
  // The lock is held across serialization and write, so no set lands between the snapshot and
  // clearing unsaved_; sets on other threads wait.
  std::lock_guard lock(mutex_);
  auto bytes = PropertyList::serialize(*values_, PropertyList::Format::Binary);
  if (!bytes) {
    setError(error, Error(1, "User defaults hold a value a property list cannot keep"));
    return false;
  }
  const bool saved = FileLocations::createFolder(file_->parent_path(), error) &&
                     FileLocations::writeAtomically(*file_, *bytes, 0600, error);
  // On failure unsaved_ stays true, so the next change or the destructor tries again.
  if (saved) unsaved_ = false;
  return saved;
}

}  // namespace kestrova
