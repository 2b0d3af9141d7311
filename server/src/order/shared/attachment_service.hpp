// The attachments of orders (maps, prescriptions) and their three operations per kind:
// POST order/<kind>/attachment (a multipart form: `file`, `kind`, `note`, and `orderId`, the
// order's number, or none for an upload made for a draft), GET order/<kind>/attachment?id= (the
// file itself) or ?orderId= (the order's attachments), DELETE order/<kind>/attachment?id=.
// Reading follows the order's visibility; adding and removing need the right to correct the
// order now (its update action). An upload made for a draft belongs to the store that made it
// until an order added by that store takes it (`attachmentIds` of the add) or it expires.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "auth/principal.hpp"
#include "config/settings.hpp"
#include "db/db.hpp"
#include "http/context.hpp"
#include "http/registry.hpp"
#include "http/reply.hpp"
#include "order/shared/order_kind.hpp"

namespace lanxi::order {

namespace event {
inline constexpr std::string_view kAttachmentAdded = "attachmentAdded";
inline constexpr std::string_view kAttachmentRemoved = "attachmentRemoved";
}  // namespace event

// How long an upload made for a draft waits for its order.
inline constexpr std::int64_t kUnattachedSeconds = 24 * 60 * 60;

// Declares the three operations of the kind in its module.
void declareAttachmentOperations(http::Registry::Module& module, OrderKind kind);

http::Reply uploadAttachment(http::Context& ctx, OrderKind kind);
http::Reply readAttachment(http::Context& ctx, OrderKind kind);
http::Reply removeAttachment(http::Context& ctx, OrderKind kind);

// Gives the new order `orderKey` of the caller's store the uploads named in `ids` (the add's
// `attachmentIds`): each must be an unattached upload of the same kind by the same store.
// Throws http::Refusal.
void attachUploads(db::Connection& db, const Settings& settings, OrderKind kind,
                   std::int64_t orderKey, const std::string& status, const auth::Principal& user,
                   const nlohmann::json& ids);

// The number of attachments of each of the orders (keys) of one kind; orders without any are
// left out.
std::map<std::int64_t, std::int64_t> attachmentCounts(db::Connection& db, OrderKind kind,
                                                      std::span<const std::int64_t> keys);

}  // namespace lanxi::order
