/*
 * Checks which cookies a jar accepts, shows and persists, and how a cookie host passes them to its
 * page script. The tests hand in the time with each call, so expiry is tested by moving that
 * number and not by waiting. A second jar loaded from the first one's JSON plays the next program
 * run.
 */
#include "cookies/cookie_jar.hpp"

#include <gtest/gtest.h>

#include "platform/cookie_host.hpp"

namespace lanxi::cookies {
namespace {

// Times are in milliseconds, as the length of kDay shows. A fixed instant keeps the results
// independent of the real clock.
constexpr std::int64_t kNow = 1'800'000'000'000;
constexpr std::int64_t kDay = 24 * 3600 * 1000;

// Without an expiry this makes a session cookie. The last field is set to kNow in each cookie, so
// whole cookies can be compared with ==.
Cookie cookie(std::string name, std::string value, std::optional<std::int64_t> expires = {},
              std::string path = "/") {
  return Cookie{std::move(name), std::move(value), std::move(path), expires, kNow};
}

TEST(CookieJar, SameNameAndPathReplacesDifferentPathAdds) {
  CookieJar jar;
  EXPECT_TRUE(jar.apply(cookie("token", "a"), kNow));
  EXPECT_TRUE(jar.apply(cookie("token", "b"), kNow));
  EXPECT_TRUE(jar.apply(cookie("token", "c", {}, "/system"), kNow));
  const auto live = jar.live(kNow);
  // Name and path together identify a cookie: "b" took the place of "a", while "/system" got an
  // entry of its own.
  ASSERT_EQ(live.size(), 2U);
  EXPECT_EQ(live[0].value, "b");
  EXPECT_EQ(live[1].path, "/system");
}

TEST(CookieJar, ExpiredWriteDeletesAndExpiryHidesLater) {
  CookieJar jar;
  jar.apply(cookie("username", "admin", kNow + kDay), kNow);
  jar.apply(cookie("token", "t"), kNow);
  jar.apply(cookie("token", "", kNow - 1), kNow);  // how js-cookie removes a cookie
  ASSERT_EQ(jar.live(kNow).size(), 1U);
  // At the very instant of its expiry a cookie is already gone, so the end of its life is
  // exclusive.
  EXPECT_TRUE(jar.live(kNow + kDay).empty());
}

TEST(CookieJar, OnlyCookiesWithAnExpiryPersistAndValuesRoundTripExactly) {
  // Mixes cookie separators, percent escapes, a quote, a backslash, a non-ASCII character and a
  // tab, each of which careless quoting would change.
  const std::string value = "a;b=c%3B%25 d\"e\\f岚\t";
  CookieJar jar;
  jar.apply(cookie("token", "session only"), kNow);
  jar.apply(cookie("username", value, kNow + kDay, "/system/user"), kNow);
  // Still valid when the JSON is written at kNow, but expired when the next run loads it at kNow +
  // 20, so it must not show up there.
  jar.apply(cookie("old", "x", kNow + 10), kNow);

  CookieJar next_run;
  next_run.load_persistent_json(jar.persistent_json(kNow), kNow + 20);
  const auto live = next_run.live(kNow + 20);
  ASSERT_EQ(live.size(), 1U);
  EXPECT_EQ(live[0], cookie("username", value, kNow + kDay, "/system/user"));
}

TEST(CookieJar, SessionCookieReplacingAPersistentOneLeavesNothingToPersist) {
  CookieJar jar;
  jar.apply(cookie("remember", "yes", kNow + kDay), kNow);
  // The replacement takes over the whole entry, including its lack of an expiry. Were the old
  // expiry kept, "[]" below would fail.
  jar.apply(cookie("remember", "session now"), kNow);
  EXPECT_EQ(jar.persistent_json(kNow), "[]");
  EXPECT_EQ(jar.live(kNow).at(0).value, "session now");
}

TEST(CookieJar, DamagedProfileFileIsIgnored) {
  // The texts get closer to a valid profile step by step. The last one has all its fields but a
  // path without a leading "/" and an expiry far beyond 64 bits.
  for (const std::string_view text :
       {"", "not json", "{}", "[1, \"x\"]", "[{\"name\":1}]",
        "[{\"name\":\"a\",\"value\":\"b\",\"path\":\"nopath\",\"created\":1,\"expires\":9e99}]"}) {
    CookieJar jar;
    jar.load_persistent_json(text, kNow);
    EXPECT_TRUE(jar.live(kNow).empty()) << text;
  }
}

TEST(CookieJar, PageRecordsAreCheckedAndLimitsApply) {
  EXPECT_FALSE(CookieJar::from_json("{\"name\":\"a\"}"));
  // An expiry has to be a whole number or null; null means a session cookie, as the parsed record
  // below shows.
  EXPECT_FALSE(
      CookieJar::from_json(R"({"name":"a","value":"b","path":"/","created":1,"expires":1.5})"));
  const auto parsed =
      CookieJar::from_json(R"({"name":"a","value":"b","path":"/","created":1,"expires":null})");
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->expires);

  CookieJar jar;
  // The value alone uses up the whole limit, so the name pushes the cookie over it.
  EXPECT_FALSE(jar.apply(cookie("big", std::string(CookieJar::kMaxCookieBytes, 'x')), kNow));
  EXPECT_FALSE(jar.apply(cookie("relative", "x", {}, "system"), kNow));
  for (std::size_t i = 0; i < CookieJar::kMaxCookies; ++i) {
    ASSERT_TRUE(jar.apply(cookie("c" + std::to_string(i), "v"), kNow));
  }
  EXPECT_FALSE(jar.apply(cookie("one-too-many", "v"), kNow));
  // A full jar still takes a replacement, since the number of cookies stays the same.
  EXPECT_TRUE(jar.apply(cookie("c0", "replaced"), kNow));
}

// Cookie values are the page's data: an account named like a part of the script must reach the
// next document as a value and leave the handler name and the key intact.
TEST(CookieHost, ScriptTakesCookieValuesAsDataOnly) {
  const std::string key(32, 'k');
  // Each value is a complete JSON string literal, quotes included, ready to be set into the
  // record. The third decodes to text that would close a string and a call if it were pasted in
  // raw.
  for (const char* value : {R"("__KEY__")", R"("__HANDLER__ __SNAPSHOT__")", R"("\");x(1);//")"}) {
    const std::string record = std::string(R"({"name":"username","value":)") + value +
                               R"(,"path":"/","created":1,"expires":null})";
    platform::CookieHost host(key, "", kNow);
    // A message is the key, a newline and then the JSON record.
    ASSERT_TRUE(host.receive(key + "\n" + record, kNow).jar_changed) << value;
    // The expected snapshot comes from a separate jar fed with the same record. The script must
    // end with that snapshot, the handler name and the key as its three arguments, in this order.
    CookieJar expected;
    ASSERT_TRUE(expected.apply(*CookieJar::from_json(record), kNow));
    EXPECT_TRUE(host.script("lanxiCookies", kNow)
                    .ends_with("})(" + expected.live_json(kNow) + ", \"lanxiCookies\", \"" + key +
                               "\");\n"))
        << value;
  }
}

}  // namespace
}  // namespace lanxi::cookies
