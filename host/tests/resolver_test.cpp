/*
 * Tests resolve from request path to response. The packed fixture covers the ordinary answers,
 * each compared with its source file by status, type and bytes. Small tables built at run time
 * cover what a packed store should not contain: streams that fail to decompress and a missing
 * start page.
 */
#include "store/resolver.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <vector>

#include "fixture_store.hpp"
#include "perfect_hash.hpp"

namespace lanxi::store {
namespace {

const Table& fixture() { return generated::fixture_assets; }

struct Case {
  std::string_view path;  // as the web view requests it
  std::string_view file;  // fixture file expected in the answer
  std::string_view type;
};

TEST(Resolve, AnswersEveryPathFromTheStore) {
  // "/" is cut to nothing and replaced by the start page's name, which matches at once. "//" keeps
  // one slash, becomes the key "/" and reaches the start page as the last candidate. "/docs"
  // misses as itself and as "/docs.html" before "/docs/index.html" matches.
  const Case cases[] = {
      {"", "index.html", "text/html"},
      {"/", "index.html", "text/html"},
      {"//", "index.html", "text/html"},
      {"/index.html", "index.html", "text/html"},
      {"/system/user", "index.html", "text/html"},  // client-side route
      {"/assets/js/unknown-X.js", "index.html", "text/html"},
      {"/ASSETS/js/app-Bx1.js", "index.html", "text/html"},  // keys are case-sensitive
      {"/assets/js/app-Bx1.js", "assets/js/app-Bx1.js", "text/javascript"},
      {"/assets/js/app-Bx1.js/", "assets/js/app-Bx1.js", "text/javascript"},
      {"/favicon.ico/", "favicon.ico", "image/vnd.microsoft.icon"},
      {"/assets/js/%40vue-runtime-Cq9.js", "assets/js/@vue-runtime-Cq9.js", "text/javascript"},
      {"/assets/css/empty-D0.css", "assets/css/empty-D0.css", "text/css"},
      {"/assets/css/lp-F2.css", "assets/css/lp-F2.css", "text/css"},
      {"/about", "about.html", "text/html"},
      {"/docs", "docs/index.html", "text/html"},
      {"/docs/", "docs/index.html", "text/html"},
      {"/assets/svg/logo.svg", "assets/svg/logo.svg", "image/svg+xml"},
      {"/assets/png/lens.png", "assets/png/lens.png", "image/png"},
      {"/assets/png/photo-really-jpeg.png", "assets/png/photo-really-jpeg.png", "image/jpeg"},
      {"/fonts/icon.woff2", "fonts/icon.woff2", "application/font-woff"},
      {"/fonts/icon.woff", "fonts/icon.woff", "application/font-woff"},
      {"/fonts/icon.ttf", "fonts/icon.ttf", "application/font-sfnt"},
      {"/fonts/fa.eot", "fonts/fa.eot", "application/octet-stream"},
      // Invalid UTF-8 after decoding becomes U+FFFD, which this asset's name holds.
      {"/assets/bad-%FF.txt", "assets/bad-\xEF\xBF\xBD.txt", "text/plain"},
      {"/assets/bad-%E5%B2.txt", "assets/bad-\xEF\xBF\xBD.txt", "text/plain"},
      {"/assets/bad-%zz.txt", "index.html", "text/html"},
      {"/%", "index.html", "text/html"},
      {"/%E5%B2%9A%E6%BA%AA", "index.html", "text/html"},
  };
  for (const auto& [path, file, type] : cases) {
    SCOPED_TRACE(path);
    const Response response = resolve(fixture(), path);
    // An unknown path also gets 200, with the start page, so it is the body below that shows which
    // file answered.
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.content_type, type);
    EXPECT_EQ(response.body.view(),
              test_support::read_file(std::filesystem::path(LANXI_FIXTURE_DIR) /
                                      test_support::utf8_path(file)));
  }
}

TEST(Resolve, IgnoresTheQueryOfARequestUri) {
  // resolve does not cut off a query itself. Without path_of_uri the text from "?" on would be
  // part of the key and the start page would answer.
  const Response response =
      resolve(fixture(), path_of_uri("lanxi://localhost/fonts/icon.woff2?t=1700000000#iefix"));
  EXPECT_EQ(response.content_type, "application/font-woff");
  EXPECT_EQ(response.body.view(),
            test_support::read_file(std::filesystem::path(LANXI_FIXTURE_DIR) / "fonts/icon.woff2"));
}

TEST(Resolve, EmptyStylesheetIsAnEmptySuccess) {
  // An empty file must differ from a missing one. If zero bytes counted as absent, the chain would
  // go on to the start page with type text/html.
  const Response response = resolve(fixture(), "/assets/css/empty-D0.css");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body.size, 0U);
  EXPECT_EQ(response.content_type, "text/css");
}

using Files = std::vector<std::pair<std::string, std::string>>;

// A hand-built table whose streams can be damaged on purpose.
class HandBuiltTable {
 public:
  // Compresses each file onto the end of one blob, notes where its stream lies, then moves the
  // entries to the slots the perfect hash assigns. The keys must be distinct, as the builder gives
  // no result for duplicates.
  explicit HandBuiltTable(const Files& files) {
    std::vector<std::string> keys;
    for (const auto& [key, raw] : files) {
      std::size_t size = BrotliEncoderMaxCompressedSize(raw.size()) + 16;
      std::string compressed(size, '\0');
      // size goes in as the room in the buffer and comes back as the length of the stream, hence
      // the resize after it.
      BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, raw.size(),
                            reinterpret_cast<const std::uint8_t*>(raw.data()), &size,
                            reinterpret_cast<std::uint8_t*>(compressed.data()));
      compressed.resize(size);
      keys_.push_back(key);
      // The offset is the blob's length before this stream is added, so the entry has to be made
      // first.
      entries_.push_back({{},
                          static_cast<std::uint32_t>(blob_.size()),
                          static_cast<std::uint32_t>(size),
                          static_cast<std::uint32_t>(raw.size())});
      blob_ += compressed;
    }
    const auto hash = assetpack::build_perfect_hash(keys_);
    slots_.resize(entries_.size());
    // keys_ and entries_ share the input order that slot_of_key is indexed by; slots_ has the
    // hash's order.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      slots_[hash->slot_of_key[i]] = entries_[i];
      slots_[hash->slot_of_key[i]].key = keys_[i];
    }
    displacements_ = hash->displacements;
    seed_ = hash->seed;
  }

  // Cuts the last byte off the key's stream (Brotli has no checksum; a flipped byte may still
  // decode, a truncated stream never does).
  void damage(std::string_view key) {
    for (Entry& slot : slots_) {
      // Just the recorded length shrinks. The blob and the other offsets stay as they are, so the
      // other streams still decode.
      if (slot.key == key) --slot.compressed_size;
    }
  }

  // Put together from the members on each call, so a table taken after damage() shows the damage.
  Table table() const { return Table{slots_, displacements_, seed_, blob_}; }

 private:
  std::vector<std::string> keys_;
  std::vector<Entry> entries_;
  std::vector<Entry> slots_;
  std::vector<std::uint32_t> displacements_;
  std::uint64_t seed_ = 0;
  std::string blob_;
};

TEST(Resolve, DamagedStreamCountsAsAbsentAndTheChainGoesOn) {
  HandBuiltTable store(Files{{"/index.html", "<p>start</p>"},
                             {"/guide", std::string(2000, 'g')},
                             {"/guide.html", "<p>guide</p>"}});
  // "/guide" is found but does not decompress, so the next candidate, "/guide.html", answers.
  store.damage("/guide");
  EXPECT_EQ(resolve(store.table(), "/guide").body.view(), "<p>guide</p>");
  // Now both fail and "/guide/index.html" does not exist, which leaves the start page.
  store.damage("/guide.html");
  EXPECT_EQ(resolve(store.table(), "/guide").body.view(), "<p>start</p>");
}

TEST(Resolve, StoreWithoutStartPageAnswersAnErrorWithoutBody) {
  // With no "/index.html" even the last candidate misses, and the default Response with its 404 is
  // returned. The final check shows that the table itself works, so the 404 comes from the missing
  // page.
  HandBuiltTable store(Files{{"/a.js", "export{}"}});
  const Response response = resolve(store.table(), "/missing");
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.body.size, 0U);
  EXPECT_EQ(resolve(store.table(), "/a.js").status, 200);
}

}  // namespace
}  // namespace lanxi::store
