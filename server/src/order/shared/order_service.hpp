#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "auth/principal.hpp"
#include "db/db.hpp"
#include "http/context.hpp"
#include "http/reply.hpp"
#include "order/shared/order_actions.hpp"
#include "order/shared/order_events.hpp"
#include "order/shared/order_kind.hpp"
#include "order/shared/order_record.hpp"

namespace lanxi::order {

// What differs between the three kinds for the shared operations.
struct KindSpec {
  OrderKind kind;
  std::span<const FieldSpec> fields;  // client-written fields
  std::optional<std::string> (*validate)(RecordValues&);
  // Custom orders deliver `deptId` and `modifyTime`; the others do not carry them.
  bool deliversDeptAndModifyTime = false;
  // Partner orders carry the ordering store's name as `fittingInstitution`.
  bool hasFittingInstitution = false;
  // OK-lens order numbers end in the eye digit after the issued number: the check of that
  // digit against `eyeSide`; null for kinds whose number is the issued one as it stands.
  bool (*eyeDigitMatches)(std::string_view orderId, std::string_view eyeSide) = nullptr;
};

// The caller's rights on orders of `kind`, from its permissions and data scope.
OrderRights rightsOf(const auth::Principal& user, OrderKind kind);

// The list of the kind: filters, data scope, status sort, page and total (`orderList`).
http::Reply listOrders(http::Context& ctx, const KindSpec& spec);
// The history of one order the caller may see (`id`), oldest first (`list`, `total`).
http::Reply orderHistory(http::Context& ctx, const KindSpec& spec);
// A fresh order number and the proposals from the caller's store.
nlohmann::json proposeOrder(http::Context& ctx, const KindSpec& spec);
// Stores a new order as pending for the caller's department; `fromId` names the earlier order
// of "order again", which the caller must be able to read.
http::Reply addOrder(http::Context& ctx, const KindSpec& spec);
// Saves a correction; needs the update action; keeps the server-owned fields and the number,
// except that a corrected eye moves an OK-lens order to the other eye's number of its base.
http::Reply editOrder(http::Context& ctx, const KindSpec& spec);
// Moves one order through the client action that leads to the requested status.
http::Reply setOrderStatus(http::Context& ctx, const KindSpec& spec);
// Marks the given orders exported; every one must be visible and confirmed or exported.
http::Reply exportOrders(http::Context& ctx, const KindSpec& spec);
// Deletes the given orders (status deleted, the row stays); needs the delete action on each.
http::Reply deleteOrders(http::Context& ctx, const KindSpec& spec);

// The server-owned values of a new order.
struct NewOrder {
  std::string orderId;
  std::int64_t deptId = 0;
  std::string deptName;
  std::int64_t createBy = 0;
  std::string createTime;
};
// Inserts a checked order as pending; returns its key. A used order number throws db::Error.
std::int64_t insertOrder(db::Connection& db, const KindSpec& spec, const RecordValues& values,
                         const NewOrder& order);

// The columns every order query reads.
std::string selectColumns(const KindSpec& spec);

// Moves an order from the status it has in `row` to `target`, conditional on that status still
// being current (UPDATE … WHERE id = ? AND status = ?), so that of two concurrent moves only
// one succeeds, and records the move as `action` by `by`. Rejecting needs a reason of 1–200
// characters, not only blanks. The caller has checked the right to the move. Throws
// http::Refusal.
void moveOrder(db::Connection& db, OrderKind kind, const db::Row& row, std::string_view target,
               const std::string& rejectReason, const Actor& by, std::string_view action);

}  // namespace lanxi::order
