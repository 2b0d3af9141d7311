#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "order/shared/order_kind.hpp"

namespace lanxi::order {

// Status keys shared by the three kinds; `processing` and `cancelled` exist for custom orders.
namespace status {
inline constexpr std::string_view kPending = "pending";
inline constexpr std::string_view kConfirmed = "confirmed";
inline constexpr std::string_view kRejected = "rejected";
inline constexpr std::string_view kCompleted = "completed";
inline constexpr std::string_view kDeleted = "deleted";
inline constexpr std::string_view kProcessing = "processing";
inline constexpr std::string_view kCancelled = "cancelled";
}  // namespace status

// The statuses a kind knows.
const std::vector<std::string_view>& kindStatuses(OrderKind kind);

// Whether an order of `kind` may move from `from` to `to`. Client moves: confirm and reject
// from pending, resubmit from rejected, delete from pending or rejected. Operator moves
// (the server's command line): completed, and for custom orders processing and cancelled,
// each only after the order was confirmed.
bool moveAllowed(OrderKind kind, std::string_view from, std::string_view to);

// The refusal text for a move the machine does not allow, or nothing when it is allowed.
std::optional<std::string> refuseMove(OrderKind kind, std::string_view from, std::string_view to);

// The row action that requests a move to `to`, or nothing for an operator-only status.
std::optional<std::string_view> actionForTarget(std::string_view to);

}  // namespace lanxi::order
