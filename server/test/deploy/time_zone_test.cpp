// The `time_zone` setting: the server program started with the host's zone (TZ of the process)
// UTC and then Asia/Shanghai, both with time_zone Asia/Shanghai, stores, lists and selects an
// order's time in Shanghai's local time.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "../order/order_test_support.hpp"
#include "testing/server_process.hpp"
#include "testing/test_server.hpp"
#include "util/clock.hpp"
#include "util/crypto.hpp"

namespace lanxi {
namespace {

using nlohmann::json;

// `unix_seconds` as "YYYY-MM-DD HH:MM:SS" shifted by `hours` from UTC, or as an ISO instant.
std::string format(std::int64_t unix_seconds, int hours, const char* pattern) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds + hours * 3600);
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, pattern, &parts);
  return text;
}

std::int64_t seconds_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST(TimeZone, AnOrderListsInTheSettingsZoneWhateverTheHostsZone) {
  for (const char* host_zone : {"UTC", "Asia/Shanghai"}) {
    const std::string id = util::random_hex(6);
    const auto dir = std::filesystem::temp_directory_path() / ("lanxi-zone-" + id);
    std::filesystem::create_directories(dir);
    {
      testing::ScratchDatabase database(dir.string(), id);
      testing::ServerProcess server(database.url(), dir.string(),
                                    {{"TZ", host_zone}, {"LANXI_TIME_ZONE", "Asia/Shanghai"}});
      ASSERT_GT(server.port(), 0) << host_zone;
      testing::Client store(server.port());
      store.sign_in("store1");
      const std::int64_t before = seconds_now();
      const auto proposal = store.get("order/okglass/preadd");
      ASSERT_EQ(proposal.code(), 0) << proposal.message();
      json body = order::test::okglassBody({{"customerName", "时区顾客"}});
      const std::string number = proposal.data().at("orderId").get<std::string>() + "0";
      body["orderId"] = number;
      const auto added = store.post("order/okglass/add", body);
      ASSERT_EQ(added.code(), 0) << added.message();
      const std::int64_t after = seconds_now();
      const std::string from = format(before, 8, "%Y-%m-%d %H:%M:%S");
      const std::string to = format(after, 8, "%Y-%m-%d %H:%M:%S");
      auto iso = [](std::int64_t t) { return format(t, 0, "%Y-%m-%dT%H:%M:%S.000Z"); };
      auto list = [&](std::int64_t start, std::int64_t end) {
        const auto answer = store.get("order/okglass/list", {{"pageNum", 1},
                                                             {"pageSize", 100},
                                                             {"customerName", "时区顾客"},
                                                             {"startDate", iso(start)},
                                                             {"endDate", iso(end)}});
        EXPECT_EQ(answer.code(), 0) << answer.message();
        return answer.data().at("orderList");
      };

      // The export-all range: ISO instants around the order's, which select it only when they
      // are turned into the zone its time is stored in.
      const json rows = list(before - 1, after + 1);
      ASSERT_EQ(rows.size(), 1u) << host_zone << ": " << rows.dump();
      EXPECT_EQ(rows[0].at("orderId"), number) << host_zone;
      const std::string created = rows[0].at("createTime");
      EXPECT_TRUE(created >= from && created <= to) << host_zone << ": " << created;
      // An hour ending just before it (not at a local midnight, which names a whole day).
      std::int64_t end = before - 1;
      if (format(end, 8, "%H:%M:%S") == "00:00:00") --end;
      EXPECT_EQ(list(before - 3600, end).size(), 0u) << host_zone;

      // The sign-in log and the order's history are in the same zone.
      auto db = db::open(database.url());
      const std::string login =
          db->query_one("SELECT login_time FROM sys_login_log ORDER BY id DESC")->str("login_time");
      EXPECT_LE(login, to) << host_zone;
      EXPECT_GE(login, format(before - 300, 8, "%Y-%m-%d %H:%M:%S")) << host_zone;
      EXPECT_EQ(db->query_one("SELECT event_time FROM order_event WHERE kind = 'okglass' AND "
                              "order_key = (SELECT id FROM okglass_order WHERE order_id = ?)",
                              {number})
                    ->str("event_time"),
                created)
          << host_zone;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
}

TEST(TimeZone, AnUnknownZoneIsRefused) {
  for (const char* name : {"Asia/Shangai", "../etc/passwd", "/etc/localtime"}) {
    EXPECT_THROW(util::use_time_zone(name), std::invalid_argument) << name;
  }
}

}  // namespace
}  // namespace lanxi
