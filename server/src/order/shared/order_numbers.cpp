#include "order/shared/order_numbers.hpp"

#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "util/clock.hpp"

namespace lanxi::order {
namespace {

constexpr std::size_t kPrefixLength = 2;
constexpr std::size_t kDateLength = 8;
constexpr std::size_t kMinSequenceLength = 6;

std::string_view prefixOf(OrderKind kind) {
  switch (kind) {
    case OrderKind::Okglass:
      return "OK";
    case OrderKind::Custom:
      return "DZ";
    case OrderKind::Tiantong:
      return "TT";
  }
  return "";
}

}  // namespace

std::string issueOrderNumber(db::Connection& db, OrderKind kind) {
  // The UPDATE locks the counter row (PostgreSQL) or the database (SQLite) until the caller's
  // transaction ends, so the value read back is this transaction's own.
  if (db.execute("UPDATE order_number_counter SET value = value + 1 WHERE kind = ?",
                 {kindName(kind)}) != 1) {
    throw std::runtime_error("order number counter missing");
  }
  const std::int64_t sequence =
      db.scalar("SELECT value FROM order_number_counter WHERE kind = ?", {kindName(kind)});
  const std::string today = util::now_text();  // "YYYY-MM-DD HH:MM:SS"
  char digits[32];
  std::snprintf(digits, sizeof digits, "%0*lld", static_cast<int>(kMinSequenceLength),
                static_cast<long long>(sequence));
  return std::string(prefixOf(kind)) + today.substr(0, 4) + today.substr(5, 2) +
         today.substr(8, 2) + digits;
}

bool isIssuedOrderNumber(db::Connection& db, OrderKind kind, std::string_view number) {
  if (!number.starts_with(prefixOf(kind))) return false;
  const std::string_view rest = number.substr(kPrefixLength);
  if (rest.size() < kDateLength + kMinSequenceLength || rest.size() > kDateLength + 15) {
    return false;
  }
  for (char c : rest) {
    if (c < '0' || c > '9') return false;
  }
  const std::string_view sequenceText = rest.substr(kDateLength);
  std::int64_t sequence = 0;
  std::from_chars(sequenceText.data(), sequenceText.data() + sequenceText.size(), sequence);
  if (sequence < 1) return false;
  return sequence <=
         db.scalar("SELECT value FROM order_number_counter WHERE kind = ?", {kindName(kind)});
}

}  // namespace lanxi::order
