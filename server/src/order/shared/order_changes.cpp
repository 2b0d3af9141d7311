#include "order/shared/order_changes.hpp"

#include <array>
#include <charconv>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "order/shared/order_events.hpp"
#include "order/shared/order_kind.hpp"
#include "order/shared/order_service.hpp"
#include "order/shared/status_machine.hpp"

namespace lanxi::order {
namespace {

using nlohmann::json;

constexpr std::array kKinds{OrderKind::Okglass, OrderKind::Custom, OrderKind::Tiantong};
constexpr std::size_t kMaxRejected = 20;

// The feed counters of one department, in the order of kKinds.
using Counters = std::array<std::int64_t, kKinds.size()>;
// The counters of every department of a scope, by department key.
using Versions = std::map<std::int64_t, Counters>;

std::size_t placeOf(OrderKind kind) { return static_cast<std::size_t>(kind); }

// "v1", then "_<department>.<okglass>.<custom>.<tiantong>" per department in key order: only
// characters a query string carries as they are.
std::string versionText(const Versions& versions) {
  std::string text = "v1";
  for (const auto& [dept, counters] : versions) {
    text.push_back('_');
    text.append(std::to_string(dept));
    for (const std::int64_t counter : counters) {
      text.push_back('.');
      text.append(std::to_string(counter));
    }
  }
  return text;
}

std::optional<std::int64_t> numberOf(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// The versions a text of versionText names; none for any other text.
std::optional<Versions> parseVersion(std::string_view text) {
  if (!text.starts_with("v1")) return std::nullopt;
  text.remove_prefix(2);
  Versions versions;
  while (!text.empty()) {
    if (text.front() != '_') return std::nullopt;
    text.remove_prefix(1);
    const std::size_t end = text.find('_');
    std::string_view entry = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    std::array<std::int64_t, kKinds.size() + 1> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      const std::size_t dot = entry.find('.');
      if ((dot == std::string_view::npos) != (i + 1 == numbers.size())) return std::nullopt;
      const auto number = numberOf(entry.substr(0, dot));
      if (!number) return std::nullopt;
      numbers[i] = *number;
      entry = dot == std::string_view::npos ? std::string_view() : entry.substr(dot + 1);
    }
    Counters counters{};
    std::copy(numbers.begin() + 1, numbers.end(), counters.begin());
    if (!versions.emplace(numbers[0], counters).second) return std::nullopt;
  }
  return versions;
}

Versions currentVersions(db::Connection& db, const auth::Principal& user) {
  db::Params params;
  std::string sql = "SELECT dept_id, kind, version FROM order_change";
  if (!user.sees_all_departments()) {
    sql += " WHERE dept_id = ?";
    params.emplace_back(user.dept_id);
  }
  Versions versions;
  for (const db::Row& row : db.query(sql, params)) {
    const auto kind = kindFromName(row.str("kind"));
    if (!kind) continue;
    versions[row.i64("dept_id")][placeOf(*kind)] = row.i64("version");
  }
  return versions;
}

// The events of one department and kind between two of its counters.
struct Range {
  std::int64_t dept = 0;
  OrderKind kind = OrderKind::Okglass;
  std::int64_t after = 0;  // the counter the client saw
  std::int64_t upTo = 0;   // the counter this answer names
};

// The condition on order_event (as `e`) that selects the events of `ranges`.
std::string rangesCondition(const std::vector<Range>& ranges, db::Params& params) {
  std::string sql;
  for (const Range& range : ranges) {
    sql += sql.empty() ? "(" : " OR ";
    sql += "(e.order_dept_id = ? AND e.kind = ? AND e.feed_version > ? AND e.feed_version <= ?)";
    params.insert(params.end(), {range.dept, kindName(range.kind), range.after, range.upTo});
  }
  return sql + ")";
}

// Whether the caller may confirm or reject the kind's pending orders of `dept`.
bool mayReview(const auth::Principal& user, OrderKind kind, std::int64_t dept) {
  const OrderRights rights = rightsOf(user, kind);
  return rights.superAdmin ||
         (rights.changeStatus && rights.allDepartments && dept != user.dept_id);
}

// Whether the caller may confirm the receipt of the kind's orders of `dept`.
bool mayReceive(const auth::Principal& user, OrderKind kind, std::int64_t dept) {
  const OrderRights rights = rightsOf(user, kind);
  return rights.superAdmin || (rights.receive && dept == user.dept_id);
}

json pendingOf(db::Connection& db, const std::vector<Range>& ranges) {
  json pending = json::object();
  if (ranges.empty()) return pending;
  db::Params params{event::kCreated, event::kCreatedFrom, event::kResubmitted};
  const std::string condition = rangesCondition(ranges, params);
  for (const db::Row& row : db.query("SELECT e.kind AS kind, COUNT(DISTINCT e.order_key) AS n "
                                     "FROM order_event e WHERE e.action IN (?, ?, ?) AND " +
                                         condition + " GROUP BY e.kind",
                                     params)) {
    pending[row.str("kind")] = row.i64("n");
  }
  return pending;
}

// The orders of `ranges` that had an event `action` (a rejection, a shipment), newest first, at
// most kMaxRejected, as {kind, id, orderId, reason}; `truncated` is set when more were left out.
json noticesOf(db::Connection& db, const std::vector<Range>& ranges, std::string_view action,
               bool& truncated) {
  json rejected = json::array();
  if (ranges.empty()) return rejected;
  db::Params params{action};
  const std::string condition = rangesCondition(ranges, params);
  db::Rows rows = db.query(
      "SELECT e.kind AS kind, e.order_key AS order_key, e.reason AS reason FROM order_event e "
      "WHERE e.action = ? AND " +
          condition + " ORDER BY e.event_time DESC, e.id DESC" +
          db::limit_offset(kMaxRejected + 1, 0),
      params);
  if (rows.size() > kMaxRejected) {
    truncated = true;  // the caller's flag: set by either list
    rows.erase(rows.begin() + kMaxRejected, rows.end());
  }
  // The numbers users know the orders by, per kind.
  std::map<std::string, std::map<std::int64_t, std::string>> numbers;
  for (const db::Row& row : rows) numbers[row.str("kind")][row.i64("order_key")];
  for (auto& [name, ofKey] : numbers) {
    const auto kind = kindFromName(name);
    if (!kind) continue;
    db::Params keys;
    std::string marks;
    for (const auto& [key, number] : ofKey) {
      keys.emplace_back(key);
      marks += marks.empty() ? "?" : ", ?";
    }
    for (const db::Row& order :
         db.query("SELECT id, order_id FROM " + std::string(kindTable(*kind)) + " WHERE id IN (" +
                      marks + ")",
                  keys)) {
      ofKey[order.i64("id")] = order.str("order_id");
    }
  }
  for (const db::Row& row : rows) {
    rejected.push_back({{"kind", row.str("kind")},
                        {"id", row.i64("order_key")},
                        {"orderId", numbers[row.str("kind")][row.i64("order_key")]},
                        {"reason", row.str("reason")}});
  }
  return rejected;
}

}  // namespace

http::Reply orderChanges(http::Context& ctx) {
  const auth::Principal& user = ctx.user();
  std::vector<OrderKind> listed;
  for (const OrderKind kind : kKinds) {
    if (maySeeList(user, kind)) listed.push_back(kind);
  }
  if (listed.empty()) throw http::Refusal("没有权限执行此操作", http::kForbidden);

  // The counters first, then the events up to them: a change that commits in between has a
  // counter above them and is left to the next question, which starts at this answer's version.
  const Versions current = currentVersions(ctx.db, user);
  std::optional<Versions> since = parseVersion(ctx.query("since"));
  if (since && !user.sees_all_departments()) {
    // Only the caller's scope counts (a version kept from another scope names other departments).
    std::erase_if(*since, [&](const auto& entry) { return entry.first != user.dept_id; });
  }
  const auto counterOf = [](const Versions& versions, std::int64_t dept, OrderKind kind) {
    const auto found = versions.find(dept);
    return found == versions.end() ? std::int64_t{0} : found->second[placeOf(kind)];
  };

  std::vector<std::string> changed;
  json pending = json::object();
  json rejected = json::array();
  json shipped = json::array();
  bool truncated = false;
  bool restored = false;
  if (since) {
    for (const auto& [dept, counters] : *since) {
      for (const OrderKind kind : kKinds) {
        if (counters[placeOf(kind)] > counterOf(current, dept, kind)) restored = true;
      }
    }
  }
  if (restored) {
    for (const OrderKind kind : listed) changed.emplace_back(kindName(kind));
  } else {
    std::vector<Range> ranges;
    for (const OrderKind kind : listed) {
      bool kindChanged = false;
      for (const auto& [dept, counters] : current) {
        const std::int64_t seen = since ? counterOf(*since, dept, kind) : 0;
        if (counters[placeOf(kind)] <= seen) continue;
        kindChanged = true;
        ranges.push_back({dept, kind, seen, counters[placeOf(kind)]});
      }
      if (kindChanged) changed.emplace_back(kindName(kind));
    }
    if (since) {
      std::vector<Range> reviewable;
      for (const Range& range : ranges) {
        if (mayReview(user, range.kind, range.dept)) reviewable.push_back(range);
      }
      pending = pendingOf(ctx.db, reviewable);
      rejected = noticesOf(ctx.db, ranges, event::kRejected, truncated);
      // The maker's shipments, for whoever confirms their receipt: the ordering store.
      std::vector<Range> receivable;
      for (const Range& range : ranges) {
        if (mayReceive(user, range.kind, range.dept)) receivable.push_back(range);
      }
      shipped = noticesOf(ctx.db, receivable, event::kShipped, truncated);
    }
  }
  return http::ok(json{{"version", versionText(current)},
                       {"kinds", changed},
                       {"pending", pending},
                       {"rejected", rejected},
                       {"shipped", shipped},
                       {"truncated", truncated}});
}

}  // namespace lanxi::order
