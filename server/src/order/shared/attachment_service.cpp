/*
 * Takes in, shows and deletes the files attached to orders, and ties earlier uploads to a new
 * order. An upload is checked for its form, the caller's right, its kind and note, its size and
 * its content, then for the limits under locks; only then are the bytes stored and the row
 * inserted. A row whose order_key is null is a draft upload bound to the uploading department,
 * until attachUploads fills in the key. Reading or deleting by id goes through findAttachment,
 * which applies the visibility rules. Bytes live in AttachmentStore, and the table row holds their
 * file_key.
 */
#include "order/shared/attachment_service.hpp"

#include <optional>
#include <string>
#include <variant>

#include "auth/rate_limit.hpp"
#include "order/shared/attachment_file.hpp"
#include "order/shared/attachment_store.hpp"
#include "order/shared/order_actions.hpp"
#include "order/shared/order_events.hpp"
#include "order/shared/order_service.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace lanxi::order {
namespace {

using http::Refusal;
using nlohmann::json;

constexpr const char* kNoOrder = "订单不存在";
constexpr const char* kNoAttachment = "附件不存在";
constexpr std::size_t kNameLength = 100;
constexpr std::size_t kNoteLength = 200;

// Shared by findAttachment and the listing in readAttachment; describe and the callers of
// findAttachment read these columns by name, so one dropped here breaks them at run time.
constexpr const char* kColumns =
    "id, kind, order_key, dept_id, file_key, name, file_type, size, attachment_kind, note";

// Text of blanks only gives an empty string; the early return also keeps npos out of the length
// computed below.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// The first `count` characters of well-formed UTF-8 `text`.
std::string firstCharacters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t n = 0; n < count && end < text.size(); ++n) {
    const std::size_t length = util::character_at(text, end);
    // A length of 0 still advances one byte, so the loop moves on; a character of three bytes
    // moves `end` by 3 and is never cut in the middle.
    end += length == 0 ? 1 : length;
  }
  return std::string(text.substr(0, end));
}

// Whole megabytes are rounded down and kilobytes up: 1,572,864 bytes give "1MB", 1,025 bytes give
// "2KB", and a single byte gives "1KB" rather than "0KB".
std::string sizeText(std::int64_t bytes) {
  constexpr std::int64_t kMiB = 1024 * 1024;
  if (bytes >= kMiB) return std::to_string(bytes / kMiB) + "MB";
  return std::to_string((bytes + 1023) / 1024) + "KB";
}

json describe(const db::Row& row) {
  return {{"id", row.i64("id")},
          {"name", row.str("name")},
          {"type", row.str("file_type")},
          {"size", row.i64("size")},
          {"kind", row.str("attachment_kind")},
          {"note", row.str("note")}};
}

// The order as far as its attachments are concerned, when the caller may see it: in its data
// scope and not deleted.
struct OrderOfAttachment {
  std::int64_t key = 0;
  std::string status;
  std::int64_t deptId = 0;
};

// `column` is pasted into the SQL text, so it must be a fixed name from the code ("id" or
// "order_id" here); `value` is bound as a parameter. An order that is missing, deleted or of
// another department gives the same empty result, so callers cannot tell these cases apart.
std::optional<OrderOfAttachment> visibleOrder(db::Connection& db, OrderKind kind,
                                              const auth::Principal& user,
                                              const std::string& column, const db::Param& value) {
  std::string sql = "SELECT id, status, dept_id FROM " + std::string(kindTable(kind)) + " WHERE " +
                    column + " = ? AND status <> 'deleted'";
  db::Params params{value};
  if (!user.sees_all_departments()) {
    sql += " AND dept_id = ?";
    params.emplace_back(user.dept_id);
  }
  const auto row = db.query_one(sql, params);
  if (!row) return std::nullopt;
  return OrderOfAttachment{row->i64("id"), row->str("status"), row->i64("dept_id")};
}

// Asks the same action rules as the order itself, so whether attachments may change depends on the
// caller's rights and on the order's status and department at this moment.
bool mayChange(const auth::Principal& user, OrderKind kind, const OrderOfAttachment& order) {
  return hasAction(orderActions(rightsOf(user, kind), {order.status, order.deptId}),
                   action::kUpdate);
}

// The attachment `id` of the kind with its order, when the caller may see it: an unattached
// upload only by its own store.
struct Found {
  // An empty `order` means a draft upload that no order has taken yet.
  db::Row row;
  std::optional<OrderOfAttachment> order;
};

Found findAttachment(db::Connection& db, OrderKind kind, const auth::Principal& user,
                     std::int64_t id) {
  auto row = db.query_one(
      std::string("SELECT ") + kColumns + " FROM order_attachment WHERE id = ? AND kind = ?",
      {id, kindName(kind)});
  if (!row) throw Refusal(kNoAttachment);
  if (row->is_null("order_key")) {
    // Draft uploads compare departments directly, so even a user who sees all departments is
    // refused another store's draft. The refusal is the one for a missing id and does not reveal
    // that the row exists.
    if (row->i64("dept_id") != user.dept_id) throw Refusal(kNoAttachment);
    return {std::move(*row), std::nullopt};
  }
  auto order = visibleOrder(db, kind, user, "id", row->i64("order_key"));
  if (!order) throw Refusal(kNoAttachment);
  return {std::move(*row), std::move(order)};
}

void recordAttachmentEvent(db::Connection& db, OrderKind kind, const OrderOfAttachment& order,
                           const auth::Principal& user, std::string_view action,
                           const std::string& name) {
  // Written as a change of one field: adding map.png records old null and new "map.png", removing
  // it records old "map.png" and new null. The order's status is carried along unchanged.
  const json removed = action == event::kAttachmentRemoved ? json(name) : json(nullptr);
  const json added = action == event::kAttachmentAdded ? json(name) : json(nullptr);
  OrderEvent happened{action, order.status};
  happened.changes =
      json::array({{{"field", "attachments"}, {"old", removed}, {"new", added}}}).dump();
  recordEvent(db, kind, order.key, actorOf(user), util::now_text(), happened);
}

// Refuses one more attachment on the order when it has its most already. Locked per order, so
// that two uploads at once cannot both take the last place.
void checkPlaceOnOrder(db::Connection& db, const Settings& settings, OrderKind kind,
                       std::int64_t orderKey, std::int64_t adding) {
  // The lock comes before the count; counting first would let two uploads both see the same free
  // place.
  auth::lock_subject(db, "attachment-order",
                     std::string(kindName(kind)) + ":" + std::to_string(orderKey));
  const std::int64_t held =
      db.scalar("SELECT COUNT(*) FROM order_attachment WHERE kind = ? AND order_key = ?",
                {kindName(kind), orderKey});
  // `adding` is counted in full: with a limit of 5 and 4 held, adding 1 passes (5 > 5 is false)
  // and adding 2 is refused.
  if (held + adding > settings.attachments_per_order) {
    throw Refusal("每个订单最多 " + std::to_string(settings.attachments_per_order) + " 个附件");
  }
}

// The name shown for the file: the last part of the name the client sent, without control
// characters, at most kNameLength characters; never used to address the file.
std::string shownName(const std::string& sent) {
  // Both separators count, because a client may send a Windows path: "C:\maps\a.png" becomes
  // "a.png". A name ending in a separator leaves nothing and gets the fallback name below.
  const std::size_t slash = sent.find_last_of("/\\");
  std::string name = sent.substr(slash == std::string::npos ? 0 : slash + 1);
  // Compared as unsigned, since the bytes of multi-byte UTF-8 characters are 0x80 or higher and
  // would look negative, and so below 0x20, where char is signed.
  std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  name = firstCharacters(trimmed(name), kNameLength);
  return name.empty() ? "附件" : name;
}

// The trimmed text of a form field; a missing field and a part that carries a file name both give
// an empty string, which the callers treat as not filled in.
std::string formField(const http::Request& request, const std::string& name) {
  if (!request.has_file(name)) return {};
  const http::FormPart part = request.get_file_value(name);
  return part.filename.empty() ? trimmed(part.content) : std::string();
}

void checkAttachmentKind(db::Connection& db, const std::string& value) {
  if (value.empty()) throw Refusal("请选择附件类型");
  // The permitted kinds are rows of the dictionary table, so a kind whose status is not 1 is
  // refused for new uploads, while attachments already stored with it can still be read.
  if (db.scalar("SELECT COUNT(*) FROM sys_dict_data WHERE dict_type = 'order_attachment_kind' "
                "AND dict_value = ? AND status = 1",
                {value}) == 0) {
    throw Refusal("附件类型无效");
  }
}

}  // namespace

http::Reply uploadAttachment(http::Context& ctx, OrderKind kind) {
  const auth::Principal& user = ctx.user();
  const http::Request& request = ctx.request;
  if (!request.is_multipart_form_data() || !request.has_file("file") ||
      request.get_file_value("file").filename.empty()) {
    throw Refusal("请选择要上传的文件");
  }
  if (user.dept_id == 0) throw Refusal("当前用户不属于任何部门，不能上传附件");
  // The order first: a caller who may not see it learns nothing about the file.
  std::optional<OrderOfAttachment> order;
  // With an order number the right comes from that order's update action; without one the upload
  // is for a draft, and the caller needs the right to add orders of this kind.
  if (const std::string orderId = formField(request, "orderId"); !orderId.empty()) {
    order = visibleOrder(ctx.db, kind, user, "order_id", orderId);
    if (!order) throw Refusal(kNoOrder);
    if (!mayChange(user, kind, *order)) throw Refusal("当前不能修改此订单的附件");
  } else if (!user.may(kindPermission(kind, "add"))) {
    throw Refusal("没有权限执行此操作", http::kForbidden);
  }
  const std::string attachmentKind = formField(request, "kind");
  checkAttachmentKind(ctx.db, attachmentKind);
  const std::string note = formField(request, "note");
  if (util::utf8_length(note) > kNoteLength) {
    throw Refusal("备注不能超过 " + std::to_string(kNoteLength) + " 个字符");
  }
  const http::FormPart file = request.get_file_value("file");
  const auto size = static_cast<std::int64_t>(file.content.size());
  if (size == 0) throw Refusal("文件是空的");
  // Checked before checkAttachment, so that no oversized file is decoded.
  if (size > ctx.settings.attachment_max_bytes) {
    throw Refusal("文件大小不能超过" + sizeText(ctx.settings.attachment_max_bytes));
  }
  const auto checked = checkAttachment(file.content, ctx.settings.attachment_max_pixels);
  // The variant holds either the detected type or the text of the refusal, so the std::get below
  // is reached only with a type.
  if (const auto* refusal = std::get_if<std::string>(&checked)) throw Refusal(*refusal);
  const AttachmentType type = std::get<AttachmentType>(checked);

  // A draft upload skips this limit here; attachUploads applies it when an order takes the upload.
  // The order's lock is taken before the store's, and keeping one order of locks prevents two
  // uploads from waiting for each other.
  if (order) checkPlaceOnOrder(ctx.db, ctx.settings, kind, order->key, 1);
  // The store's quota, locked per store so that parallel uploads cannot pass it together.
  auth::lock_subject(ctx.db, "attachment-quota", std::to_string(user.dept_id));
  const std::int64_t held = ctx.db.scalar(
      "SELECT CAST(COALESCE(SUM(size), 0) AS BIGINT) FROM order_attachment WHERE dept_id = ?",
      {user.dept_id});
  // The new file counts towards the quota, and filling it exactly is allowed. Draft uploads count
  // as well, since the sum covers every row of the department.
  if (held + size > ctx.settings.attachment_store_quota_bytes) {
    throw Refusal("本店附件已达存储上限（" + sizeText(ctx.settings.attachment_store_quota_bytes) +
                  "），请删除不再需要的附件");
  }

  // Written before the row: a file whose row never commits (a refusal later, a run again after
  // contention) is removed by the sweep as one without a row.
  const std::string key = AttachmentStore(ctx.settings.data_dir).put(file.content);
  const std::string name = shownName(file.filename);
  // dept_id is the uploader's department, not the order's, so the quota is charged to whoever
  // uploads. created_unix is what attachUploads later compares with the waiting time.
  const std::int64_t id = ctx.db.insert(
      "INSERT INTO order_attachment (kind, order_key, dept_id, file_key, name, file_type, size, "
      "attachment_kind, note, created_by, created_at, created_unix) VALUES (?, ?, ?, ?, ?, ?, ?, "
      "?, ?, ?, ?, ?)",
      {kindName(kind), order ? db::Param(order->key) : db::Param(nullptr), user.dept_id, key, name,
       mimeType(type), size, attachmentKind, note, user.user_id, util::now_text(),
       util::now_unix()});
  // A draft upload has no order to write history for; its event is recorded when attachUploads
  // ties it to one.
  if (order) recordAttachmentEvent(ctx.db, kind, *order, user, event::kAttachmentAdded, name);
  return http::ok({{"id", id},
                   {"name", name},
                   {"type", mimeType(type)},
                   {"size", size},
                   {"kind", attachmentKind},
                   {"note", note}},
                  "上传成功");
}

http::Reply readAttachment(http::Context& ctx, OrderKind kind) {
  const auth::Principal& user = ctx.user();
  // `orderId` takes precedence over `id`: it answers with the list of descriptions, while `id`
  // alone answers with the file's bytes.
  if (ctx.has_query("orderId")) {
    const auto order = visibleOrder(ctx.db, kind, user, "order_id", ctx.query("orderId"));
    if (!order) throw Refusal(kNoOrder);
    const db::Rows rows = ctx.db.query(std::string("SELECT ") + kColumns +
                                           " FROM order_attachment WHERE kind = ? AND "
                                           "order_key = ? ORDER BY id",
                                       {kindName(kind), order->key});
    json list = json::array();
    for (const db::Row& row : rows) list.push_back(describe(row));
    return http::page("list", std::move(list), static_cast<std::int64_t>(rows.size()));
  }
  const Found found = findAttachment(ctx.db, kind, user, ctx.query_int("id"));
  auto bytes = AttachmentStore(ctx.settings.data_dir).read(found.row.str("file_key"));
  // A row without its file is an inconsistency in storage, not a mistake of the caller, hence a
  // plain exception instead of a Refusal.
  if (!bytes) throw std::runtime_error("attachment file missing: " + found.row.str("file_key"));
  const auto type = typeFromMime(found.row.str("file_type"));
  return http::file({std::move(*bytes), found.row.str("file_type"), found.row.str("name"),
                     type && isImage(*type)});
}

http::Reply removeAttachment(http::Context& ctx, OrderKind kind) {
  const auth::Principal& user = ctx.user();
  const Found found = findAttachment(ctx.db, kind, user, ctx.query_int("id"));
  // Draft uploads need no further check, because findAttachment has already limited them to the
  // caller's own department.
  if (found.order && !mayChange(user, kind, *found.order)) {
    throw Refusal("当前不能修改此订单的附件");
  }
  // The row goes now; its file is removed by the sweep once no row names it.
  ctx.db.execute("DELETE FROM order_attachment WHERE id = ?", {found.row.i64("id")});
  if (found.order) {
    recordAttachmentEvent(ctx.db, kind, *found.order, user, event::kAttachmentRemoved,
                          found.row.str("name"));
  }
  return http::ok(nullptr, "附件已删除");
}

void declareAttachmentOperations(http::Registry::Module& module, OrderKind kind) {
  const std::string path = "order/" + std::string(kindName(kind)) + "/attachment";
  const http::Access access = http::Access::any_of({kindPermission(kind, "attachment")});
  // `kind` is captured by value because the handlers run long after this function has returned.
  // The access rule admits callers with the attachment permission; the checks on a particular
  // order are made inside the handlers.
  module.upload(path, access, [kind](http::Context& ctx) { return uploadAttachment(ctx, kind); })
      .get(path, access, [kind](http::Context& ctx) { return readAttachment(ctx, kind); })
      .del(path, access, [kind](http::Context& ctx) { return removeAttachment(ctx, kind); });
}

void attachUploads(db::Connection& db, const Settings& settings, OrderKind kind,
                   std::int64_t orderKey, const std::string& status, const auth::Principal& user,
                   const json& ids) {
  // An absent list and an empty one both mean an order without attachments; any other value that
  // is not an array is refused.
  if (ids.is_null()) return;
  if (!ids.is_array()) throw Refusal("参数错误：attachmentIds格式不正确");
  if (ids.empty()) return;
  checkPlaceOnOrder(db, settings, kind, orderKey, static_cast<std::int64_t>(ids.size()));
  const OrderOfAttachment order{orderKey, status, user.dept_id};
  for (const json& id : ids) {
    if (!id.is_number_integer()) throw Refusal("参数错误：attachmentIds格式不正确");
    // Each id is checked again just before it is taken. With [7, 7] the first pass sets order_key,
    // so the second finds no unattached row and refuses. As that happens after the first update,
    // the caller must run this in a transaction that is rolled back on a Refusal.
    const auto row = db.query_one(
        "SELECT name FROM order_attachment WHERE id = ? AND kind = ? AND order_key IS NULL AND "
        "dept_id = ? AND created_unix >= ?",
        {id.get<std::int64_t>(), kindName(kind), user.dept_id,
         util::now_unix() - kUnattachedSeconds});
    if (!row) throw Refusal("附件已过期或不存在，请重新上传");
    db.execute("UPDATE order_attachment SET order_key = ? WHERE id = ? AND order_key IS NULL",
               {orderKey, id.get<std::int64_t>()});
    recordAttachmentEvent(db, kind, order, user, event::kAttachmentAdded, row->str("name"));
  }
}

std::map<std::int64_t, std::int64_t> attachmentCounts(db::Connection& db, OrderKind kind,
                                                      std::span<const std::int64_t> keys) {
  std::map<std::int64_t, std::int64_t> counts;
  // Without this the query would contain "IN ()", which is not valid standard SQL.
  if (keys.empty()) return counts;
  db::Params params{kindName(kind)};
  std::string marks;
  for (std::int64_t key : keys) {
    params.emplace_back(key);
    // One mark per key: three keys give "?, ?, ?". The kind is first in `params` because its mark
    // comes first in the query.
    marks += marks.empty() ? "?" : ", ?";
  }
  for (const db::Row& row : db.query("SELECT order_key, COUNT(*) AS n FROM order_attachment WHERE "
                                     "kind = ? AND order_key IN (" +
                                         marks + ") GROUP BY order_key",
                                     params)) {
    counts[row.i64("order_key")] = row.i64("n");
  }
  return counts;
}

}  // namespace lanxi::order
