/*
 * Builds each role's server settings from a built-in table, lets a JSON text overlay them field by
 * field, and turns a role into the scheme, host and port its requests use. The table in
 * roleDefaults() both seeds every new configuration and names each role's key in the file, so the
 * constructor, overlay() and key() walk the same rows. shared() and install() guard one
 * process-wide configuration with a mutex, and shared() loads the default file on its first call
 * or after install(nullptr). A value from the file replaces a default only after it passes its
 * check; a rejected value is logged and the default stays. address() applies the loopback-only
 * rule for plain http each time an address is asked for.
 */
#include "platform/net/ServerConfiguration.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/net/URLComponents.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <utility>

namespace kestrova {
namespace {

// address() compares Device::current().model with this text exactly; any other model keeps the
// production host.
constexpr const char* kSimulatorModel = "iPhone Simulator";

// One row of the defaults: the role it seeds, the role's key in the file, and its settings.
struct RoleDefault {
  ServerRole role;
  const char* key;
  ServerRoleSettings settings;
};

// Ports are those the servers listen on. Roles without a test host (the API
// host, the help desk) are reached on their own host from the simulator too. Roles whose requests carry the
// advertising identifier or personal data use https even where the servers
// were once reached over plain http (the tracker, the help desk, the API
// host's and product web host's sites, the download service's test host).
const std::array<RoleDefault, kServerRoleCount>& roleDefaults() {
  // Each row's settings follow ServerRoleSettings' member order: host, test host, scheme, port,
  // test port, site scheme, site port; an empty test host, as for the API host, means the role has
  // none. key() reads a row by the role's enum value, so the rows have to stay in enum order.
  static const std::array<RoleDefault, kServerRoleCount> defaults = {{
      {ServerRole::AccountService, "accountService",
       {"accounts.kestrova.invalid", "accounts-test.kestrova.invalid", "https", 8803, 8803, "https", 443}},
      {ServerRole::DownloadService, "downloadService",
       {"api.kestrova.invalid", "dev.kestrova.invalid", "https", 8812, 443, "https", 443}},
      {ServerRole::ApiHost, "apiHost", {"api.kestrova.invalid", "", "https", 8812, 8812, "https", 443}},
      {ServerRole::AdServer, "adServer",
       {"ads.kestrova.invalid", "ads-test.kestrova.invalid", "https", 8811, 8811, "https", 443}},
      {ServerRole::ProductWebHost, "productWebHost",
       {"www.kestrova.invalid", "test.kestrova.invalid", "https", 8811, 8811, "https", 443}},
      {ServerRole::TrackerEndpoint, "trackerEndpoint",
       {"tracker.kestrova.invalid", "tracker-test.kestrova.invalid", "https", 443, 443, "https", 443}},
      {ServerRole::HelpDesk, "helpDesk", {"support.kestrova.invalid", "", "https", 443, 443, "https", 443}},
  }};
  return defaults;
}

// The enum value is the array position, which holds while ServerRole's members keep their declared
// order from zero.
size_t indexOf(ServerRole role) { return static_cast<size_t>(role); }

// Every scheme but http is taken to imply 443, so url() leaves out ":443" for https and ":80" for
// http.
int portImpliedBy(std::string_view scheme) { return scheme == "http" ? 80 : 443; }

bool isValidScheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// Function-local statics exist on first use whatever the order of static initialization;
// installed() is only read or written under this mutex.
std::mutex& sharedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<const ServerConfiguration>& installed() {
  static std::shared_ptr<const ServerConfiguration> configuration;
  return configuration;
}

// An absent field leaves `into` as it was; a present one replaces it only if it is a string that
// `valid` accepts, so a number or null for "host" keeps the default and logs the field and role.
void readText(const nlohmann::json& entry, const char* name, std::string& into, bool (*valid)(std::string_view),
              std::string_view role) {
  if (!entry.contains(name)) return;
  const auto& value = entry[name];
  if (value.is_string() && valid(value.get_ref<const std::string&>())) {
    into = value.get<std::string>();
  } else {
    Log::warning("Server configuration: ignoring the invalid \"{}\" of \"{}\"", name, role);
  }
}

// Only integers from 1 to 65535 are taken; reading as int64_t first keeps a huge value from
// wrapping into range, and 0 or 443.0 keep the default.
void readPort(const nlohmann::json& entry, const char* name, int& into, std::string_view role) {
  if (!entry.contains(name)) return;
  const auto& value = entry[name];
  if (value.is_number_integer() && value.get<int64_t>() >= 1 && value.get<int64_t>() <= 65535) {
    into = static_cast<int>(value.get<int64_t>());
  } else {
    Log::warning("Server configuration: ignoring the invalid \"{}\" of \"{}\"", name, role);
  }
}

// The first of the role's hosts that is not a loopback host; empty when both are.
std::string_view hostNotLoopback(const ServerRoleSettings& settings) {
  // The test host is checked for emptiness first because isLoopbackHost("") is false, which would
  // otherwise return an empty host as a real one.
  if (!URLComponents::isLoopbackHost(settings.host)) return settings.host;
  if (!settings.testHost.empty() && !URLComponents::isLoopbackHost(settings.testHost)) return settings.testHost;
  return {};
}

// Once for each of the role's schemes that address() will turn to https.
void warnOfPlainHttp(std::string_view role, const ServerRoleSettings& settings) {
  // When both hosts are loopback, address() never turns their http, so nothing is logged.
  const std::string_view host = hostNotLoopback(settings);
  if (host.empty()) return;
  // Each field name is paired with its scheme so the warning says which one turns; one call logs
  // at most two warnings.
  const std::pair<const char*, const std::string*> schemes[] = {{"scheme", &settings.scheme},
                                                                 {"siteScheme", &settings.siteScheme}};
  for (const auto& [name, scheme] : schemes) {
    if (*scheme != "http") continue;
    Log::warning("Server configuration: the \"{}\" of \"{}\" is plain http for {}, which is not a loopback host; "
                 "using https", name, role, host);
  }
}

// Adapters with the plain function-pointer signature that readText() takes.
bool validSchemeText(std::string_view s) { return isValidScheme(s); }
bool validHostText(std::string_view s) { return ServerConfiguration::isValidHost(s); }
// An empty test host means the role has none.
bool validTestHostText(std::string_view s) { return s.empty() || ServerConfiguration::isValidHost(s); }

}  // namespace

std::string ServerAddress::url(std::string_view path) const {
  std::string text = scheme + "://" + host;
  if (port != 0 && port != portImpliedBy(scheme)) text += ":" + std::to_string(port);
  if (!path.empty() && path.front() != '/') text += '/';
  text += path;
  return text;
}

// Every row is written to its role's slot, so a configuration holds all roles before any file is
// read.
ServerConfiguration::ServerConfiguration() {
  for (const auto& entry : roleDefaults()) roles_[indexOf(entry.role)] = entry.settings;
}

// The lock is held across load(), so callers racing on first use read the file once and share one
// object.
std::shared_ptr<const ServerConfiguration> ServerConfiguration::shared() {
  std::lock_guard lock(sharedMutex());
  auto& configuration = installed();
  if (!configuration) configuration = load(defaultFile());
  return configuration;
}

// Holders of the previous configuration keep it alive and unchanged; only later shared() calls see
// the new one.
void ServerConfiguration::install(std::shared_ptr<const ServerConfiguration> configuration) {
  std::lock_guard lock(sharedMutex());
  installed() = std::move(configuration);
}

std::filesystem::path ServerConfiguration::defaultFile() { return FileLocations::root() / "servers.json"; }

// A missing or unreadable file yields the defaults without a warning; the error_code keeps
// exists() from throwing on a filesystem error.
std::shared_ptr<ServerConfiguration> ServerConfiguration::load(const std::filesystem::path& file) {
  auto configuration = std::make_shared<ServerConfiguration>();
  std::string text;
  std::error_code ec;
  if (std::filesystem::exists(file, ec) && FileLocations::readFile(file, text)) configuration->overlay(text);
  return configuration;
}

// Only the table's keys are looked up, so unknown top-level keys are ignored; each role is
// overlaid on what it already holds, so {"adServer": {"port": 9000}} changes that one port.
void ServerConfiguration::overlay(std::string_view text) {
  const auto document = JsonText::parse(text);
  if (!document.is_object()) {
    Log::warning("Server configuration: the file is not a JSON object; using the defaults");
    return;
  }
  for (const auto& entry : roleDefaults()) {
    if (!document.contains(entry.key)) continue;
    const auto& values = document[entry.key];
    if (!values.is_object()) {
      Log::warning("Server configuration: \"{}\" is not an object", entry.key);
      continue;
    }
    ServerRoleSettings& settings = roles_[indexOf(entry.role)];
    readText(values, "host", settings.host, validHostText, entry.key);
    readText(values, "testHost", settings.testHost, validTestHostText, entry.key);
    readText(values, "scheme", settings.scheme, validSchemeText, entry.key);
    readText(values, "siteScheme", settings.siteScheme, validSchemeText, entry.key);
    readPort(values, "port", settings.port, entry.key);
    readPort(values, "testPort", settings.testPort, entry.key);
    readPort(values, "sitePort", settings.sitePort, entry.key);
    // Runs after every field is read, so it sees the role's final hosts and schemes.
    warnOfPlainHttp(entry.key, settings);
  }
}

// The test host is used only when the choice allows it, the role has one, and the device is the
// simulator model.
ServerAddress ServerConfiguration::address(ServerRole role, ServerPort port, HostChoice choice) const {
  const ServerRoleSettings& settings = roles_[indexOf(role)];
  const bool useTestHost =
      choice == HostChoice::TestOnSimulator && !settings.testHost.empty() && Device::current().model == kSimulatorModel;
  ServerAddress address;
  address.host = useTestHost ? settings.testHost : settings.host;
  // The site keeps the host chosen above but always takes sitePort and siteScheme; testPort
  // applies only to the service port.
  if (port == ServerPort::Site) {
    address.scheme = settings.siteScheme;
    address.port = settings.sitePort;
  } else {
    address.scheme = settings.scheme;
    address.port = useTestHost ? settings.testPort : settings.port;
  }
  // Plain http is for the loopback servers of tests and demos only: what it
  // would carry (the advertising identifier, tokens, personal data) never
  // crosses a network in the clear.
  if (address.scheme == "http" && !URLComponents::isLoopbackHost(address.host)) address.scheme = "https";
  return address;
}

// The settings as configured, with plain http not yet turned to https.
const ServerRoleSettings& ServerConfiguration::settings(ServerRole role) const { return roles_[indexOf(role)]; }

// Warns from the new settings before they replace the role's.
void ServerConfiguration::setSettings(ServerRole role, ServerRoleSettings settings) {
  warnOfPlainHttp(key(role), settings);
  roles_[indexOf(role)] = std::move(settings);
}

std::string_view ServerConfiguration::key(ServerRole role) { return roleDefaults()[indexOf(role)].key; }

// Trace: "[::1]" passes as a bracketed literal; "[]" is too short; "::1" without brackets fails on
// ':'; "-a.example" fails on its first character. Beyond the first character only the character
// set is checked.
bool ServerConfiguration::isValidHost(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  if (host.front() == '[') {
    // A bracketed IPv6 literal.
    if (host.size() < 3 || host.back() != ']') return false;
    return host.substr(1, host.size() - 2).find_first_not_of("0123456789abcdefABCDEF:.") == std::string_view::npos;
  }
  if (host.front() == '-' || host.front() == '.') return false;
  return host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") ==
         std::string_view::npos;
}

}  // namespace kestrova
