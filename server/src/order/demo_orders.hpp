#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "http/registry.hpp"

namespace lanxi::order {

// Demonstration orders of the two demonstration franchise stores, so that every order list
// shows pending, rejected, confirmed and exported orders on a demonstration installation. Runs
// only with `seed --demo` (Settings::seed_demo) and while the order tables are empty.
void seedDemoOrders(http::SeedContext& ctx);

// The customer names the demonstration orders carry: how `remove-demo` tells them from real
// orders of the demonstration stores.
std::vector<std::string> demoCustomerNames();

// `lanxi-order-server remove-demo`: deletes the demonstration orders (with their history and
// name index), accounts (with their roles, posts and sessions) and departments, and prints what
// it removed. Refuses, changing nothing, when real data references them: an order of a
// demonstration store or account that is not a demonstration order, a demonstration order an
// account outside them acted on, a demonstration account acting on another order, or another
// account in a demonstration department. Returns the exit status.
int removeDemoData(db::Connection& db, std::ostream& out, std::ostream& err);

}  // namespace lanxi::order
