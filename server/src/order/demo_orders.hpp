#pragma once

#include "http/registry.hpp"

namespace lanxi::order {

// Demonstration orders of the two seeded franchise stores, so that every order list shows
// pending, rejected, confirmed and exported orders on a fresh installation. Runs only while
// the order tables are empty.
void seedDemoOrders(http::SeedContext& ctx);

}  // namespace lanxi::order
