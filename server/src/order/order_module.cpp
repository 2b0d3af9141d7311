#include "order/order_module.hpp"

#include "order/custom/custom_module.hpp"
#include "order/demo_orders.hpp"
#include "order/okglass/okglass_module.hpp"
#include "order/shared/order_changes.hpp"
#include "order/shared/order_shipments.hpp"
#include "order/tiantong/tiantong_module.hpp"

namespace lanxi::order {

void register_module(http::Registry& registry) {
  okglass::register_module(registry);
  custom::register_module(registry);
  tiantong::register_module(registry);
  // Whether the lists changed: every signed-in user asks; the handler checks that the caller
  // may list at least one kind.
  registry.module("订单动态").get("order/changes", http::Access::signed_in(), orderChanges);
  // After the accounts (core seeds up to 50): the demo orders belong to store1 and store2.
  registry.seed(200, "demo orders", seedDemoOrders);
  // The operators' dashboards count the orders waiting too long for the maker or the store.
  registry.scrape(overdueMetrics);
}

}  // namespace lanxi::order
