/*
 * Decides which status changes an order may make, from tables of from/to pairs. moveAllowed
 * searches the client table first and then the operator table that fits the kind; refuseMove turns
 * its answer into a text for the user, and actionForTarget names the client action behind a
 * target. No table has a pair starting from completed, deleted or cancelled, so those statuses are
 * final.
 */
#include "order/shared/status_machine.hpp"

#include <algorithm>
#include <array>

#include "order/shared/order_actions.hpp"

namespace lanxi::order {
namespace {

struct Move {
  std::string_view from;
  std::string_view to;
};

using namespace status;

// No pair keeps the status unchanged, so confirming an already confirmed order is refused, not
// ignored.
constexpr std::array kClientMoves{
    Move{kPending, kConfirmed}, Move{kPending, kRejected}, Move{kRejected, kPending},
    Move{kPending, kDeleted},   Move{kRejected, kDeleted},
};

// Serves every kind except Custom, as moveAllowed chooses.
constexpr std::array kOkglassOperatorMoves{Move{kConfirmed, kCompleted}};

constexpr std::array kCustomOperatorMoves{
    Move{kConfirmed, kProcessing}, Move{kConfirmed, kCompleted},  Move{kProcessing, kCompleted},
    Move{kConfirmed, kCancelled},  Move{kProcessing, kCancelled},
};

template <std::size_t N>
bool contains(const std::array<Move, N>& moves, std::string_view from, std::string_view to) {
  return std::any_of(moves.begin(), moves.end(),
                     [&](const Move& m) { return m.from == from && m.to == to; });
}

std::string_view statusText(std::string_view key) {
  if (key == kPending) return "待确认";
  if (key == kConfirmed) return "已确认";
  if (key == kRejected) return "已驳回";
  if (key == kCompleted) return "已完成";
  if (key == kDeleted) return "已删除";
  if (key == kProcessing) return "处理中";
  if (key == kCancelled) return "已取消";
  // An unknown key is shown as it stands; the returned view then refers to the caller's text.
  return key;
}

}  // namespace

const std::vector<std::string_view>& kindStatuses(OrderKind kind) {
  static const std::vector<std::string_view> common{kPending, kConfirmed, kRejected, kCompleted,
                                                    kDeleted};
  static const std::vector<std::string_view> custom{kPending, kConfirmed,  kRejected, kCompleted,
                                                    kDeleted, kProcessing, kCancelled};
  return kind == OrderKind::Custom ? custom : common;
}

bool moveAllowed(OrderKind kind, std::string_view from, std::string_view to) {
  if (contains(kClientMoves, from, to)) return true;
  if (kind == OrderKind::Custom) return contains(kCustomOperatorMoves, from, to);
  return contains(kOkglassOperatorMoves, from, to);
}

std::optional<std::string> refuseMove(OrderKind kind, std::string_view from, std::string_view to) {
  const auto& known = kindStatuses(kind);
  // Checked first so that a status foreign to the kind, such as processing on a non-custom order,
  // is reported as invalid rather than as a forbidden move.
  if (std::find(known.begin(), known.end(), to) == known.end()) {
    return "订单状态无效: " + std::string(to);
  }
  if (moveAllowed(kind, from, to)) return std::nullopt;
  return "订单当前状态为「" + std::string(statusText(from)) + "」，不能改为「" +
         std::string(statusText(to)) + "」";
}

std::optional<std::string_view> actionForTarget(std::string_view to) {
  if (to == kConfirmed) return action::kConfirm;
  if (to == kRejected) return action::kReject;
  // Pending is reachable only from rejected, so the target alone identifies a resubmission.
  if (to == kPending) return action::kResubmit;
  if (to == kDeleted) return action::kDelete;
  return std::nullopt;
}

}  // namespace lanxi::order
