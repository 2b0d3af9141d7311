/*
 * Runs one order status change from the command line. The arguments before the word "order"
 * configure the program; those after it go to runOrderCommand, which picks the kind's spec, finds
 * the order and moves it inside one transaction. Success and refusal both become an http::Reply,
 * and that reply decides the log row, the output stream and the exit code: 0 when done, 1 when
 * refused, 2 for wrong usage.
 */
#include "order/order_command.hpp"

#include <algorithm>
#include <iostream>
#include <ostream>

#include "config/settings.hpp"
#include "db/migrate.hpp"
#include "http/oper_log.hpp"
#include "order/custom/custom_module.hpp"
#include "order/okglass/okglass_module.hpp"
#include "order/tiantong/tiantong_module.hpp"

namespace lanxi::order {
namespace {

constexpr const char* kUsage =
    "usage: lanxi-order-server order set-status <okglass|custom|tiantong> <orderNumber|id> "
    "<status> [reason]";

// Null for a name kindFromName does not know, which the caller reports as a usage error before it
// touches the database.
const KindSpec* specOf(const std::string& name) {
  const auto kind = kindFromName(name);
  if (!kind) return nullptr;
  switch (*kind) {
    case OrderKind::Okglass:
      return &okglass::kindSpec();
    case OrderKind::Custom:
      return &custom::kindSpec();
    case OrderKind::Tiantong:
      return &tiantong::kindSpec();
  }
  return nullptr;
}

// Order numbers begin with letters, so a text of digits only is a key.
std::optional<db::Row> findOrder(db::Connection& db, const KindSpec& spec,
                                 const std::string& reference) {
  const std::string sql =
      "SELECT " + selectColumns(spec) + " FROM " + std::string(kindTable(spec.kind)) + " WHERE ";
  const bool key =
      !reference.empty() && reference.find_first_not_of("0123456789") == std::string::npos;
  // Up to 18 digits always fit a signed 64-bit number, so std::stoll cannot overflow here: "42" is
  // looked up as id 42, while 19 digits or more are compared with order_id as text.
  if (key && reference.size() < 19) return db.query_one(sql + "id = ?", {std::stoll(reference)});
  return db.query_one(sql + "order_id = ?", {reference});
}

// The operation log row of a command run: the same table and form as the client's status
// changes, with the command as the operator and address.
void audit(db::Connection& db, const KindSpec& spec, const nlohmann::json& params,
           const http::Reply& reply) {
  http::Route route{http::Method::put,
                    "/api/v1/order/" + std::string(kindName(spec.kind)) + "/setStatus",
                    "订单状态（命令行）", http::Access::signed_in(), nullptr};
  http::Request request;
  request.path = "lanxi-order-server order set-status";
  auth::Principal operatorUser;
  operatorUser.user_name = "命令行";
  // A transaction of its own, opened after the move's has ended, so that a refused move, which
  // never commits, still gets its log row.
  db::Transaction tx(db);
  http::write_oper_log(db, route, request, params, "127.0.0.1", &operatorUser, reply);
  tx.commit();
}

}  // namespace

int runOrderCommand(db::Connection& db, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err) {
  if (args.size() < 4 || args.size() > 5 || args[0] != "set-status") {
    err << kUsage << std::endl;
    return 2;
  }
  const KindSpec* spec = specOf(args[1]);
  if (spec == nullptr) {
    err << "unknown order kind: " << args[1] << "\n" << kUsage << std::endl;
    return 2;
  }
  const std::string& target = args[3];
  const std::string reason = args.size() == 5 ? args[4] : "";
  // Filled in as the run proceeds: when no order is found the log holds only the reference and the
  // wanted status; a refusal by moveOrder is logged with the id, number and old status too.
  nlohmann::json params = {{"order", args[2]}, {"status", target}};
  http::Reply reply;
  try {
    db::Transaction tx(db);
    const auto row = findOrder(db, *spec, args[2]);
    if (!row) throw http::Refusal("订单不存在: " + args[2]);
    params["id"] = row->i64("id");
    params["orderId"] = row->str("order_id");
    params["from"] = row->str("status");
    moveOrder(db, spec->kind, *row, target, reason, commandLineActor(), event::kStatusSet);
    tx.commit();
    reply = http::ok(nullptr, "订单 " + row->str("order_id") + " 已改为 " + target);
  } catch (const http::Refusal& refusal) {
    // Only http::Refusal becomes a reply; other exceptions leave this function, and runCommandLine
    // prints them and returns 1.
    reply = http::refuse(refusal.what());
  }
  audit(db, *spec, params, reply);
  (reply.code == http::kOk ? out : err) << reply.message << std::endl;
  return reply.code == http::kOk ? 0 : 1;
}

std::optional<int> runCommandLine(int argc, char** argv) {
  const std::vector<std::string> all(argv + 1, argv + argc);
  const auto command = std::find(all.begin(), all.end(), "order");
  if (command == all.end()) return std::nullopt;
  try {
    Settings settings;
    // Only the arguments before the word reach the settings, so an order number or status is not
    // read as an option.
    load_settings(settings, std::vector<std::string>(all.begin(), command));
    auto db = db::open(settings.database_url());
    db::migrate(*db);
    return runOrderCommand(*db, std::vector<std::string>(command + 1, all.end()), std::cout,
                           std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "lanxi-order-server: " << e.what() << std::endl;
    return 1;
  }
}

}  // namespace lanxi::order
