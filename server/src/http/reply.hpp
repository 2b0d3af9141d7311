// The response envelope every operation answers with: {code, message, data} on HTTP 200.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "util/json_text.hpp"

namespace lanxi::http {

// Envelope codes. The client treats 0 as success, 401 as an ended session, anything else as a
// refusal whose message it shows.
inline constexpr int kOk = 0;
inline constexpr int kRefused = 1;            // invalid input or a rule of the operation
inline constexpr int kUnauthenticated = 401;  // no, expired or revoked token
inline constexpr int kForbidden = 403;        // signed in, but lacks the permission
inline constexpr int kConflict = 409;         // the record changed since the client read it
inline constexpr int kInternal = 500;         // unexpected fault; details go to the server log only

// A file answered as itself instead of the envelope (an order's attachment).
struct FileAnswer {
  std::string bytes;
  std::string type;      // its content type, decided by the server
  std::string filename;  // the name the download suggests
  bool show = false;     // shown in place (an image); otherwise a download
};

struct Reply {
  int code = kOk;
  std::string message;
  nlohmann::json data;
  std::string data_text;  // `data` already written as JSON text (a list page); used when set
  std::shared_ptr<const FileAnswer> file;  // sent instead of the envelope when `code` is 0

  // The envelope as sent: {"code":…,"data":…,"message":…}, invalid UTF-8 replaced. Written
  // around `data` rather than through a copy of it in a new object (a page holds hundreds of
  // values).
  std::string text() const {
    const auto dump = [](const nlohmann::json& value) {
      return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    return "{\"code\":" + std::to_string(code) +
           ",\"data\":" + (data_text.empty() ? dump(data) : data_text) +
           ",\"message\":" + dump(nlohmann::json(message)) + "}";
  }
};

inline Reply ok(nlohmann::json data = nullptr, std::string message = "操作成功") {
  return Reply{kOk, std::move(message), std::move(data), {}, {}};
}

inline Reply file(FileAnswer answer) {
  Reply reply = ok();
  reply.file = std::make_shared<const FileAnswer>(std::move(answer));
  return reply;
}

inline Reply refuse(std::string message, int code = kRefused) {
  return Reply{code, std::move(message), nullptr, {}, {}};
}

// A list page: {total, <key>: rows}.
inline Reply page(const char* key, nlohmann::json rows, std::int64_t total) {
  return ok({{key, std::move(rows)}, {"total", total}});
}

// A list page whose rows are already written as a JSON array.
inline Reply page(std::string_view key, const util::JsonText& rows, std::int64_t total) {
  util::JsonText data;
  data.begin_object().key(key).raw(rows.text()).key("total").value(total).end_object();
  Reply reply = ok();
  reply.data_text = data.take();
  return reply;
}

// Thrown anywhere inside an operation to answer with a refusal; the transaction rolls back.
class Refusal : public std::runtime_error {
 public:
  explicit Refusal(const std::string& message, int code = kRefused)
      : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace lanxi::http
