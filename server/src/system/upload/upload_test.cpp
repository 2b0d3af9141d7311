/*
 * Checks image upload both over HTTP and by calling image_extension directly. The HTTP tests send
 * multipart forms through the upload helper, then look at the answer, the served file, the
 * operation log and the folder on disk. The direct test covers what the signature bytes alone
 * decide.
 */
#include "system/upload/upload.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "testing/test_server.hpp"

namespace lanxi {
namespace {

using testing::Answer;
using testing::Client;
using testing::TestServer;

// The eight signature bytes followed by plain text. That is enough to pass as a PNG, because only
// the signature is examined.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of a picture";

// The token travels as a form field and is a parameter of its own, so a test can send a wrong one.
// The part is declared as application/octet-stream, so the declared type can't be what marks it as
// an image.
Answer upload(Client& c, const std::string& token, const std::string& name,
              const std::string& bytes) {
  httplib::MultipartFormDataItems items = {{"file", bytes, name, "application/octet-stream"},
                                           {"token", token, "", ""}};
  return testing::answer_of(c.http().Post("/api/v1/system/upload/singleImg", items));
}

TEST(Upload, ImageIsStoredUnderARandomNameAndServedBack) {
  TestServer server;
  Client me(server);
  me.sign_in("store1");
  // The file name tries to climb out of the folder; the answer must hold a generated name of 32
  // hex digits instead.
  Answer a = upload(me, me.token, "../../avatar.png", kPng);
  ASSERT_EQ(a.code(), 0) << a.message();
  std::string path = a.data().at("path");
  EXPECT_TRUE(std::regex_match(path, std::regex("/upload/[0-9a-f]{32}\\.png"))) << path;
  auto served = me.http().Get(path.c_str());
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, kPng);
  EXPECT_EQ(served->get_header_value("Content-Type"), "image/png");
  // A well-formed name with no file behind it and an encoded path leading out of the folder both
  // answer 404.
  EXPECT_EQ(me.http().Get(("/upload/" + std::string(32, '0') + ".png").c_str())->status, 404);
  EXPECT_EQ(me.http().Get("/upload/..%2F..%2Fetc%2Fpasswd")->status, 404);
  // The upload and its masked token are in the operation log.
  auto param = server.db().query_one(
      "SELECT oper_param FROM sys_oper_log WHERE oper_url = '/api/v1/system/upload/singleImg'");
  ASSERT_TRUE(param);
  EXPECT_EQ(param->str("oper_param").find(me.token), std::string::npos);
}

TEST(Upload, RefusesNonImagesOversizeAndMissingToken) {
  // The limit is lowered to 1024 bytes so that a small body is enough to exceed it.
  TestServer server([](Settings& s) { s.upload_max_bytes = 1024; });
  Client me(server);
  me.sign_in("store1");
  struct Case {
    std::string name, bytes, message;
  };
  // The first case has an image name but no image bytes. The last has a valid signature and 25 +
  // 1024 = 1049 bytes, so only its size can be refused, and the limit of 1024 is shown as 1KB.
  for (const Case& c : std::vector<Case>{
           {"evil.png", "<svg onload=alert(1)>", "只能上传 PNG、JPG、GIF 或 WebP 图片"},
           {"page.html", "<html></html>", "只能上传 PNG、JPG、GIF 或 WebP 图片"},
           {"big.png", kPng + std::string(1024, 'x'), "图片大小不能超过1KB"},
       }) {
    Answer a = upload(me, me.token, c.name, c.bytes);
    EXPECT_EQ(a.code(), 1) << c.name;
    EXPECT_EQ(a.message(), c.message) << c.name;
  }
  // The image itself is acceptable, so 401 can only come from the token.
  EXPECT_EQ(upload(me, "not-a-token", "a.png", kPng).code(), 401);
  // Holds whether the folder was never created or exists but is empty; either way no refused
  // upload left a file, not even a partial one.
  EXPECT_FALSE(std::filesystem::exists(server.data_dir() + "/upload") &&
               !std::filesystem::is_empty(server.data_dir() + "/upload"));
}

TEST(Upload, SignaturesDecideTheType) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes, ext;
  };
  // The s suffix keeps the zero bytes inside the RIFF samples; a plain literal would end at the
  // first one. The WEBP and WAVE samples differ only from offset 8 on, and "\x89PNX" breaks off
  // within the PNG signature.
  for (const Case& c : std::vector<Case>{{kPng, ".png"},
                                         {"\xFF\xD8\xFF\xE0rest", ".jpg"},
                                         {"GIF89a....", ".gif"},
                                         {"RIFF\x10\0\0\0WEBPVP8 "s, ".webp"},
                                         {"RIFF\x10\0\0\0WAVEfmt "s, ""},
                                         {"\x89PNX", ""},
                                         {"", ""}}) {
    EXPECT_EQ(upload::image_extension(c.bytes), c.ext) << c.bytes;
  }
}

}  // namespace
}  // namespace lanxi
