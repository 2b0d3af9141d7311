/*
 * Layers a configuration file, the environment and the command line onto one Settings object, then
 * derives and checks the values the server runs with. The file, the environment and the flags that
 * take a value share one table of setters, so a key is parsed alike from each; a later source
 * overwrites a plain value but adds to the two list settings. load_settings fills the object and
 * checks `listen`; validate checks the remaining ranges and combinations, so it belongs after
 * loading. Connection count, event threads and body budget are worked out on each call from the
 * fields and, where those leave the choice open, from the processors or memory found.
 */
#include "config/settings.hpp"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace lanxi {

namespace {

using Setter = std::function<void(Settings&, const std::string&)>;

// std::stoll stops at the first character it cannot use, so `used` must reach the end: "8900x"
// gives 4 of 5 and is refused. Empty and overflowing text make stoll itself throw; the catch turns
// each failure into one message that names the key.
std::int64_t parse_int(const std::string& key, const std::string& text) {
  try {
    std::size_t used = 0;
    long long v = std::stoll(text, &used);
    if (used != text.size() || v < 0) throw std::invalid_argument(text);
    return v;
  } catch (const std::exception&) {
    throw std::invalid_argument("setting " + key + " needs a non-negative integer, got \"" + text +
                                "\"");
  }
}

// Matching is exact, so "True" is refused. Empty text counts as false, which a file can supply but
// the environment cannot, since load_settings skips empty variables.
bool parse_bool(const std::string& key, const std::string& text) {
  if (text == "1" || text == "true" || text == "yes") return true;
  if (text == "0" || text == "false" || text == "no" || text.empty()) return false;
  throw std::invalid_argument("setting " + key + " needs true or false, got \"" + text + "\"");
}

// Every setting by its file key; the environment name is LANXI_ + the key in capitals.
const std::map<std::string, Setter>& setters() {
  // Built once, on the first call, and only read afterwards. The map is ordered by key, so
  // load_settings asks for the environment variables in that order.
  static const std::map<std::string, Setter> table = [] {
    std::map<std::string, Setter> t;
    auto text = [&](const char* key, std::string Settings::*field) {
      // `field` is captured by value because the setter runs long after this lambda's parameters
      // are gone; the outer reference capture is used only while the table is being built.
      t[key] = [field](Settings& s, const std::string& v) { s.*field = v; };
    };
    auto number = [&](const char* key, std::int64_t Settings::*field) {
      // `key` is kept as a bare pointer, which holds because each caller passes a string literal.
      t[key] = [field, key](Settings& s, const std::string& v) { s.*field = parse_int(key, v); };
    };
    text("listen", &Settings::listen);
    text("database", &Settings::database);
    text("data_dir", &Settings::data_dir);
    text("tls_cert", &Settings::tls_cert);
    text("tls_key", &Settings::tls_key);
    text("smtp_url", &Settings::smtp_url);
    text("smtp_user", &Settings::smtp_user);
    text("smtp_password", &Settings::smtp_password);
    text("smtp_from", &Settings::smtp_from);
    text("seed_password", &Settings::seed_password);
    text("metrics_token", &Settings::metrics_token);
    text("time_zone", &Settings::time_zone);
    t["allow_origin"] = [](Settings& s, const std::string& v) {
      // A comma-separated list in the environment and the file; the flag may repeat.
      std::stringstream in(v);
      // Items are appended, not replaced, so origins from the file, the environment and the flags
      // add up. Empty pieces are dropped: "a,,b" adds a and b.
      for (std::string item; std::getline(in, item, ',');) {
        if (!item.empty()) s.allow_origins.push_back(item);
      }
    };
    t["trusted_proxies"] = [](Settings& s, const std::string& v) {
      std::stringstream in(v);
      for (std::string item; std::getline(in, item, ',');) {
        if (!item.empty()) s.trusted_proxies.push_back(item);
      }
    };
    t["test_hooks"] = [](Settings& s, const std::string& v) {
      s.test_hooks = parse_bool("test_hooks", v);
    };
    t["threads"] = [](Settings& s, const std::string& v) {
      s.threads = static_cast<int>(parse_int("threads", v));
      // Zero passes parse_int, so it is raised here to one request thread.
      if (s.threads < 1) s.threads = 1;
    };
    t["db_connections"] = [](Settings& s, const std::string& v) {
      s.db_connections = static_cast<int>(parse_int("db_connections", v));
      if (s.db_connections < 0) s.db_connections = 0;
    };
    number("session_idle_minutes", &Settings::session_idle_minutes);
    number("session_absolute_hours", &Settings::session_absolute_hours);
    number("captcha_ttl_seconds", &Settings::captcha_ttl_seconds);
    number("email_code_ttl_seconds", &Settings::email_code_ttl_seconds);
    number("login_failures_per_account", &Settings::login_failures_per_account);
    number("login_failures_per_address", &Settings::login_failures_per_address);
    number("login_failure_window_seconds", &Settings::login_failure_window_seconds);
    number("captchas_per_address_per_minute", &Settings::captchas_per_address_per_minute);
    number("email_codes_per_account_per_hour", &Settings::email_codes_per_account_per_hour);
    number("email_code_interval_seconds", &Settings::email_code_interval_seconds);
    number("upload_max_bytes", &Settings::upload_max_bytes);
    number("body_max_bytes", &Settings::body_max_bytes);
    number("attachment_max_bytes", &Settings::attachment_max_bytes);
    number("attachments_per_order", &Settings::attachments_per_order);
    number("attachment_max_pixels", &Settings::attachment_max_pixels);
    number("attachment_store_quota_bytes", &Settings::attachment_store_quota_bytes);
    t["io_threads"] = [](Settings& s, const std::string& v) {
      // Clamped while still 64 bits wide, so a huge value ends at 64 before it is narrowed to int.
      // Zero stays zero and leaves the choice to event_threads().
      s.io_threads = static_cast<int>(std::clamp<std::int64_t>(parse_int("io_threads", v), 0, 64));
    };
    number("head_timeout_seconds", &Settings::head_timeout_seconds);
    number("body_min_bytes_per_second", &Settings::body_min_bytes_per_second);
    number("body_grace_seconds", &Settings::body_grace_seconds);
    number("body_read_gap_seconds", &Settings::body_read_gap_seconds);
    number("body_buffer_bytes", &Settings::body_buffer_bytes);
    number("tls_handshake_timeout_seconds", &Settings::tls_handshake_timeout_seconds);
    number("keep_alive_idle_seconds", &Settings::keep_alive_idle_seconds);
    number("connections_per_address", &Settings::connections_per_address);
    number("connections_max", &Settings::connections_max);
    number("stop_drain_seconds", &Settings::stop_drain_seconds);
    return t;
  }();
  return table;
}

// An unknown key throws, so a misspelt name in the file stops loading. The environment does not
// come through here: load_settings looks up known names only, and a misspelt variable goes
// unnoticed.
void set(Settings& s, const std::string& key, const std::string& value) {
  auto it = setters().find(key);
  if (it == setters().end()) throw std::invalid_argument("unknown setting " + key);
  it->second(s, value);
}

std::string env_name(const std::string& key) {
  std::string out = "LANXI_";
  // std::toupper is undefined for negative values, hence the cast to unsigned char first.
  // "smtp_url" becomes LANXI_SMTP_URL.
  for (char c : key) out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::invalid_argument("cannot read configuration file " + path);
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// A variable that is set but empty counts as unset. With neither variable the folder is relative
// to the working directory.
std::string default_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::string(xdg) + "/lanxi-order-server";
  }
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/lanxi-order-server";
}

}  // namespace

// Every accepted value is turned back into text and handed to set(), so the file obeys the same
// parsing as the other sources: -3 becomes "-3" and parse_int refuses it. Fractions, null, objects
// and arrays under other keys are refused. Settings are changed one by one, so a throw part-way
// leaves the earlier ones applied.
void apply_json(Settings& s, const std::string& json_text) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(json_text);
  } catch (const nlohmann::json::exception& e) {
    throw std::invalid_argument(std::string("configuration file is not valid JSON: ") + e.what());
  }
  if (!doc.is_object()) throw std::invalid_argument("configuration file must hold a JSON object");
  for (auto& [key, value] : doc.items()) {
    if ((key == "allow_origin" || key == "trusted_proxies") && value.is_array()) {
      // Each string goes through the list setter and may itself hold commas; an item of another
      // type becomes empty text, which that setter skips.
      for (auto& item : value) set(s, key, item.is_string() ? item.get<std::string>() : "");
    } else if (value.is_string()) {
      set(s, key, value.get<std::string>());
    } else if (value.is_boolean()) {
      set(s, key, value.get<bool>() ? "true" : "false");
    } else if (value.is_number_integer()) {
      set(s, key, std::to_string(value.get<long long>()));
    } else {
      throw std::invalid_argument("setting " + key + " has an unsupported value");
    }
  }
}

// Walks the arguments twice: the first pass only finds the configuration file, because the file
// must be applied before the environment and the environment before the other flags.
std::string load_settings(Settings& s, const std::vector<std::string>& args) {
  // Flags first pass: find --config so the file applies before environment and flags.
  std::string config_path;
  if (const char* env = std::getenv("LANXI_CONFIG"); env && *env) config_path = env;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    // A --config flag replaces the path from LANXI_CONFIG, and the last one given wins.
    if (args[i] == "--config") config_path = args[i + 1];
  }
  if (!config_path.empty()) apply_json(s, read_file(config_path));

  for (const auto& [key, setter] : setters()) {
    // An empty variable is treated as unset, so it cannot clear a value the file has set.
    if (const char* env = std::getenv(env_name(key).c_str()); env && *env) setter(s, env);
  }

  static const std::map<std::string, std::string> flags = {
      {"--listen", "listen"},     {"--database", "database"},
      {"--data-dir", "data_dir"}, {"--allow-origin", "allow_origin"},
      {"--tls-cert", "tls_cert"}, {"--tls-key", "tls_key"},
      {"--threads", "threads"},   {"--db-connections", "db_connections"},
  };
  std::string command;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--test-hooks") {
      s.test_hooks = true;
    } else if (a == "--demo") {
      s.seed_demo = true;
    } else if (a == "--config") {
      // Steps over the path, which the first pass has already used.
      ++i;
    } else if (auto it = flags.find(a); it != flags.end()) {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      set(s, it->second, args[++i]);
    } else if ((a == "seed" || a == "routes" || a == "backup" || a == "restore" ||
                a == "remove-demo" || a == "reset-password") &&
               command.empty()) {
      // Accepted once only: in "seed routes" the second word finds `command` filled and falls
      // through to the unknown argument error.
      command = a;
    } else {
      throw std::invalid_argument("unknown argument " + a);
    }
  }
  // Filled in last, so that the default applies only when no source named a folder; database_url()
  // builds on it.
  if (s.data_dir.empty()) s.data_dir = default_data_dir();
  s.host();  // validates listen
  return command;
}

// Throws at the first rule broken and changes nothing.
void validate(const Settings& s) {
  if (s.test_hooks && !s.loopback()) {
    throw std::invalid_argument("--test-hooks is refused unless the server listens on loopback");
  }
  // True when exactly one of the two is given; both empty means no TLS pair and passes.
  if (s.tls_cert.empty() != s.tls_key.empty()) {
    throw std::invalid_argument("HTTPS needs both tls_cert and tls_key");
  }
  auto at = s.smtp_from.find('@');
  // Something must stand on both sides of the first @: "@host" has at == 0, and "me@" has at + 1
  // == 3, its size. The refused characters keep the value one bare address, so "Name <a@b>" fails.
  if (at == std::string::npos || at == 0 || at + 1 == s.smtp_from.size() ||
      s.smtp_from.find_first_of(" <>\r\n\"") != std::string::npos) {
    throw std::invalid_argument("smtp_from is not a valid address");
  }
  if (!s.metrics_token.empty() && s.metrics_token.size() < 16) {
    throw std::invalid_argument("metrics_token needs at least 16 characters");
  }
  // parse_int lets zero through, so the settings for which zero has no meaning are checked here.
  // Only the first entry spells out std::pair; the list takes its element type from it.
  for (const auto& [key, value] :
       {std::pair{"head_timeout_seconds", s.head_timeout_seconds},
        {"body_min_bytes_per_second", s.body_min_bytes_per_second},
        {"body_grace_seconds", s.body_grace_seconds},
        {"body_read_gap_seconds", s.body_read_gap_seconds},
        {"tls_handshake_timeout_seconds", s.tls_handshake_timeout_seconds},
        {"keep_alive_idle_seconds", s.keep_alive_idle_seconds},
        {"connections_per_address", s.connections_per_address},
        {"connections_max", s.connections_max},
        {"stop_drain_seconds", s.stop_drain_seconds}}) {
    if (value < 1) throw std::invalid_argument(std::string(key) + " must be at least 1");
  }
  // A body over 64 KiB may hold all of the budget but an eighth: the largest body a route takes
  // must fit in that, or every such request would be refused for want of room.
  const auto budget = static_cast<std::int64_t>(s.body_budget());
  // With 16 MiB of budget 14 MiB are usable, enough for the default upload of 10 MiB and 64 KiB;
  // with 11 MiB only 9.625 MiB are, and the start is refused.
  if (std::max(s.body_max_bytes, s.upload_body_max_bytes()) > budget - budget / 8) {
    throw std::invalid_argument(
        "body_buffer_bytes leaves no room for the largest request body (body_max_bytes, or "
        "attachment_max_bytes and 64 KiB of form)");
  }
}

// Splits at the last colon because an IPv6 address holds colons itself: "[::1]:8900" gives
// "[::1]", and the brackets are then peeled off to leave "::1".
std::string Settings::host() const {
  auto colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    throw std::invalid_argument("listen needs HOST:PORT, got \"" + listen + "\"");
  }
  std::string h = listen.substr(0, colon);
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  // Called for its exception alone, so that a good host with a bad port is refused too.
  port();
  return h;
}

int Settings::port() const {
  auto colon = listen.rfind(':');
  // Without a colon, npos + 1 wraps to 0 and the whole text is parsed; host() is what insists on
  // the colon.
  std::int64_t p = parse_int("listen", listen.substr(colon + 1));
  if (p > 65535) throw std::invalid_argument("listen port out of range");
  return static_cast<int>(p);
}

// The cap is one more than the request threads, 17 for the default 16, and it binds an explicit
// db_connections as well.
std::size_t Settings::connection_count() const {
  const auto most = static_cast<std::size_t>(threads) + 1;
  if (db_connections > 0) return std::min(static_cast<std::size_t>(db_connections), most);
  // SQLite works on this machine's processors; a PostgreSQL request mostly waits for its
  // database's answers, and that database has processors of its own.
  if (!database_url().starts_with("sqlite:")) return most;
  // Four processors give min(8, 17) = 8 connections with the default threads.
  return std::min<std::size_t>(2 * processor_count(), most);
}

int Settings::event_threads() const {
  if (io_threads > 0) return io_threads;
  return static_cast<int>(std::clamp(processor_count(), 1U, 4U));
}

std::int64_t Settings::upload_body_max_bytes() const { return attachment_max_bytes + 64 * 1024; }

std::size_t Settings::body_budget() const {
  // An explicit size is taken as it is, without the 256 MiB cap.
  if (body_buffer_bytes > 0) return static_cast<std::size_t>(body_buffer_bytes);
  constexpr std::size_t kMost = 256 * 1024 * 1024;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return kMost;
  // 1 GiB of memory gives 128 MiB; from 2 GiB upwards the cap decides. When sysconf cannot tell,
  // the cap itself is used.
  return std::min(kMost, static_cast<std::size_t>(pages) * static_cast<std::size_t>(page) / 8);
}

namespace {

// The quota in processors (rounded up) of `quota` microseconds per `period`; 0 for none.
unsigned quota_processors(std::int64_t quota, std::int64_t period) {
  if (quota <= 0 || period <= 0) return 0;
  // Adding period - 1 rounds up: 150000 per 100000 is 249999 / 100000 = 2. The test above turns
  // v1's -1 and values that could not be read into "no quota".
  return static_cast<unsigned>((quota + period - 1) / period);
}

}  // namespace

// cgroup v2 keeps the quota in cpu.max ("max" for none), mounted at /sys/fs/cgroup alone or, in
// the hybrid layout beside v1's controllers, at /sys/fs/cgroup/unified; v1 keeps it in the cpu
// controller's cpu.cfs_quota_us (-1 for none) and cpu.cfs_period_us.
unsigned cgroup_quota(const std::filesystem::path& root) {
  // First finds this process's path in each hierarchy, then climbs from that path to the mount,
  // since a limit on any group above binds this one too.
  const std::filesystem::path mounts = root / "sys/fs/cgroup";
  std::ifstream self(root / "proc/self/cgroup");
  std::string v2, v1, v1_mount;
  bool in_v2 = false, in_v1 = false;
  for (std::string line; std::getline(self, line);) {
    // A line reads id:controllers:path, and only the first two colons separate, so the path may
    // hold more. The v2 line has no controllers, as in "0::/system.slice".
    const std::size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (controllers.empty()) {
      v2 = path;
      in_v2 = true;
    }
    std::stringstream names(controllers);
    for (std::string name; std::getline(names, name, ',');) {
      // Compares whole names, so "cpuacct" or "cpuset" alone does not match. The full list is kept
      // as the mount's folder name, for example "cpu,cpuacct".
      if (name == "cpu") {
        v1 = path;
        v1_mount = controllers;
        in_v1 = true;
      }
    }
  }
  unsigned tightest = 0;
  const auto take = [&](unsigned count) {
    // Zero means no quota and must not win as the smallest.
    if (count > 0 && (tightest == 0 || count < tightest)) tightest = count;
  };
  // `look` at the folder of `path` under `mount` and at each above it, up to the mount itself.
  const auto up_from = [](const std::filesystem::path& mount, const std::string& path,
                          const auto& look) {
    // "/a/b" is looked at, then "/a", then "/", which is its own parent and ends the loop.
    // relative_path() drops the leading slash; joined with it, the path would replace `mount`.
    for (std::filesystem::path dir = path.empty() ? "/" : path;; dir = dir.parent_path()) {
      look(mount / dir.relative_path());
      if (dir == dir.parent_path() || dir.empty()) break;
    }
  };
  if (in_v1) {
    up_from(mounts / v1_mount, v1, [&](const std::filesystem::path& dir) {
      std::int64_t quota = 0, period = 0;
      // A missing file leaves the zero in place, so this level counts as unlimited.
      std::ifstream(dir / "cpu.cfs_quota_us") >> quota;
      std::ifstream(dir / "cpu.cfs_period_us") >> period;
      take(quota_processors(quota, period));
    });
  }
  // The v2 hierarchy's root holds cgroup.controllers: /sys/fs/cgroup's own, or unified's.
  std::error_code ec;
  const std::filesystem::path v2_mount =
      std::filesystem::exists(mounts / "cgroup.controllers", ec) ? mounts : mounts / "unified";
  // Checked again because the fallback to unified is only a guess until its cgroup.controllers is
  // found.
  if (in_v2 && std::filesystem::exists(v2_mount / "cgroup.controllers", ec)) {
    up_from(v2_mount, v2, [&](const std::filesystem::path& dir) {
      std::ifstream in(dir / "cpu.max");
      std::string quota;
      std::int64_t period = 0;
      // The quota is read as text because it may be "max"; a level without cpu.max fails the read
      // and is skipped.
      if (in >> quota >> period && quota != "max") {
        take(quota_processors(std::strtoll(quota.c_str(), nullptr, 10), period));
      }
    });
  }
  return tightest;
}

unsigned processor_count() {
  // hardware_concurrency() may return 0 when it cannot tell, hence the floor of 1. The affinity
  // count replaces this figure when it can be read, and a quota can only lower the result: 4
  // allowed processors under a quota of 2 count as 2.
  unsigned count = std::max(1U, std::thread::hardware_concurrency());
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) count = std::max(1, CPU_COUNT(&set));
  if (const unsigned quota = cgroup_quota("/"); quota > 0) count = std::min(count, quota);
  return count;
}

std::string Settings::database_url() const {
  if (!database.empty()) return database;
  return "sqlite:" + data_dir + "/lanxi-order-server.db";
}

bool Settings::loopback() const {
  std::string h = host();
  return h == "localhost" || h == "::1" || h.starts_with("127.");
}

}  // namespace lanxi
