/*
 * Connects the OK lens kind to the shared order operations. The KindSpec supplies the fields, the
 * validation and the eye digit check, and the routes hand it to the shared handlers, which do the
 * work. Shipping and receiving need only the OrderKind.
 */
#include "order/okglass/okglass_module.hpp"

#include "order/okglass/okglass_record.hpp"
#include "order/shared/attachment_service.hpp"
#include "order/shared/order_shipments.hpp"

namespace lanxi::order::okglass {
const KindSpec& kindSpec() {
  // Created once, on the first call, and never destroyed before exit, so the returned reference
  // can be kept. The last entry makes this kind tie the final digit of an order number to the eye:
  // 0 for right, 1 for left.
  static const KindSpec value{OrderKind::Okglass,   fields(), validate, false, false,
                              orderNumberMatchesEye};
  return value;
}

void register_module(http::Registry& registry) {
  using http::Access;
  // Listing needs the list page's menu entry; proposing a number needs the right to add.
  http::Registry::Module module = registry.module("OK镜订单");
  // The preadd route also accepts the right to add, so a user who may add an order can get a
  // number for it.
  module
      .get("order/okglass/list", Access::any_of({"api/v1/order/okglass/list", "apiV1OrderList"}),
           [](http::Context& ctx) { return listOrders(ctx, kindSpec()); })
      .get("order/okglass/history",
           [](http::Context& ctx) { return orderHistory(ctx, kindSpec()); })
      .get("order/okglass/preadd",
           Access::any_of({"api/v1/order/okglass/preadd", "api/v1/order/okglass/add"}),
           [](http::Context& ctx) { return http::ok(proposeOrder(ctx, kindSpec())); })
      .post("order/okglass/add", [](http::Context& ctx) { return addOrder(ctx, kindSpec()); })
      .put("order/okglass/edit", [](http::Context& ctx) { return editOrder(ctx, kindSpec()); })
      .put("order/okglass/export", [](http::Context& ctx) { return exportOrders(ctx, kindSpec()); })
      .put("order/okglass/setStatus",
           [](http::Context& ctx) { return setOrderStatus(ctx, kindSpec()); })
      .put("order/okglass/ship",
           [](http::Context& ctx) { return shipOrders(ctx, OrderKind::Okglass); })
      .put("order/okglass/receive",
           [](http::Context& ctx) { return receiveOrders(ctx, OrderKind::Okglass); });
  declareAttachmentOperations(module, OrderKind::Okglass);
}

}  // namespace lanxi::order::okglass
