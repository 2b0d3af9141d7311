// Test support shared by every server test: a real server on an ephemeral loopback port over a
// fresh database of the engine chosen by LANXI_TEST_ENGINE (sqlite, or postgresql with
// LANXI_TEST_PG_URL), and a client that signs in as a seeded account and calls operations.
#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "config/settings.hpp"
#include "db/db.hpp"
#include "db/pool.hpp"
#include "http/registry.hpp"
#include "http/server.hpp"

namespace lanxi::testing {

// The password of every seeded account in tests.
inline constexpr const char* kSeedPassword = "Lanxi-Test-2026";

// Which engine this test run uses ("sqlite" or "postgresql").
std::string engine_name();

// A fresh, empty database of the engine under test: a file in `dir` (SQLite) or a throwaway
// schema (PostgreSQL), dropped again with the object.
class ScratchDatabase {
 public:
  ScratchDatabase(const std::string& dir, const std::string& id);
  ~ScratchDatabase();
  ScratchDatabase(const ScratchDatabase&) = delete;
  ScratchDatabase& operator=(const ScratchDatabase&) = delete;
  // The `database` setting that reaches it.
  const std::string& url() const { return url_; }

 private:
  std::string url_;
  std::string schema_;  // PostgreSQL: the throwaway schema
  std::string admin_url_;
};

class TestServer {
 public:
  // `adjust` may change settings (limits, SMTP…) before the server starts; `extra` may declare
  // operations of the test's own beside the real modules.
  explicit TestServer(const std::function<void(Settings&)>& adjust = {},
                      const std::function<void(http::Registry&)>& extra = {});
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int port() const { return port_; }
  const Settings& settings() const { return settings_; }
  const std::string& data_dir() const { return settings_.data_dir; }
  // A connection of its own to the test database, for arranging and checking rows.
  db::Connection& db();
  // Client connections the server holds open.
  std::size_t open_connections() const { return server_->open_connections(); }
  // Stops the server as SIGTERM does and waits until it has stopped.
  void stop();

 private:
  Settings settings_;
  std::unique_ptr<ScratchDatabase> database_;
  std::unique_ptr<http::Registry> registry_;
  std::unique_ptr<db::Pool> pool_;
  std::unique_ptr<http::Server> server_;
  std::unique_ptr<db::Connection> direct_;
  std::thread thread_;
  int port_ = 0;
};

struct Answer {
  int status = 0;           // HTTP status
  nlohmann::json envelope;  // parsed body (null when not JSON)
  int code() const { return envelope.is_object() ? envelope.value("code", -1) : -1; }
  std::string message() const {
    return envelope.is_object() ? envelope.value("message", std::string()) : std::string();
  }
  const nlohmann::json& data() const { return envelope.at("data"); }
};

class Client {
 public:
  explicit Client(const TestServer& server);
  // A client of a server on this loopback port (one the test started as a process).
  explicit Client(int port);
  // A client of a server with HTTPS: it speaks TLS to "localhost" and trusts only the
  // certificate authority in `ca_cert_file` ("" — the system's certificate store).
  Client(const TestServer& server, const std::string& ca_cert_file);

  // Signs in by captcha (read through the test hook) and password; keeps the token.
  // Fails the current test when the server refuses.
  nlohmann::json sign_in(const std::string& user, const std::string& password = kSeedPassword);

  // `path` is relative to /api/v1/. `query` pairs are sent percent-encoded; arrays of an
  // object's values are sent as key[]=… pairs, as the web client does.
  Answer get(const std::string& path, const nlohmann::json& query = nlohmann::json::object());
  Answer post(const std::string& path, const nlohmann::json& body = nlohmann::json::object());
  Answer put(const std::string& path, const nlohmann::json& body = nlohmann::json::object());
  Answer del(const std::string& path, const nlohmann::json& body = nlohmann::json::object());
  Answer del_query(const std::string& path, const nlohmann::json& query);
  // Sends `raw` as the body verbatim (malformed-input tests).
  Answer send_raw(const std::string& method, const std::string& path, const std::string& raw,
                  const std::string& content_type = "application/json");

  std::string token;
  httplib::Client& http() { return http_; }

 private:
  httplib::Headers headers() const;
  httplib::Client http_;
};

// Moves the server's clock forward for the life of the object (stepping over expiries without
// waiting).
class ClockShift {
 public:
  explicit ClockShift(std::int64_t seconds);
  ~ClockShift();
  ClockShift(const ClockShift&) = delete;
  ClockShift& operator=(const ClockShift&) = delete;
};

// Percent-encodes a query object the way the web client does (arrays as key[]=…).
std::string encode_query(const nlohmann::json& query);

Answer answer_of(const httplib::Result& result);

// A raw TCP connection to the server on loopback `port`, made from the loopback address
// `source` (127.0.0.1 unless given), whose reads give up after `timeout_seconds` without a byte;
// -1 when it cannot connect.
int raw_connection(int port, const char* source = nullptr, int timeout_seconds = 10);

// Reads one answer off a raw connection (head and a body of Content-Length bytes); "" when the
// connection ends or the read times out first.
std::string read_answer(int fd);

}  // namespace lanxi::testing
