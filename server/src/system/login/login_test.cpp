#include <gtest/gtest.h>

#include "testing/test_server.hpp"

namespace lanxi {
namespace {

using testing::Client;
using testing::TestServer;

TEST(Captcha, IsAPngDataUrlWithAKey) {
  TestServer server;
  Client client(server);
  auto answer = client.get("pub/captcha/get");
  ASSERT_EQ(answer.code(), 0) << answer.message();
  std::string img = answer.data().at("img");
  EXPECT_TRUE(img.starts_with("data:image/png;base64,iVBORw0KGgo")) << img.substr(0, 40);
  EXPECT_EQ(answer.data().at("key").get<std::string>().size(), 32u);
}

TEST(SignIn, AdminReceivesTokenRecordMenusAndAllPermissions) {
  TestServer server;
  Client client(server);
  auto result = client.sign_in("admin");
  ASSERT_TRUE(result.is_object());
  EXPECT_EQ(result.at("token").get<std::string>().size(), 64u);
  EXPECT_EQ(result.at("userInfo").at("userName"), "admin");
  EXPECT_FALSE(result.at("userInfo").contains("userPassword"));
  EXPECT_EQ(result.at("permissions"), nlohmann::json::array({"*/*/*"}));
  ASSERT_TRUE(result.at("menuList").is_array());
  EXPECT_FALSE(result.at("menuList").empty());
}

}  // namespace
}  // namespace lanxi
