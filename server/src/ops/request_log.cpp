/*
 * Formats one log line per request and writes it to standard error. write_request_line() fills a
 * buffer kept by its thread through format_request_line(), which appends the fields in a fixed
 * order with the append_ helpers. request_id() stands apart: it accepts or makes the id that a
 * caller can put into the line. State that lasts between calls is held per thread, so no locks are
 * needed.
 */
#include "ops/request_log.hpp"

#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <ctime>

#include "util/crypto.hpp"
#include "util/text.hpp"

namespace lanxi::ops {

namespace {

constexpr std::size_t kValueMax = 256;
// A line this long goes out in one piece to a pipe (PIPE_BUF) or to the journal's socket.
constexpr std::size_t kLineMax = 4000;

bool id_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == ':' || c == '-';
}

// An empty value is not plain, so it comes out as "" rather than as nothing after the equals sign.
bool plain(std::string_view value) {
  if (value.empty()) return false;
  for (char c : value) {
    if (!id_character(c) && c != '/' && c != '@' && c != '+') return false;
  }
  return true;
}

// splitmix64: a different 64-bit value for each step of one thread's sequence.
std::uint64_t next_id_bits() {
  // Seeded once per thread from random hex digits, so threads run separate sequences.
  thread_local std::uint64_t state = [] {
    std::uint64_t seed = 0;
    const std::string hex = util::random_hex(8);
    std::from_chars(hex.data(), hex.data() + hex.size(), seed, 16);
    return seed;
  }();
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

void append_value(std::string& out, std::string_view value) {
  if (plain(value) && value.size() <= kValueMax) {
    out.append(value);
    return;
  }
  // Non-ASCII text stays readable when it is well-formed (an account name in Chinese) and is cut
  // on a character boundary; each byte of ill-formed text is written as \xNN.
  const bool utf8 = util::valid_utf8(value);
  // Declared out here because value becomes a view into it and is read until the end of the
  // function.
  std::string clipped;
  if (value.size() > kValueMax) {
    if (utf8) {
      clipped = util::clip_utf8(value, kValueMax);
      value = clipped;
    } else {
      value = value.substr(0, kValueMax);
    }
    // A long value may be plain once it is cut, and then needs no quotes.
    if (plain(value)) {
      out.append(value);
      return;
    }
  }
  static const char* hex = "0123456789abcdef";
  out += '"';
  for (const char ch : value) {
    // As a plain char, a byte from 0x80 up could be negative and fail these comparisons or index
    // before the digits.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7f || (c >= 0x80 && !utf8)) {
      out += "\\x";
      // High half first: byte 0x1b becomes \x1b.
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

void append_number(std::string& out, std::int64_t n) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, n).ptr;
  out.append(text, end);
}

// "2027-01-03T04:00:00.123Z"; the part up to the second is made once per second and thread.
void append_time(std::string& out, std::chrono::system_clock::time_point at) {
  using namespace std::chrono;
  const auto since = at.time_since_epoch();
  const std::time_t second = duration_cast<seconds>(since).count();
  thread_local std::time_t cached_second = -1;
  thread_local char cached[24];
  if (second != cached_second) {
    std::tm parts{};
    ::gmtime_r(&second, &parts);
    std::strftime(cached, sizeof cached, "%Y-%m-%dT%H:%M:%S", &parts);
    cached_second = second;
  }
  out.append(cached);
  const auto millis = duration_cast<milliseconds>(since).count() % 1000;
  out += '.';
  // Three digits with leading zeros, so 7 ms gives "007".
  out += static_cast<char>('0' + millis / 100);
  out += static_cast<char>('0' + millis / 10 % 10);
  out += static_cast<char>('0' + millis % 10);
  out += 'Z';
}

// Seconds with six decimals and the unit: "0.000123s".
void append_duration(std::string& out, std::chrono::nanoseconds d) {
  // Rounds down to whole microseconds, and a negative duration counts as zero: 123456 ns gives
  // 123.
  const std::int64_t micros = std::max<std::int64_t>(0, d.count() / 1000);
  append_number(out, micros / 1'000'000);
  out += '.';
  char fraction[7];
  std::int64_t rest = micros % 1'000'000;
  // Filled from the right so that leading zeros stay: 123 becomes "000123".
  for (int i = 5; i >= 0; --i, rest /= 10) fraction[i] = static_cast<char>('0' + rest % 10);
  out.append(fraction, 6);
  out += 's';
}

}  // namespace

std::string request_id(std::string_view sent) {
  // An id with one unfit character is replaced as a whole, not cleaned up.
  if (!sent.empty() && sent.size() <= kRequestIdMax) {
    bool valid = true;
    for (char c : sent) valid = valid && id_character(c);
    if (valid) return std::string(sent);
  }
  std::uint64_t bits = next_id_bits();
  std::string id(16, '0');
  static const char* hex = "0123456789abcdef";
  // Takes the lowest four bits first and fills from the right, so small values keep their leading
  // zeros.
  for (int i = 15; i >= 0; --i, bits >>= 4) id[static_cast<std::size_t>(i)] = hex[bits & 15];
  return id;
}

void format_request_line(const RequestLine& line, std::chrono::system_clock::time_point at,
                         std::string& out) {
  // The caller's buffer may already hold text; the cap below counts from here.
  const std::size_t start = out.size();
  out.append("time=");
  append_time(out, at);
  out.append(" id=");
  append_value(out, line.id);
  out.append(" client=");
  append_value(out, line.client.empty() ? "-" : line.client);
  out.append(" method=");
  append_value(out, line.method);
  out.append(" path=");
  append_value(out, line.path);
  out.append(" status=");
  append_number(out, line.status);
  out.append(" code=");
  if (line.code) {
    append_number(out, *line.code);
  } else {
    out += '-';
  }
  out.append(" duration=");
  append_duration(out, line.duration);
  out.append(" account=");
  append_value(out, line.account.empty() ? "-" : line.account);
  // Escaping can turn 256 bytes into 1026 with the quotes, so the whole line needs its own cap.
  // The line feed is added afterwards, so a cut line still ends properly.
  if (out.size() - start > kLineMax) out.resize(start + kLineMax);
  out += '\n';
}

void write_request_line(const RequestLine& line) {
  // Kept between calls so that its memory is reused.
  thread_local std::string text;
  text.clear();
  format_request_line(line, std::chrono::system_clock::now(), text);
  // One write usually takes the whole line; the loop goes on after a partial one.
  for (std::size_t written = 0; written < text.size();) {
    const ssize_t n = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
    if (n <= 0) return;  // standard error closed or full: the line is dropped, never the request
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace lanxi::ops
