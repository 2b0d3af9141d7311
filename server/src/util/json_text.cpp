#include "util/json_text.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "util/text.hpp"

namespace lanxi::util {

namespace {

// Printable ASCII other than the quote and the backslash: copied into a JSON text as it is.
constexpr bool plain_byte(unsigned char c) {
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

// The length of the start of `text` made of plain bytes. Keys and most values are plain
// throughout, so it looks at eight bytes at a time: a word is passed over when none of its bytes
// has the high bit set, is below 0x20, or equals the quote or the backslash.
std::size_t plain_prefix(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  const auto below = [](std::uint64_t word, std::uint64_t n) {
    return (word - kOnes * n) & ~word & kHighs;
  };
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if (((word & kHighs) | below(word, 0x20) | below(word ^ (kOnes * '"'), 1) |
         below(word ^ (kOnes * '\\'), 1)) != 0) {
      break;
    }
  }
  while (i < text.size() && plain_byte(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

}  // namespace

void JsonText::separate() {
  if (comma_) out_ += ',';
  comma_ = true;
}

JsonText& JsonText::open(char bracket) {
  separate();
  out_ += bracket;
  comma_ = false;
  return *this;
}

JsonText& JsonText::close(char bracket) {
  out_ += bracket;
  comma_ = true;
  return *this;
}

JsonText& JsonText::key(std::string_view name) {
  separate();
  quoted(name);
  out_ += ':';
  comma_ = false;
  return *this;
}

JsonText& JsonText::value(std::string_view text) {
  separate();
  quoted(text);
  return *this;
}

JsonText& JsonText::value(std::int64_t number) {
  separate();
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out_.append(digits, end);
  return *this;
}

JsonText& JsonText::value(double number) {
  if (!std::isfinite(number)) return null();
  separate();
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  const std::string_view written(digits, static_cast<std::size_t>(end - digits));
  out_ += written;
  // A whole number stays recognisably a floating-point one (4.0, not 4), as the JSON library
  // writes it.
  if (written.find_first_of(".e") == std::string_view::npos) out_ += ".0";
  return *this;
}

JsonText& JsonText::null() {
  separate();
  out_ += "null";
  return *this;
}

JsonText& JsonText::raw(std::string_view json) {
  separate();
  out_ += json;
  return *this;
}

void JsonText::quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t i = plain_prefix(text);
  out_ += '"';
  if (i == text.size()) {  // keys, numbers, times and codes: nothing to look at twice
    out_ += text;
    out_ += '"';
    return;
  }
  out_.reserve(out_.size() + text.size() + 1);
  std::size_t plain = 0;  // start of the stretch not yet copied
  const auto flush = [&](std::size_t upto) { out_.append(text.data() + plain, upto - plain); };
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (plain_byte(c)) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const std::size_t n = character_at(text, i);
      if (n != 0) {
        i += n;
        continue;
      }
      flush(i);
      out_ += "\xEF\xBF\xBD";
      plain = ++i;
      continue;
    }
    flush(i);
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\b':
        out_ += "\\b";
        break;
      case '\f':
        out_ += "\\f";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\r':
        out_ += "\\r";
        break;
      case '\t':
        out_ += "\\t";
        break;
      default:
        out_ += "\\u00";
        out_ += kHex[c >> 4];
        out_ += kHex[c & 0xF];
    }
    plain = ++i;
  }
  flush(text.size());
  out_ += '"';
}

}  // namespace lanxi::util
