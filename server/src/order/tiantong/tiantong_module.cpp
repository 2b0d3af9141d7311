/*
 * Binds the partner order operations to the shared order handlers. Each request path gets a lambda
 * that hands its context to a shared function, together with either the spec built here or just
 * the order kind. What sets this order type apart, its field list and its validation, reaches
 * those functions through the spec, so the routes hold no order logic of their own.
 */
#include "order/tiantong/tiantong_module.hpp"

#include "order/shared/attachment_service.hpp"
#include "order/shared/order_shipments.hpp"
#include "order/tiantong/partner_record.hpp"

namespace lanxi::order::tiantong {
// Built on the first call and then shared by reference. The routes fetch it when a request
// arrives, not while they are being registered.
const KindSpec& kindSpec() {
  static const KindSpec value{OrderKind::Tiantong, fields(), validate, false, true, nullptr};
  return value;
}

void register_module(http::Registry& registry) {
  using http::Access;
  // Listing needs the list page's menu entry; proposing a number needs the right to add.
  http::Registry::Module module = registry.module("天瞳订单");
  // The preadd route wraps its result in http::ok because proposeOrder returns the bare payload,
  // while the other handlers' results are returned as they come.
  module
      .get("order/tiantong/list",
           Access::any_of({"api/v1/order/tiantong/list", "apiV1OrderTiantongList"}),
           [](http::Context& ctx) { return listOrders(ctx, kindSpec()); })
      .get("order/tiantong/history",
           [](http::Context& ctx) { return orderHistory(ctx, kindSpec()); })
      .get("order/tiantong/preadd",
           Access::any_of({"api/v1/order/tiantong/preadd", "api/v1/order/tiantong/add"}),
           [](http::Context& ctx) { return http::ok(proposeOrder(ctx, kindSpec())); })
      .post("order/tiantong/add", [](http::Context& ctx) { return addOrder(ctx, kindSpec()); })
      .put("order/tiantong/edit", [](http::Context& ctx) { return editOrder(ctx, kindSpec()); })
      .del("order/tiantong/delete",
           [](http::Context& ctx) { return deleteOrders(ctx, kindSpec()); })
      .put("order/tiantong/export",
           [](http::Context& ctx) { return exportOrders(ctx, kindSpec()); })
      .put("order/tiantong/setStatus",
           [](http::Context& ctx) { return setOrderStatus(ctx, kindSpec()); })
      .put("order/tiantong/ship",
           [](http::Context& ctx) { return shipOrders(ctx, OrderKind::Tiantong); })
      .put("order/tiantong/receive",
           [](http::Context& ctx) { return receiveOrders(ctx, OrderKind::Tiantong); });
  // Attachments are declared on the same module object, which is why it is kept in a named
  // variable.
  declareAttachmentOperations(module, OrderKind::Tiantong);
}

}  // namespace lanxi::order::tiantong
