#include "http/admission.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lanxi::http {
namespace {

TEST(Admission, IPv6ClientsCountByTheirSlash64) {
  struct Case {
    const char* address;
    const char* block;
  };
  for (const Case& c : std::vector<Case>{
           {"192.0.2.7", "192.0.2.7"},
           {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
           {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
           {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
           {"::ffff:192.0.2.7", "::ffff:192.0.2.7"},  // an IPv4 client on a dual-stack socket
           {"not an address", "not an address"},
       }) {
    EXPECT_EQ(Admission::block_of(c.address), c.block) << c.address;
  }
}

TEST(Admission, CapsRefuseAndCountAndEndedConnectionsFreeTheirPlace) {
  Admission admission(2, 3);
  // Two addresses of one /64 share its cap; another /64 has its own.
  EXPECT_TRUE(admission.admit("2001:db8:1:2::1"));
  EXPECT_TRUE(admission.admit("2001:db8:1:2::2"));
  EXPECT_FALSE(admission.admit("2001:db8:1:2::3"));
  EXPECT_TRUE(admission.admit("2001:db8:9:9::1"));
  // Three open in all: the cap on all refuses the next from anywhere.
  EXPECT_FALSE(admission.admit("192.0.2.1"));
  EXPECT_EQ(admission.refused_per_address(), 1U);
  EXPECT_EQ(admission.refused_total(), 1U);
  // A connection that ends gives back its place under both caps.
  admission.ended(nullptr, "2001:db8:1:2::2");
  EXPECT_TRUE(admission.admit("2001:db8:1:2::ffff"));
  // A connection that only waits for its close no longer counts under its address, and then
  // ends counting under none.
  admission.uncount("2001:db8:1:2::1");
  admission.ended(nullptr, "");
  // A trusted proxy's connection counts in all only, until it names its client.
  EXPECT_TRUE(admission.admit("2001:db8:1:2::2", false));
  EXPECT_TRUE(admission.admit_client("2001:db8:1:2::3"));
  EXPECT_FALSE(admission.admit_client("2001:db8:1:2::4"));
  admission.uncount("2001:db8:1:2::3");
  // Once stopping, nothing is let in, and the last connection to end says so.
  EXPECT_TRUE(admission.stop().empty());
  EXPECT_FALSE(admission.admit("192.0.2.1"));
  EXPECT_FALSE(admission.ended(nullptr, ""));
  EXPECT_FALSE(admission.ended(nullptr, "2001:db8:1:2::ffff"));
  EXPECT_TRUE(admission.ended(nullptr, "2001:db8:9:9::1"));
}

}  // namespace
}  // namespace lanxi::http
