/*
 * Tables of addresses against the expected verdict of three predicates: whether an address goes to
 * the outside, names a local file, or belongs to the program's own origin. Each row prints its
 * address when it fails.
 */
#include "platform/link_policy.hpp"

#include <gtest/gtest.h>

namespace lanxi::platform {
namespace {

// Schemes match in any case, and "http" without "://" is not a web address.
TEST(OpensExternally, OnlyWebAddresses) {
  const std::pair<std::string_view, bool> cases[] = {
      {"https://example.org/a", true}, {"http://127.0.0.1:8900/", true},
      {"HTTPS://EXAMPLE.ORG", true},   {"lanxi://localhost/index.html", false},
      {"file:///etc/passwd", false},   {"javascript:alert(1)", false},
      {"mailto:a@example.org", false}, {"blob:lanxi://localhost/123", false},
      {"about:blank", false},          {"http", false},
  };
  for (const auto& [uri, external] : cases) {
    EXPECT_EQ(opens_externally(uri), external) << uri;
  }
}

TEST(IsLocalFile, OnlyFileAddresses) {
  const std::pair<std::string_view, bool> cases[] = {
      {"file:///home/user/order.xlsx", true}, {"FILE:///tmp/a", true},
      {"lanxi://localhost/file:/x", false},   {"https://example.org/file", false},
      {"blob:lanxi://localhost/1", false},
  };
  for (const auto& [uri, local] : cases) {
    EXPECT_EQ(is_local_file(uri), local) << uri;
  }
}

TEST(IsSameOrigin, OnlyTheOwnSchemeHostAndPort) {
  const std::pair<std::string_view, bool> cases[] = {
      {"lanxi://localhost/index.html", true},
      {"lanxi://localhost", true},
      {"LANXI://LocalHost/orders?id=1", true},
      {"lanxi://localhost#/a", true},
      {"lanxi://localhost.example.org/", false},
      {"lanxi://localhost:8080/", false},
      {"lanxi://evil@localhost/", false},
      {"lanxi://localhost@evil/", false},
      {"lanxi://other/index.html", false},
      {"http://localhost/index.html", false},
      {"https://127.0.0.1:8903/notify.html", false},
      {"lanxi:localhost", false},
      {"blob:lanxi://localhost/1", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& [uri, same] : cases) {
    EXPECT_EQ(is_same_origin(uri, "lanxi://localhost"), same) << uri;
  }
  EXPECT_FALSE(is_same_origin("lanxi://localhost/", "")) << "no origin of our own";
}

}  // namespace
}  // namespace lanxi::platform
