#include "order/shared/order_numbers.hpp"

#include <cstdio>
#include <stdexcept>

#include "util/clock.hpp"

namespace lanxi::order {
namespace {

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

std::string issueOrderNumber(db::Connection& db, OrderKind kind, std::int64_t deptId) {
  // PostgreSQL: the kind's sequence, which holds no lock, so stores asking at once never wait
  // for each other. SQLite: the UPDATE takes the database until the caller's transaction ends,
  // so the value read back is this transaction's own.
  std::int64_t sequence = 0;
  if (db.engine() == db::Engine::postgresql) {
    sequence = db.scalar("SELECT nextval('order_number_" + std::string(kindName(kind)) + "')");
  } else {
    if (db.execute("UPDATE order_number_counter SET value = value + 1 WHERE kind = ?",
                   {kindName(kind)}) != 1) {
      throw std::runtime_error("order number counter missing");
    }
    sequence = db.scalar("SELECT value FROM order_number_counter WHERE kind = ?", {kindName(kind)});
  }
  const std::string now = util::now_text();  // "YYYY-MM-DD HH:MM:SS"
  char digits[32];
  std::snprintf(digits, sizeof digits, "%0*lld", static_cast<int>(kMinSequenceLength),
                static_cast<long long>(sequence));
  std::string number =
      std::string(prefixOf(kind)) + now.substr(0, 4) + now.substr(5, 2) + now.substr(8, 2) + digits;
  db.execute(
      "INSERT INTO order_number_issued (kind, number, dept_id, issued_at) VALUES (?, ?, ?, ?)",
      {kindName(kind), number, deptId, now});
  return number;
}

bool isIssuedOrderNumber(db::Connection& db, OrderKind kind, std::string_view number,
                         std::int64_t deptId) {
  return db
      .query_one(
          "SELECT dept_id FROM order_number_issued WHERE kind = ? AND number = ? AND dept_id = ?",
          {kindName(kind), number, deptId})
      .has_value();
}

}  // namespace lanxi::order
