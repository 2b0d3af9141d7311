// Shared arrangements of the order API tests: valid order bodies and shortcuts that place an
// order through the API the way the client does (preadd, then add).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "testing/test_server.hpp"

namespace lanxi::order::test {

using nlohmann::json;

json okglassBody(json patch = json::object());
json customBody(json patch = json::object());
json partnerBody(json patch = json::object());

// Removes the demonstration orders of the seed and their history, so that a test sees only its
// own orders.
void clearOrders(testing::TestServer& server);

// preadd + add as `client`; returns the new order's key (fails the test on a refusal).
std::int64_t place(testing::Client& client, testing::TestServer& server, const std::string& kind,
                   json body);

// Sets status and export state directly, to arrange an order for a case.
void arrange(testing::TestServer& server, const std::string& kind, std::int64_t id,
             const std::string& status, int exported = 0);

// The list rows of `kind` as `client` sees them (first page of 100 unless `query` says more).
json listRows(testing::Client& client, const std::string& kind, json query = json::object());

// The list row with this key, or null when the caller does not see it.
json rowOf(testing::Client& client, const std::string& kind, std::int64_t id);

}  // namespace lanxi::order::test
