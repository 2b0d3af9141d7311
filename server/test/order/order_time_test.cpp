/*
 * Checks parseFilterTime, which turns a filter string into local time text, the start of the
 * following day and a midnight flag, or into an empty result when it refuses the input. The
 * fixture fixes the zone around each case, because the UTC form depends on it.
 */
#include "order/shared/order_time.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace lanxi::order {
namespace {

// China time without a zone database: the server's local time in these cases is UTC+8.
class FilterTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer from getenv. had_ keeps an unset TZ
    // apart from an empty one.
    saved_ = tz ? tz : "";
    had_ = tz != nullptr;
    // POSIX offsets count westwards, so -8 means eight hours ahead of UTC.
    setenv("TZ", "CST-8", 1);
    tzset();
  }
  void TearDown() override {
    if (had_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

TEST_F(FilterTimeTest, ReadsTheFormsTheListsSend) {
  struct Case {
    const char* input;
    const char* text;
    const char* nextDay;
    bool midnight;
  };
  for (const Case& c : {
           Case{"2024-05-07 00:00:00", "2024-05-07 00:00:00", "2024-05-08 00:00:00", true},
           Case{"2024-05-07 13:20:05", "2024-05-07 13:20:05", "2024-05-08 00:00:00", false},
           Case{"2024-02-29", "2024-02-29 00:00:00", "2024-03-01 00:00:00", true},
           Case{"2024-12-31 00:00:00", "2024-12-31 00:00:00", "2025-01-01 00:00:00", true},
           // the export-all command's UTC instant for local 2024-05-01 00:00:00
           Case{"2024-04-30T16:00:00.000Z", "2024-05-01 00:00:00", "2024-05-02 00:00:00", true},
       }) {
    const auto parsed = parseFilterTime(c.input);
    ASSERT_TRUE(parsed) << c.input;
    EXPECT_EQ(parsed->text, c.text) << c.input;
    EXPECT_EQ(parsed->nextDay, c.nextDay) << c.input;
    EXPECT_EQ(parsed->midnight, c.midnight) << c.input;
  }
}

// Impossible dates must not roll over: 2024-02-30 is refused, not read as March 1. An explicit
// +08:00 offset is refused too, although the Z form is accepted.
TEST_F(FilterTimeTest, RefusesWhatIsNoTime) {
  for (const char* input : {"yesterday", "2024-13-01", "2024-02-30", "2024-05-07 25:00:00",
                            "2024-05-07 10:00", "2024-05-07T10:00:00+08:00", "2024-05-07'--"}) {
    EXPECT_FALSE(parseFilterTime(input)) << input;
  }
}

}  // namespace
}  // namespace lanxi::order
