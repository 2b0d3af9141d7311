// List filters, the status sort, paging and total.
#include <gtest/gtest.h>

#include "order_test_support.hpp"

namespace lanxi::order::test {
namespace {

using testing::Client;
using testing::TestServer;

// Keeps the rows' order, so comparing the result checks the sorting as well as the filter.
std::vector<std::string> namesOf(const json& rows) {
  std::vector<std::string> names;
  for (const json& row : rows) names.push_back(row.at("customerName"));
  return names;
}

// The orders are placed one after another, possibly within the same second, and must still be
// listed newest first: the filter 1234 gives 乙 before 甲.
TEST(OrderList, PartnerPhoneMatchesWholeNumberOrLastFourDigits) {
  TestServer server;
  clearOrders(server);
  Client store(server);
  store.sign_in("store1");
  place(store, server, "tiantong", partnerBody({{"customerName", "甲"}, {"phone", "13800001234"}}));
  place(store, server, "tiantong", partnerBody({{"customerName", "乙"}, {"phone", "13912341234"}}));
  place(store, server, "tiantong", partnerBody({{"customerName", "丙"}, {"phone", "15812345678"}}));
  struct Case {
    const char* phone;
    std::vector<std::string> names;
  };
  // "0000" occurs inside 13800001234 but not at its end, so it finds nothing: four digits are
  // compared with the last four, not searched for anywhere. An empty phone means no filter.
  for (const Case& c :
       {Case{"1234", {"乙", "甲"}}, Case{"5678", {"丙"}}, Case{"13800001234", {"甲"}},
        Case{"0000", {}}, Case{"", {"丙", "乙", "甲"}}}) {
    EXPECT_EQ(namesOf(listRows(store, "tiantong", {{"phone", c.phone}})), c.names) << c.phone;
  }
}

// A long name is looked up through many pairs of characters, counted a few dozen per statement.
TEST(OrderList, ALongNameIsFoundThroughAllItsPairs) {
  TestServer server;
  clearOrders(server);
  Client store(server);
  store.sign_in("store1");
  std::string name;  // 100 different characters, so 99 different pairs
  // Code points from U+4E00 in steps of 7 are distinct and take three bytes each in UTF-8. U+4E00
  // itself becomes E4 B8 80: the top four bits, the middle six and the low six.
  for (char32_t c = 0x4E00; c < 0x4E00 + 100 * 7; c += 7) {
    name += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
             static_cast<char>(0x80 | (c & 0x3F))};
  }
  place(store, server, "okglass", okglassBody({{"customerName", name}}));
  place(store, server, "okglass", okglassBody({{"customerName", "王芳"}}));
  // Characters 5 to 94, cut at multiples of three bytes so that none is split.
  const std::string inner = name.substr(3 * 5, 3 * 90);
  // The last two filters each add one character that the long name lacks, so a single missing pair
  // must rule the name out. 芳 does occur in the other order's name, which must not count as a
  // match.
  for (const auto& [filter, names] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {inner, {name}}, {name, {name}}, {name + "王", {}}, {inner + "芳", {}}}) {
    EXPECT_EQ(namesOf(listRows(store, "okglass", {{"customerName", filter}})), names) << filter;
  }
}

// An end date whose time is 00:00:00 stands for its whole day, while one with another time is
// taken to the second.
TEST(OrderList, AnEndDateAtMidnightTakesInTheWholeDay) {
  TestServer server;
  clearOrders(server);
  Client store(server);
  store.sign_in("store1");
  struct Placed {
    const char* name;
    const char* time;
  };
  // The times lie one second either side of the range's limits, and the orders are placed out of
  // time order so that the expected lists depend on create_time. It has to be overwritten
  // afterwards, since the add sets it.
  for (const Placed& p :
       {Placed{"月初", "2026-03-01 00:00:00"}, Placed{"前一晚", "2026-02-28 23:59:59"},
        Placed{"当天深夜", "2026-03-05 23:59:59"}, Placed{"次日零点", "2026-03-06 00:00:00"}}) {
    const std::int64_t id =
        place(store, server, "okglass", okglassBody({{"customerName", p.name}}));
    server.db().execute("UPDATE okglass_order SET create_time = ? WHERE id = ?", {p.time, id});
  }
  struct Case {
    const char* start;
    const char* end;
    std::vector<std::string> names;
  };
  // With the end at 03-05 00:00:00 the order of 23:59:59 that day is included and the one at
  // midnight on 03-06 is not. With the end at 12:00:00 the late order drops out. Equal start and
  // end dates cover one full day, and empty dates set no limit.
  for (const Case& c : {Case{"2026-03-01 00:00:00", "2026-03-05 00:00:00", {"当天深夜", "月初"}},
                        Case{"2026-03-01 00:00:00", "2026-03-05 12:00:00", {"月初"}},
                        Case{"2026-03-05 00:00:00", "2026-03-05 00:00:00", {"当天深夜"}},
                        Case{"", "", {"次日零点", "当天深夜", "月初", "前一晚"}}}) {
    EXPECT_EQ(namesOf(listRows(store, "okglass", {{"startDate", c.start}, {"endDate", c.end}})),
              c.names)
        << c.start << " – " << c.end;
  }
  // Text after a valid date makes the whole value invalid: the request is refused with the value
  // quoted, not cut down to its first ten characters.
  EXPECT_EQ(store.get("order/okglass/list", {{"startDate", "2026-03-01' OR 1=1"}}).message(),
            "开始时间格式不正确: 2026-03-01' OR 1=1");
}

TEST(OrderList, RejectedFirstThenPendingNewestFirstWithPagingAndFilters) {
  TestServer server;
  clearOrders(server);
  Client store(server);
  store.sign_in("store1");
  struct Placed {
    const char* name;
    const char* status;
    const char* time;
    const char* design;
    int exported;
  };
  // Insertion order, time order and status order all differ here, so sorting by the wrong key
  // shows up. The deleted order has the newest time and must still be missing from every list
  // below.
  for (const Placed& p : {Placed{"确认旧", "confirmed", "2026-01-01 08:00:00", "afd", 1},
                          Placed{"待确认旧", "pending", "2026-01-02 08:00:00", "high", 0},
                          Placed{"驳回旧", "rejected", "2026-01-03 08:00:00", "norm", 0},
                          Placed{"完成新", "completed", "2026-01-09 08:00:00", "afd", 1},
                          Placed{"待确认新", "pending", "2026-01-08 08:00:00", "afd", 0},
                          Placed{"驳回新", "rejected", "2026-01-07 08:00:00", "afd", 0},
                          Placed{"已删除", "deleted", "2026-01-10 08:00:00", "afd", 0}}) {
    // One body has to be valid for all three designs; the custom-fit design "high" is refused
    // without an OZD, so the OZD is sent each time.
    const std::int64_t id =
        place(store, server, "okglass",
              okglassBody({{"customerName", p.name}, {"orderType", p.design}, {"ozd", 6.5}}));
    // Sets statuses and export flags that a newly added order does not have, such as completed and
    // exported.
    arrange(server, "okglass", id, p.status, p.exported);
    server.db().execute("UPDATE okglass_order SET create_time = ? WHERE id = ?", {p.time, id});
  }
  // Two parallel lists: the first direction belongs to the first field, the second to the second.
  // Completed is newer than both pending orders but comes after them, because status outranks
  // time.
  const json sorted = {{"sortField", "status_priority,createTime"}, {"sortOrder", "desc,desc"}};
  EXPECT_EQ(
      namesOf(listRows(store, "okglass", sorted)),
      (std::vector<std::string>{"驳回新", "驳回旧", "待确认新", "待确认旧", "完成新", "确认旧"}));

  json page = sorted;
  // Page 2 of size 4 holds rows 5 and 6 of the six; total counts the matches, not the rows on the
  // page.
  page.merge_patch({{"pageNum", 2}, {"pageSize", 4}});
  const auto answer = store.get("order/okglass/list", page);
  ASSERT_EQ(answer.code(), 0);
  EXPECT_EQ(answer.data().at("total"), 6);
  EXPECT_EQ(namesOf(answer.data().at("orderList")), (std::vector<std::string>{"完成新", "确认旧"}));

  // A name with few candidates is paged from its matches' keys, read once in the same order.
  struct NamedPage {
    int pageNum;
    std::vector<std::string> names;
  };
  // Three names contain 确认, so pages of 2 hold two rows, one row and none. A page past the end is
  // an empty list with the same total, not an error.
  for (const NamedPage& p :
       {NamedPage{1, {"待确认新", "待确认旧"}}, NamedPage{2, {"确认旧"}}, NamedPage{3, {}}}) {
    json query = sorted;
    query.merge_patch({{"customerName", "确认"}, {"pageNum", p.pageNum}, {"pageSize", 2}});
    const auto named = store.get("order/okglass/list", query);
    ASSERT_EQ(named.code(), 0);
    EXPECT_EQ(named.data().at("total"), 3) << p.pageNum;
    EXPECT_EQ(namesOf(named.data().at("orderList")), p.names) << p.pageNum;
  }

  // A time range in the status order is paged from each priority's stretch of the range.
  struct RangePage {
    int pageNum;
    int pageSize;
    std::vector<std::string> names;
  };
  // The range leaves out 确认旧 of January 1 and takes in 完成新 at 08:00 on the 9th, since a midnight
  // end covers the day. That leaves five rows. Page 2 of size 3 holds rows 4 and 5, so it crosses
  // from the pending orders to the completed one.
  for (const RangePage& p : {RangePage{1, 2, {"驳回新", "驳回旧"}}, RangePage{3, 1, {"待确认新"}},
                             RangePage{2, 3, {"待确认旧", "完成新"}}, RangePage{5, 1, {"完成新"}},
                             RangePage{6, 1, {}}}) {
    json query = sorted;
    query.merge_patch({{"startDate", "2026-01-02 00:00:00"},
                       {"endDate", "2026-01-09 00:00:00"},
                       {"pageNum", p.pageNum},
                       {"pageSize", p.pageSize}});
    const auto ranged = store.get("order/okglass/list", query);
    ASSERT_EQ(ranged.code(), 0);
    EXPECT_EQ(ranged.data().at("total"), 5) << p.pageNum;
    EXPECT_EQ(namesOf(ranged.data().at("orderList")), p.names) << p.pageNum << "/" << p.pageSize;
  }

  struct Case {
    json filter;
    std::vector<std::string> names;
  };
  // These cases give no sort, or an unknown one, and still expect the status order. "%" is matched
  // as a plain character, so it finds no name. Department and lens type must both match, and the
  // department by a part of its name.
  for (const Case& c :
       {Case{{{"orderStatus", "rejected"}}, {"驳回新", "驳回旧"}},
        Case{{{"orderType", "high"}}, {"待确认旧"}}, Case{{{"exported", 1}}, {"完成新", "确认旧"}},
        Case{{{"customerName", "确认"}}, {"待确认新", "待确认旧", "确认旧"}},
        Case{{{"customerName", "%"}}, {}},
        Case{{{"deptName", "西湖"}, {"lensType", "高定片"}}, {"待确认旧"}},
        // unknown sort keys fall back to the status sort
        Case{{{"sortField", "customer_name; DROP TABLE okglass_order"}},
             {"驳回新", "驳回旧", "待确认新", "待确认旧", "完成新", "确认旧"}}}) {
    EXPECT_EQ(namesOf(listRows(store, "okglass", c.filter)), c.names) << c.filter.dump();
  }
}

}  // namespace
}  // namespace lanxi::order::test
