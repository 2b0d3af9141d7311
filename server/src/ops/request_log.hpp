// One line per answered request on standard error (the journal, under systemd), in logfmt:
// time, request id, client address, method, path, HTTP status, envelope code, duration and the
// signed-in account. No header, query or body goes into it, so no password, token or code can.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace lanxi::ops {

// Longest request id taken from a caller.
inline constexpr std::size_t kRequestIdMax = 64;

// The caller's `X-Request-Id` when it is 1–64 characters of letters, digits and "._:-" (it goes
// into log lines and the answer's header as it is), else a new one of 16 hexadecimal digits.
std::string request_id(std::string_view sent);

struct RequestLine {
  std::string_view id;
  std::string_view client;
  std::string_view method;
  std::string_view path;
  int status = 0;
  std::optional<int> code;  // the envelope's code; none for an answer without an envelope
  std::chrono::nanoseconds duration{0};
  std::string_view account;  // empty: nobody signed in
};

// Appends the line for `line`, answered at `at`, to `out`, ending in a line feed. A value that
// is not a plain word is quoted, with quotes, backslashes and control characters escaped, so a
// line stays one line whatever a client sent; each value is cut at 256 bytes.
void format_request_line(const RequestLine& line, std::chrono::system_clock::time_point at,
                         std::string& out);

// Writes the line to standard error with a single write, so that lines of threads answering at
// the same time never interleave.
void write_request_line(const RequestLine& line);

}  // namespace lanxi::ops
