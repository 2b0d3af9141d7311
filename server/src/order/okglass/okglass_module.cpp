#include "order/okglass/okglass_module.hpp"

#include "order/okglass/okglass_record.hpp"
#include "order/shared/order_service.hpp"

namespace lanxi::order::okglass {
namespace {

const KindSpec& spec() {
  static const KindSpec value{OrderKind::Okglass,   fields(), validate, false, false,
                              orderNumberMatchesEye};
  return value;
}

}  // namespace

void register_module(http::Registry& registry) {
  using http::Access;
  // Listing needs the list page's menu entry; proposing a number needs the right to add.
  registry.module("OK镜订单")
      .get("order/okglass/list", Access::any_of({"api/v1/order/okglass/list", "apiV1OrderList"}),
           [](http::Context& ctx) { return listOrders(ctx, spec()); })
      .get("order/okglass/preadd",
           Access::any_of({"api/v1/order/okglass/preadd", "api/v1/order/okglass/add"}),
           [](http::Context& ctx) { return http::ok(proposeOrder(ctx, spec())); })
      .post("order/okglass/add", [](http::Context& ctx) { return addOrder(ctx, spec()); })
      .put("order/okglass/edit", [](http::Context& ctx) { return editOrder(ctx, spec()); })
      .put("order/okglass/export", [](http::Context& ctx) { return exportOrders(ctx, spec()); })
      .put("order/okglass/setStatus",
           [](http::Context& ctx) { return setOrderStatus(ctx, spec()); });
}

}  // namespace lanxi::order::okglass
