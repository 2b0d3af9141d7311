/*
 * Runs the real HTTP server inside the test process, over a database made for it, and talks to it
 * as a client would. TestServer fills in the settings, prepares a ScratchDatabase through a pooled
 * connection, then binds and serves on its own thread; its destructor undoes this in a fixed
 * order. Client turns a path and JSON into a request under /api/v1/, and answer_of turns the reply
 * into an Answer. Passwords, tokens and captcha codes met on the way go to note_secret. The raw
 * functions at the end work on a bare socket instead.
 */
#include "testing/test_server.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "main/startup.hpp"
#include "modules.hpp"
#include "testing/secrets.hpp"
#include "util/clock.hpp"
#include "util/crypto.hpp"

namespace lanxi::testing {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A byte outside the unreserved set becomes % and two hex digits, high half first: '[' is 0x5B and
// gives %5B. Looping over unsigned char keeps bytes from 0x80 up from becoming negative indexes
// into the digit table.
std::string percent_encode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string scalar_text(const nlohmann::json& v) {
  // Taken bare, because dump() would put quotes round a string.
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  return v.dump();
}

}  // namespace

std::string engine_name() {
  std::string e = env("LANXI_TEST_ENGINE");
  return e.empty() ? "sqlite" : e;
}

ScratchDatabase::ScratchDatabase(const std::string& dir, const std::string& id) {
  if (engine_name() == "postgresql") {
    admin_url_ = env("LANXI_TEST_PG_URL");
    schema_ = "t_" + id;
    db::open(admin_url_)->execute_script("CREATE SCHEMA " + schema_);
    // The schema is chosen in the connection options, so code using this URL works in it without
    // naming it. The = inside the option's value is written %3D because it stands within a URL
    // parameter.
    url_ = admin_url_ + (admin_url_.find('?') == std::string::npos ? "?" : "&") +
           "options=-csearch_path%3D" + schema_;
  } else {
    url_ = "sqlite:" + (std::filesystem::path(dir) / ("test-" + id + ".db")).string();
  }
}

ScratchDatabase::~ScratchDatabase() {
  if (schema_.empty()) return;
  try {
    db::open(admin_url_)->execute_script("DROP SCHEMA " + schema_ + " CASCADE");
  } catch (const std::exception&) {
    // Left for the cluster's removal at the end of the run.
  }
}

TestServer::TestServer(const std::function<void(Settings&)>& adjust,
                       const std::function<void(http::Registry&)>& extra) {
  // Six random bytes give twelve hex digits, shared by the directory and the database file or
  // schema, so that concurrent runs do not meet.
  std::string id = util::random_hex(6);
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("lanxi-test-" + id);
  std::filesystem::create_directories(dir);
  settings_.data_dir = dir.string();
  settings_.listen = "127.0.0.1:0";
  settings_.test_hooks = true;
  settings_.threads = 4;
  settings_.seed_password = kSeedPassword;
  settings_.seed_demo = true;  // the tests sign in as the demonstration stores and reviewer
  database_ = std::make_unique<ScratchDatabase>(dir.string(), id);
  settings_.database = database_->url();
  // Runs after the defaults and the database URL are set, so a test can override them, and before
  // the secrets are noted and the pool is opened, so its changes count there too.
  if (adjust) adjust(settings_);
  for (const std::string* secret :
       {&settings_.seed_password, &settings_.smtp_password, &settings_.metrics_token}) {
    note_secret(*secret);
  }

  registry_ = std::make_unique<http::Registry>();
  register_modules(*registry_);
  if (extra) extra(*registry_);
  pool_ = std::make_unique<db::Pool>(settings_.database_url(), 5);
  {
    auto c = pool_->acquire();
    std::ostringstream seed_output;
    prepare_database(*c, settings_, *registry_, seed_output);
  }
  server_ = std::make_unique<http::Server>(settings_, *registry_, *pool_);
  // Binding comes before the thread starts: port 0 in the listen setting lets the system pick a
  // port, which the probe below needs to know.
  port_ = server_->bind();
  if (port_ <= 0) throw std::runtime_error("test server could not bind");
  thread_ = std::thread([this] { server_->run(); });
  // Wait until the listener accepts (bind already happened, so this is immediate).
  httplib::Client probe("127.0.0.1", port_);
  for (int i = 0; i < 200 && !probe.Get("/"); ++i) std::this_thread::yield();
}

void TestServer::stop() {
  server_->stop();
  // The destructor calls stop() again after a test has done so; a thread already joined is not
  // joinable, so the second call skips the join.
  if (thread_.joinable()) thread_.join();
}

// The server goes first because it was built on the registry and the pool. The connections go
// before the schema or file they use, and the directory last, with errors ignored so that the
// destructor does not throw.
TestServer::~TestServer() {
  stop();
  server_.reset();
  direct_.reset();
  pool_.reset();
  database_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(settings_.data_dir, ignored);
}

db::Connection& TestServer::db() {
  if (!direct_) direct_ = db::open(settings_.database_url());
  return *direct_;
}

// The offset is set, not added to: a second shift replaces the first, and the end of either
// returns the clock to real time.
ClockShift::ClockShift(std::int64_t seconds) { util::set_clock_offset(seconds); }
ClockShift::~ClockShift() { util::set_clock_offset(0); }

std::string encode_query(const nlohmann::json& query) {
  std::string out;
  auto add = [&](const std::string& key, const std::string& value) {
    if (!out.empty()) out += '&';
    out += percent_encode(key) + "=" + percent_encode(value);
  };
  // Keys come in sorted order, the JSON library's default. {"ids":[1,2],"q":"a b"} gives
  // ids%5B%5D=1&ids%5B%5D=2&q=a%20b, and an empty array adds nothing.
  for (auto& [key, value] : query.items()) {
    if (value.is_array()) {
      for (auto& item : value) add(key + "[]", scalar_text(item));
    } else {
      add(key, scalar_text(value));
    }
  }
  return out;
}

Answer answer_of(const httplib::Result& result) {
  Answer a;
  // Without a reply the status stays 0 and the envelope null, so code() gives -1.
  if (!result) return a;
  a.status = result->status;
  // The false turns exceptions off: a body that is not JSON comes back as a discarded value, which
  // the next line makes null.
  a.envelope = nlohmann::json::parse(result->body, nullptr, false);
  if (a.envelope.is_discarded()) a.envelope = nullptr;
  // A new session's token (sign-in, personal data saved).
  if (a.envelope.is_object() && a.envelope.contains("data") && a.envelope["data"].is_object()) {
    const auto& data = a.envelope["data"];
    if (data.contains("token") && data["token"].is_string())
      note_secret(data["token"].get<std::string>());
  }
  return a;
}

Client::Client(const TestServer& server) : Client(server.port()) {}

Client::Client(int port) : http_("127.0.0.1", port) { http_.set_read_timeout(60, 0); }

Client::Client(const TestServer& server, const std::string& ca_cert_file)
    : http_("https://localhost:" + std::to_string(server.port())) {
  http_.set_read_timeout(60, 0);
  http_.enable_server_certificate_verification(true);
  if (!ca_cert_file.empty()) http_.set_ca_cert_path(ca_cert_file.c_str());
}

httplib::Headers Client::headers() const {
  httplib::Headers h;
  note_secret(token);
  if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
  return h;
}

nlohmann::json Client::sign_in(const std::string& user, const std::string& password) {
  Answer captcha = get("pub/captcha/get");
  // EXPECT_EQ records a failure but does not leave the function, so the return after it keeps the
  // later steps from using data that did not come.
  EXPECT_EQ(captcha.code(), 0) << captcha.message();
  if (captcha.code() != 0) return nullptr;
  std::string key = captcha.data().value("key", "");
  Answer code = get("test/captcha", {{"key", key}});
  EXPECT_EQ(code.code(), 0) << code.message();
  if (code.code() != 0) return nullptr;
  Answer signed_in = post("system/login", {{"username", user},
                                           {"password", password},
                                           {"verifyCode", code.data().value("code", "")},
                                           {"verifyKey", key}});
  EXPECT_EQ(signed_in.code(), 0) << signed_in.message();
  if (signed_in.code() != 0) return nullptr;
  token = signed_in.data().value("token", "");
  return signed_in.data();
}

Answer Client::get(const std::string& path, const nlohmann::json& query) {
  std::string target = "/api/v1/" + path;
  std::string q = encode_query(query);
  if (!q.empty()) target += "?" + q;
  Answer answer = answer_of(http_.Get(target.c_str(), headers()));
  // The test hook's captcha answer, about to be sent with a sign-in.
  if (path == "test/captcha" && answer.code() == 0) {
    note_secret(answer.data().value("code", std::string()));
  }
  return answer;
}

Answer Client::post(const std::string& path, const nlohmann::json& body) {
  return send_raw("POST", path, body.dump());
}

Answer Client::put(const std::string& path, const nlohmann::json& body) {
  return send_raw("PUT", path, body.dump());
}

Answer Client::del(const std::string& path, const nlohmann::json& body) {
  return send_raw("DELETE", path, body.dump());
}

Answer Client::del_query(const std::string& path, const nlohmann::json& query) {
  std::string target = "/api/v1/" + path + "?" + encode_query(query);
  return answer_of(http_.Delete(target.c_str(), headers()));
}

Answer Client::send_raw(const std::string& method, const std::string& path, const std::string& raw,
                        const std::string& content_type) {
  note_secrets_of_body(path, raw);
  std::string target = "/api/v1/" + path;
  if (method == "POST")
    return answer_of(http_.Post(target.c_str(), headers(), raw, content_type.c_str()));
  if (method == "PUT")
    return answer_of(http_.Put(target.c_str(), headers(), raw, content_type.c_str()));
  // Any method other than POST and PUT goes out as DELETE.
  return answer_of(http_.Delete(target.c_str(), headers(), raw, content_type.c_str()));
}

int raw_connection(int port, const char* source, int timeout_seconds) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  if (source) {
    ::inet_pton(AF_INET, source, &address.sin_addr);
    // The port is still 0 here, so the system picks the source port; the same structure is then
    // refilled with the destination.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return -1;
    }
  }
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  timeval timeout{timeout_seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return fd;
}

// Reads until the head and its declared body are in: with the blank line at offset 100 and a
// length of 20, that is 124 bytes. Bytes already received beyond that are returned too.
std::string read_answer(int fd) {
  std::string got;
  char buffer[4096];
  for (;;) {
    const std::size_t end = got.find("\r\n\r\n");
    if (end != std::string::npos) {
      const std::size_t at = got.find("Content-Length: ");
      // 16 is the length of "Content-Length: ". A missing header gives npos, which is not below
      // end, so the body counts as empty.
      const std::size_t length = at < end ? std::stoul(got.substr(at + 16)) : 0;
      if (got.size() >= end + 4 + length) return got;
    }
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return {};
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace lanxi::testing
