// The store packed from the real web build: complete, byte-exact, and blind to anything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "fixture_store.hpp"
#include "store/app_assets.hpp"
#include "store/resolver.hpp"

namespace lanxi::store {
namespace {

namespace fs = std::filesystem;

// Builds the keys the store should hold, straight from the build folder: the relative path with a
// "/" in front. generic_string gives forward slashes on Windows too.
std::set<std::string> dist_keys() {
  std::set<std::string> keys;
  for (const auto& item : fs::recursive_directory_iterator(LANXI_WEB_DIST)) {
    if (item.is_regular_file()) {
      keys.insert("/" + fs::relative(item.path(), LANXI_WEB_DIST).generic_string());
    }
  }
  return keys;
}

TEST(AppStore, HoldsEveryFileOfTheWebBuildByteForByte) {
  const std::set<std::string> keys = dist_keys();
  // Guards against an empty or wrong folder, with which the loop below would have nothing to
  // check.
  ASSERT_TRUE(keys.contains("/index.html"));
  // The equal count rules out extra entries, which the lookups below would not notice.
  EXPECT_EQ(app_assets().slots.size(), keys.size());
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    const Entry* entry = find(app_assets(), key);
    ASSERT_NE(entry, nullptr);
    const auto bytes = decompress(app_assets(), *entry);
    ASSERT_TRUE(bytes);
    // The key loses its "/" because joining a path that starts at the root would replace the
    // folder instead of extending it.
    EXPECT_EQ(bytes->view(), test_support::read_file(fs::path(LANXI_WEB_DIST) / key.substr(1)));
  }
}

TEST(AppStore, MissesEveryPathThatIsNotAKey) {
  const std::set<std::string> keys = dist_keys();
  std::set<std::string> others{
      "",        "/",        "index.html",      "/INDEX.HTML", "/index.htm", "/index.html/",
      "/assets", "/assets/", "/favicon.ico.br", "/system/user"};
  // Near misses of each real key. A perfect hash can send a foreign string to an occupied slot, so
  // a lookup has to compare the whole key to refuse these.
  for (const std::string& key : keys) {
    others.insert(key.substr(1));  // without the leading "/"
    others.insert(key + "x");
    others.insert(key.substr(0, key.size() - 1));
    others.insert("/" + key);
    std::string upper = key;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    others.insert(upper);
  }
  for (const std::string& path : others) {
    // A variant can be a key itself: one without lower-case letters equals its upper-case form.
    if (keys.contains(path)) continue;
    EXPECT_EQ(find(app_assets(), path), nullptr) << path;
  }
}

TEST(AppStore, StartPageIsServedForTheRoot) {
  const Response response = resolve(app_assets(), "/");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.content_type, "text/html");
  EXPECT_EQ(response.body.view(), test_support::read_file(fs::path(LANXI_WEB_DIST) / "index.html"));
}

}  // namespace
}  // namespace lanxi::store
