// Server settings: defaults, then a JSON file (--config / LANXI_CONFIG), then LANXI_* environment
// variables, then command-line flags. Every key is documented in server/README.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lanxi {

struct Settings {
  std::string listen = "127.0.0.1:8900";
  std::string database;                      // empty: sqlite:<data_dir>/lanxi-order-server.db
  std::string data_dir;                      // empty: $XDG_DATA_HOME/lanxi-order-server
  std::vector<std::string> allow_origins;    // lanxi://localhost is always allowed
  std::vector<std::string> trusted_proxies;  // balancers that may name the client (CIDRs)
  bool test_hooks = false;
  std::string tls_cert;
  std::string tls_key;
  int threads = 16;
  int io_threads = 0;      // event loops, a thread each; 0: see event_threads()
  int db_connections = 0;  // 0: chosen by the database engine, see connection_count()

  std::string smtp_url;  // e.g. smtp://mail.example:587 or smtps://…; empty: write to outbox
  std::string smtp_user;
  std::string smtp_password;
  std::string smtp_from = "no-reply@localhost";

  // IANA zone of every stored and delivered local time (util::use_time_zone); empty: the host's.
  std::string time_zone;

  std::int64_t session_idle_minutes = 120;
  std::int64_t session_absolute_hours = 24;
  std::int64_t captcha_ttl_seconds = 300;
  std::int64_t email_code_ttl_seconds = 600;

  // Rate limits, counted in the database over a sliding window.
  std::int64_t login_failures_per_account = 5;  // per login_failure_window_seconds
  std::int64_t login_failures_per_address = 20;
  std::int64_t login_failure_window_seconds = 900;
  std::int64_t captchas_per_address_per_minute = 30;
  std::int64_t email_codes_per_account_per_hour = 5;
  std::int64_t email_code_interval_seconds = 60;

  std::int64_t upload_max_bytes = 2 * 1024 * 1024;
  std::int64_t body_max_bytes = 8 * 1024 * 1024;

  // Order attachments.
  std::int64_t attachment_max_bytes = 10 * 1024 * 1024;  // one file
  std::int64_t attachments_per_order = 8;
  std::int64_t attachment_max_pixels = 40'000'000;  // an image's width × height
  std::int64_t attachment_store_quota_bytes = std::int64_t{2} * 1024 * 1024 * 1024;  // per store

  // Connections: deadlines of each phase and caps on how many may be open.
  std::int64_t head_timeout_seconds = 10;  // the whole request head, from its first byte
  std::int64_t body_min_bytes_per_second = 16 * 1024;  // average, after the grace
  std::int64_t body_grace_seconds = 5;
  std::int64_t body_read_gap_seconds = 10;  // between two reads of a body, once the grace is over
  std::int64_t body_buffer_bytes = 0;       // request bodies held at once; 0: see body_budget()
  std::int64_t tls_handshake_timeout_seconds = 10;
  std::int64_t keep_alive_idle_seconds = 60;
  std::int64_t connections_per_address = 256;
  std::int64_t connections_max = 20'000;
  std::int64_t stop_drain_seconds = 10;  // requests in progress at a stop

  std::string seed_password;  // LANXI_SEED_PASSWORD; empty: generated and printed once
  // --demo: the seed adds the demonstration stores, accounts and orders (never from the file).
  bool seed_demo = false;
  std::string metrics_token;  // bearer token of GET /metrics; empty: /metrics is closed

  std::string host() const;
  int port() const;
  std::string database_url() const;
  // The database connections to open: `db_connections`, or by default twice the processor count
  // for SQLite and one per request thread for PostgreSQL; never more than the threads can use.
  std::size_t connection_count() const;
  // The event loops: `io_threads`, or the processor count and at most 4.
  int event_threads() const;
  // The request body bytes the server holds at once: `body_buffer_bytes`, or an eighth of the
  // memory and at most 256 MiB.
  std::size_t body_budget() const;
  // The body limit of an attachment upload: the file and the form around it (its other fields
  // and boundaries).
  std::int64_t upload_body_max_bytes() const;
  bool loopback() const;
};

// The processors this process may run on: its CPU affinity, and the cgroup's CPU quota where one
// is set (rounded up); at least 1.
unsigned processor_count();
// The tightest CPU quota of this process's cgroup and those above it, in processors rounded up;
// 0 when none is set. `root` stands for "/": /proc/self/cgroup and the cgroup mounts are read
// under it.
unsigned cgroup_quota(const std::filesystem::path& root);

// Parses the command line (argv without the program name) over file and environment.
// Returns the subcommand: "" to serve, "seed", "routes", "backup", "restore", "remove-demo" or
// "reset-password" (whose account name follows it and is left to the caller). Throws
// std::invalid_argument on a bad value.
std::string load_settings(Settings& settings, const std::vector<std::string>& args);

// Refuses combinations that must not run: test hooks off loopback, half a TLS pair, a bad sender.
void validate(const Settings& settings);

// Applies one JSON object of settings (the configuration file's form) onto `settings`.
void apply_json(Settings& settings, const std::string& json_text);

}  // namespace lanxi
