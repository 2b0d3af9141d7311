#include "order_test_support.hpp"

#include <gtest/gtest.h>

namespace lanxi::order::test {

// The patch follows JSON merge rules: {"age", 30} replaces the 12, a new name is added, and a null
// value removes the field, which is how a body with a missing field is made. The body has no
// orderId; place fills it in.
json okglassBody(json patch) {
  json body = {{"orderType", "afd"},
               {"customerName", "测试客户"},
               {"age", 12},
               {"eyeSide", "R"},
               {"phone", "13812345678"},
               {"shippingAddress", "杭州市测试路 1 号"},
               {"contactPerson", "测试联系人"},
               {"sphere", -2.25},
               {"fk3Mm", 42.3},
               {"reduction", -2.5},
               {"positioningArc", 42.25},
               {"orderDiameter", 10.6},
               {"afdInfo", "3档"},
               {"lensType", "AFD片"},
               {"notes", ""},
               {"orderStatus", "pending"},
               {"rejectReason", ""}};
  body.merge_patch(patch);
  return body;
}

json customBody(json patch) {
  json body = {{"productName", "控焦星-周边离焦"},
               {"productSeries", "1.60 MR-8"},
               {"refractiveIndex", 1.6},
               {"shippingAddress", "杭州市测试路 1 号"},
               {"contactPerson", "测试联系人"},
               {"phone", "13812345678"},
               {"customerName", "测试客户"},
               {"hasRightEye", true},
               {"hasLeftEye", true},
               {"rightEyeSphere", -1.5},
               {"rightEyeAxis", 90},
               {"leftEyeSphere", -1.25},
               {"leftEyeAdd", 1.0},
               {"notes", ""},
               {"deptId", 0},
               {"orderStatus", "pending"},
               {"exported", false}};
  body.merge_patch(patch);
  return body;
}

// The eye measurements are strings here and the eye flags are 1, while customBody uses numbers and
// booleans, so a patch should keep the type of the field it replaces.
json partnerBody(json patch) {
  json body = {{"customerName", "测试客户"},
               {"phone", "13812345678"},
               {"gender", "男"},
               {"age", 9},
               {"fittingInstitution", ""},
               {"directFitting", "否"},
               {"carePackage", "否"},
               {"notes", ""},
               {"hasRightEye", 1},
               {"hasLeftEye", 1},
               {"rightEyeLensType", "普通常规片"},
               {"rightEyeAc", "42.00"},
               {"rightEyeReduction", "-2.00"},
               {"rightEyeDiameter", "10.6"},
               {"rightEyeOzd", "6.0"},
               {"leftEyeLensType", "普通常规片"},
               {"leftEyeAc", "42.25"},
               {"leftEyeReduction", "-2.25"},
               {"leftEyeDiameter", "10.6"},
               {"leftEyeOzd", "6.0"}};
  body.merge_patch(patch);
  return body;
}

void clearOrders(testing::TestServer& server) {
  for (const char* table : {"okglass_order", "custom_order", "tiantong_order", "order_event"}) {
    server.db().execute(std::string("DELETE FROM ") + table);
  }
}

std::int64_t place(testing::Client& client, testing::TestServer& server, const std::string& kind,
                   json body) {
  const auto proposal = client.get("order/" + kind + "/preadd");
  EXPECT_EQ(proposal.code(), 0) << proposal.message();
  // EXPECT records the failure but carries on, and ASSERT cannot be used in a function that
  // returns a value. Hence the explicit return, with 0 as the key.
  if (proposal.code() != 0) return 0;
  std::string number = proposal.data().at("orderId");
  // An okglass number is the proposed one plus a digit for the eye: 1 for L, 0 for R or when
  // eyeSide is absent. The other kinds use the proposal unchanged.
  if (kind == "okglass") number += body.value("eyeSide", "R") == "L" ? "1" : "0";
  body["orderId"] = number;
  const auto added = client.post("order/" + kind + "/add", body);
  EXPECT_EQ(added.code(), 0) << added.message();
  const std::string table = kind + "_order";
  return server.db().scalar("SELECT id FROM " + table + " WHERE order_id = ?", {number});
}

// Writes past the API, so no move rule applies and any status can be set from any other. exported
// is written on each call, so leaving it out resets the order to 0.
void arrange(testing::TestServer& server, const std::string& kind, std::int64_t id,
             const std::string& status, int exported) {
  server.db().execute("UPDATE " + kind + "_order SET status = ?, exported = ? WHERE id = ?",
                      {status, exported, id});
}

json listRows(testing::Client& client, const std::string& kind, json query) {
  json q = {{"pageNum", 1}, {"pageSize", 100}};
  // The caller's values win over the defaults: a pageSize of 5 in query replaces the 100.
  q.merge_patch(query);
  const auto answer = client.get("order/" + kind + "/list", q);
  EXPECT_EQ(answer.code(), 0) << answer.message();
  if (answer.code() != 0) return json::array();
  return answer.data().at("orderList");
}

// Searches just the first 100 rows, so an order further down would also come back as null. The
// nullptr becomes a JSON null, to be tested with is_null().
json rowOf(testing::Client& client, const std::string& kind, std::int64_t id) {
  for (const json& row : listRows(client, kind)) {
    if (row.at("id") == id) return row;
  }
  return nullptr;
}

}  // namespace lanxi::order::test
