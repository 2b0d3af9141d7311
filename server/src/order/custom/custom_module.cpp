/*
 * Binds the custom lens kind to the order operations that the kinds share. Each route handler is a
 * thin lambda that passes the request on with this kind's KindSpec, or with just its OrderKind for
 * shipping and receiving, so the rules special to custom orders come in through fields and
 * validate.
 */
#include "order/custom/custom_module.hpp"

#include "order/custom/custom_record.hpp"
#include "order/shared/attachment_service.hpp"
#include "order/shared/order_shipments.hpp"

namespace lanxi::order::custom {
const KindSpec& kindSpec() {
  // Built on the first call and kept until exit, so callers may hold the reference. The null
  // pointer means that numbers of this kind carry no eye digit.
  static const KindSpec value{OrderKind::Custom, fields(), validate, true, false, nullptr};
  return value;
}

void register_module(http::Registry& registry) {
  using http::Access;
  // Listing needs the list page's menu entry; proposing a number needs the right to add.
  http::Registry::Module module = registry.module("订制片订单");
  // Any one entry of an Access::any_of list is enough. Routes without a list leave their access to
  // the registry's own rule.
  module
      .get("order/custom/list",
           Access::any_of({"api/v1/order/custom/list", "apiV1OrderCustomList"}),
           [](http::Context& ctx) { return listOrders(ctx, kindSpec()); })
      .get("order/custom/history", [](http::Context& ctx) { return orderHistory(ctx, kindSpec()); })
      .get("order/custom/preadd",
           Access::any_of({"api/v1/order/custom/preadd", "api/v1/order/custom/add"}),
           [](http::Context& ctx) { return http::ok(proposeOrder(ctx, kindSpec())); })
      .post("order/custom/add", [](http::Context& ctx) { return addOrder(ctx, kindSpec()); })
      .put("order/custom/edit", [](http::Context& ctx) { return editOrder(ctx, kindSpec()); })
      .put("order/custom/export", [](http::Context& ctx) { return exportOrders(ctx, kindSpec()); })
      .put("order/custom/setStatus",
           [](http::Context& ctx) { return setOrderStatus(ctx, kindSpec()); })
      .put("order/custom/ship",
           [](http::Context& ctx) { return shipOrders(ctx, OrderKind::Custom); })
      .put("order/custom/receive",
           [](http::Context& ctx) { return receiveOrders(ctx, OrderKind::Custom); });
  declareAttachmentOperations(module, OrderKind::Custom);
}

}  // namespace lanxi::order::custom
