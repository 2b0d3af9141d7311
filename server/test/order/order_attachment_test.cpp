// Attachments of orders through the API: the type the server decides and how it serves it, who
// may read, add and remove them (the order's scope and editability), their history events, the
// limits (size, count per order, the store's quota, the body limit), uploads made for a draft
// and the sweep that removes what nobody can reach any more.
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <filesystem>

#include "attachment_samples.hpp"
#include "order/shared/attachment_store.hpp"
#include "order/shared/attachment_sweep.hpp"
#include "order_test_support.hpp"
#include "testing/wire.hpp"

namespace lanxi::order::test {
namespace {

using testing::Answer;
using testing::Client;
using testing::TestServer;

const std::vector<std::string> kKinds = {"okglass", "custom", "tiantong"};

// The last branch takes "tiantong" and every other string too, so a kind added to kKinds needs its
// own branch here or it is sent a partner's body.
json bodyOf(const std::string& kind, json patch = json::object()) {
  return kind == "okglass"  ? okglassBody(std::move(patch))
         : kind == "custom" ? customBody(std::move(patch))
                            : partnerBody(std::move(patch));
}

httplib::Headers bearer(const Client& client) {
  return {{"Authorization", "Bearer " + client.token}};
}

// One file with its form fields. An empty declared type is sent as application/octet-stream, so a
// test that leaves it out shows the type being found without the client's help. The kind defaults
// to a valid one; a test of a missing kind has to pass "" itself.
struct Upload {
  Upload(std::string name, std::string bytes, std::string declaredType = "",
         std::string kind = "topography", std::string note = "")
      : name(std::move(name)),
        bytes(std::move(bytes)),
        declaredType(declaredType.empty() ? "application/octet-stream" : std::move(declaredType)),
        kind(std::move(kind)),
        note(std::move(note)) {}
  std::string name;
  std::string bytes;
  std::string declaredType;
  std::string kind;
  std::string note;
};

// POST order/<kind>/attachment; `orderId` is the order's number ("" for a draft's upload).
Answer attach(Client& client, const std::string& kind, const std::string& orderId,
              const Upload& upload) {
  // The parts without a file name are plain form fields. An empty kind or note is still sent as a
  // field, whereas `orderId` is left out altogether for a draft.
  httplib::MultipartFormDataItems items = {{"file", upload.bytes, upload.name, upload.declaredType},
                                           {"kind", upload.kind, "", ""},
                                           {"note", upload.note, "", ""}};
  if (!orderId.empty()) items.push_back({"orderId", orderId, "", ""});
  return testing::answer_of(
      client.http().Post(("/api/v1/order/" + kind + "/attachment").c_str(), bearer(client), items));
}

// Gives back the raw HTTP result, because a served file is checked by its headers and body; a
// refusal is turned into an Answer by the caller. The result is empty when the request itself
// failed, so test it before reading through it.
httplib::Result fetch(Client& client, const std::string& kind, std::int64_t id) {
  return client.http().Get(
      ("/api/v1/order/" + kind + "/attachment?id=" + std::to_string(id)).c_str(), bearer(client));
}

// `kind` becomes part of the table name, which a bound parameter cannot supply, so pass only the
// kinds of kKinds. A key without a row gives "", and attach() would then send a draft's upload
// instead of one for the order.
std::string numberOf(TestServer& server, const std::string& kind, std::int64_t key) {
  const auto row =
      server.db().query_one("SELECT order_id FROM " + kind + "_order WHERE id = ?", {key});
  return row ? row->str("order_id") : "";
}

// Counts what lies in the store's directory without asking the database. Held against the rows of
// order_attachment, it shows files that no row names.
std::int64_t storedFiles(TestServer& server) {
  std::int64_t n = 0;
  AttachmentStore(server.data_dir()).each([&](const std::string&, auto) { ++n; });
  return n;
}

// Two uploads are accepted and read back, then a table of bad ones is refused. The row and file
// counts at the end must still be two, so an accepted upload added here changes those numbers.
TEST(OrderAttachment, TypeIsDecidedByTheBytesAndServedSafely) {
  TestServer server;
  clearOrders(server);
  Client store(server);
  store.sign_in("store1");
  const std::int64_t key = place(store, server, "okglass", okglassBody());
  const std::string number = numberOf(server, "okglass", key);

  // A PDF named and declared as a PNG is a PDF: a download, never shown in place.
  const Answer pdf =
      attach(store, "okglass", number, {"../../map.png", pdfDocument(), "image/png", "refraction"});
  ASSERT_EQ(pdf.code(), 0) << pdf.message();
  EXPECT_EQ(pdf.data().at("type"), "application/pdf");
  // Only the last part of the sent name "../../map.png" is kept; the directories in it are
  // dropped.
  EXPECT_EQ(pdf.data().at("name"), "map.png");
  EXPECT_EQ(pdf.data().at("kind"), "refraction");
  const auto pdfServed = fetch(store, "okglass", pdf.data().at("id"));
  ASSERT_TRUE(pdfServed);
  EXPECT_EQ(pdfServed->status, 200);
  EXPECT_EQ(pdfServed->body, pdfDocument());
  EXPECT_EQ(pdfServed->get_header_value("Content-Type"), "application/pdf");
  EXPECT_EQ(pdfServed->get_header_value("X-Content-Type-Options"), "nosniff");
  // Only the start is compared, since the file name follows it. A PDF is offered as a download,
  // while the PNG further down is served inline.
  EXPECT_TRUE(pdfServed->get_header_value("Content-Disposition").starts_with("attachment;"))
      << pdfServed->get_header_value("Content-Disposition");

  const std::string png = pngImage(64, 48);
  const Answer map =
      attach(store, "okglass", number, {"角膜地形图.png", png, "", "topography", "右眼"});
  ASSERT_EQ(map.code(), 0) << map.message();
  const auto mapServed = fetch(store, "okglass", map.data().at("id"));
  ASSERT_TRUE(mapServed);
  EXPECT_EQ(mapServed->body, png);
  EXPECT_EQ(mapServed->get_header_value("Content-Type"), "image/png");
  // As sent (httplib's client decodes percent-encoded header values).
  const int raw = testing::raw_connection(server.port());
  // A bare socket shows the header exactly as the server wrote it. The request is built by hand,
  // so it needs its own Host and Authorization lines and the empty line that ends it.
  ASSERT_GE(raw, 0);
  const std::string request = "GET /api/v1/order/okglass/attachment?id=" +
                              std::to_string(map.data().at("id").get<std::int64_t>()) +
                              " HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " +
                              store.token + "\r\n\r\n";
  ASSERT_EQ(::write(raw, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  // The name goes out twice. In the plain form each of the five Chinese characters becomes one
  // underscore, and the extended form carries their 15 UTF-8 bytes percent-encoded, three for each
  // character.
  EXPECT_NE(testing::read_answer(raw).find(
                "Content-Disposition: inline; filename=\"_____.png\"; filename*=UTF-8''"
                "%E8%A7%92%E8%86%9C%E5%9C%B0%E5%BD%A2%E5%9B%BE.png\r\n"),
            std::string::npos);
  ::close(raw);

  // Refused, leaving neither a row nor a file.
  const std::vector<std::pair<Upload, std::string>> refused = {
      {{"page.jpg", "<html><script>alert(1)</script></html>", "image/jpeg"},
       "只能上传 PNG、JPEG 或 PDF 文件"},
      {{"map.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"},
       "只能上传 PNG、JPEG 或 PDF 文件"},
      {{"cut.jpg", jpegImage(64, 48).substr(0, 300)}, "图片已损坏或不完整"},
      {{"bomb.png", pngClaiming(png, 60'000, 60'000)}, "图片尺寸过大（不能超过 4000 万像素）"},
      {{"bomb.jpg", jpegImage(8000, 6000)}, "图片尺寸过大（不能超过 4000 万像素）"},
      {{"map.png", png, "", "no-such-kind"}, "附件类型无效"},
      {{"map.png", png, "", ""}, "请选择附件类型"},
      {{"map.png", png, "", "topography", std::string(201, 'x')}, "备注不能超过 200 个字符"},
      {{"empty.png", ""}, "文件是空的"},
  };
  // Each case breaks one rule and expects that rule's message. 8000 × 6000 is 48 million pixels,
  // over the 40 million allowed. 60000 × 60000 is 3.6 billion, which a signed 32-bit product could
  // not hold. The note of 201 characters is one past its limit.
  for (const auto& [upload, message] : refused) {
    const Answer answer = attach(store, "okglass", number, upload);
    EXPECT_EQ(answer.code(), 1) << upload.name;
    EXPECT_EQ(answer.message(), message) << upload.name;
  }
  // The PDF and the PNG from above; a refused upload that had stored its file before failing would
  // show in the second count.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM order_attachment"), 2);
  EXPECT_EQ(storedFiles(server), 2);

  // The detail's list and the list row's count.
  const Answer listed = store.get("order/okglass/attachment", {{"orderId", number}});
  ASSERT_EQ(listed.code(), 0) << listed.message();
  ASSERT_EQ(listed.data().at("list").size(), 2u);
  // The second upload is second in the list. Its size is the number of bytes sent, and its type is
  // the one found from the bytes, as the upload declared none.
  EXPECT_EQ(listed.data().at("list")[1], (json{{"id", map.data().at("id")},
                                               {"name", "角膜地形图.png"},
                                               {"type", "image/png"},
                                               {"size", png.size()},
                                               {"kind", "topography"},
                                               {"note", "右眼"}}));
  EXPECT_EQ(rowOf(store, "okglass", key).at("attachmentCount"), 2);
}

// Runs the same steps for every kind and removes the attachment at the end of each round. A
// refused call that had gone through after all would leave a row behind or make the removal fail.
TEST(OrderAttachment, ScopeAndEditabilityDecideWhoReadsAddsAndRemoves) {
  TestServer server;
  clearOrders(server);
  Client store(server), other(server), reviewer(server);
  store.sign_in("store1");
  other.sign_in("store2");
  reviewer.sign_in("reviewer");
  const Upload map{"map.png", pngImage(8, 8)};
  for (const std::string& kind : kKinds) {
    const std::int64_t key = place(store, server, kind, bodyOf(kind));
    const std::string number = numberOf(server, kind, key);
    const Answer added = attach(store, kind, number, map);
    ASSERT_EQ(added.code(), 0) << kind << ": " << added.message();
    const std::int64_t id = added.data().at("id");

    // Another store: the same refusal as for the order itself.
    EXPECT_EQ(other.get("order/" + kind + "/history", {{"id", key}}).message(), "订单不存在");
    // Calls that name an order answer that the order does not exist, and calls that name an
    // attachment answer that the attachment does not. Another store thus cannot tell a foreign id
    // from an unused one.
    EXPECT_EQ(attach(other, kind, number, map).message(), "订单不存在") << kind;
    EXPECT_EQ(testing::answer_of(fetch(other, kind, id)).message(), "附件不存在") << kind;
    EXPECT_EQ(other.get("order/" + kind + "/attachment", {{"orderId", number}}).message(),
              "订单不存在");
    EXPECT_EQ(other.del_query("order/" + kind + "/attachment", {{"id", id}}).message(),
              "附件不存在");
    // An attachment of one kind is not one of another.
    const std::string elsewhere = kind == "okglass" ? "custom" : "okglass";
    // The id is real and the caller's own, only asked for under the wrong kind, so the lookup has
    // to match the kind as well as the id.
    EXPECT_EQ(testing::answer_of(fetch(store, elsewhere, id)).message(), "附件不存在") << kind;

    // The reviewer reads, but corrects no order of a store.
    const auto seen = fetch(reviewer, kind, id);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->body, map.bytes) << kind;
    // The reviewer can see the order, so it is told that a change is not allowed now, rather than
    // that nothing was found.
    EXPECT_EQ(attach(reviewer, kind, number, map).message(), "当前不能修改此订单的附件");
    EXPECT_EQ(reviewer.del_query("order/" + kind + "/attachment", {{"id", id}}).message(),
              "当前不能修改此订单的附件");

    // A confirmed order is not corrected any more, its attachments neither.
    arrange(server, kind, key, "confirmed");
    EXPECT_EQ(attach(store, kind, number, map).message(), "当前不能修改此订单的附件") << kind;
    EXPECT_EQ(store.del_query("order/" + kind + "/attachment", {{"id", id}}).message(),
              "当前不能修改此订单的附件");
    // Confirming stops changes but not reading. The two refused calls above must also have left
    // the file as it was.
    EXPECT_EQ(fetch(store, kind, id)->body, map.bytes);
    // A rejected order can be corrected again, so the removal refused a moment ago now succeeds.
    arrange(server, kind, key, "rejected");
    EXPECT_EQ(store.del_query("order/" + kind + "/attachment", {{"id", id}}).code(), 0) << kind;
    EXPECT_EQ(testing::answer_of(fetch(store, kind, id)).message(), "附件不存在");
  }
  // Only the removals of the store went through.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM order_attachment"), 0);
}

TEST(OrderAttachment, AddingAndRemovingWriteTheOrdersHistory) {
  TestServer server;
  clearOrders(server);
  Client store(server);
  store.sign_in("store1");
  const std::int64_t key = place(store, server, "custom", customBody());
  const Answer added =
      attach(store, "custom", numberOf(server, "custom", key), {"验光单.pdf", pdfDocument()});
  ASSERT_EQ(added.code(), 0) << added.message();
  ASSERT_EQ(store.del_query("order/custom/attachment", {{"id", added.data().at("id")}}).code(), 0);
  const Answer history = store.get("order/custom/history", {{"id", key}});
  ASSERT_EQ(history.code(), 0) << history.message();
  const json& events = history.data().at("list");
  // Creation is event 0, so the upload and the removal are events 1 and 2, oldest first.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].at("action"), "attachmentAdded");
  // Adding an attachment leaves the order in the status it had.
  EXPECT_EQ(events[1].at("status"), "pending");
  EXPECT_EQ(events[1].at("userName"), "store1");
  // The event holds the file's name, with null for the side that had none. The removal can
  // therefore still be read although its attachment is gone.
  EXPECT_EQ(events[1].at("changes"),
            (json::array({{{"field", "attachments"}, {"old", nullptr}, {"new", "验光单.pdf"}}})));
  EXPECT_EQ(events[2].at("action"), "attachmentRemoved");
  EXPECT_EQ(events[2].at("changes"),
            (json::array({{{"field", "attachments"}, {"old", "验光单.pdf"}, {"new", nullptr}}})));
}

TEST(OrderAttachment, SizeCountQuotaAndBodyLimitsHold) {
  // The body limit of 16 KB lies below the file limit of 64 KB, which shows that uploads have a
  // limit of their own. The quota of 80 KB holds one file of 40 KB and a small image, but not two
  // such files.
  TestServer server([](Settings& s) {
    s.attachment_max_bytes = 64 * 1024;
    s.attachments_per_order = 2;
    s.attachment_store_quota_bytes = 80 * 1024;
    s.body_max_bytes = 16 * 1024;
  });
  clearOrders(server);
  Client store(server), other(server);
  store.sign_in("store1");
  other.sign_in("store2");
  const std::string number =
      numberOf(server, "okglass", place(store, server, "okglass", okglassBody()));
  // Larger than the body limit of other operations: an attachment may be.
  const std::string large = pdfDocument() + std::string(40 * 1024, ' ') + "%%EOF";
  ASSERT_EQ(attach(store, "okglass", number, {"a.pdf", large}).code(), 0);
  const std::string small = pngImage(8, 8);
  ASSERT_EQ(attach(store, "okglass", number, {"b.png", small}).code(), 0);
  // The order is full while the store still has nearly half its quota left, so this is the count
  // limit alone.
  EXPECT_EQ(attach(store, "okglass", number, {"c.png", small}).message(), "每个订单最多 2 个附件");

  // The store's quota counts its drafts' uploads too; another store has its own.
  EXPECT_EQ(attach(store, "okglass", "", {"d.pdf", large}).message(),
            "本店附件已达存储上限（80KB），请删除不再需要的附件");
  // This upload is also the third row in the count at the end of the test.
  EXPECT_EQ(attach(other, "okglass", "", {"d.pdf", large}).code(), 0);

  // 64 KB of spaces plus the PDF's own text is just over the file limit, yet small enough for the
  // whole body to be read. The answer is therefore an ordinary refusal with a message and not the
  // 413 of the next upload.
  const std::string tooLarge = pdfDocument() + std::string(64 * 1024, ' ') + "%%EOF";
  EXPECT_EQ(attach(other, "okglass", "", {"e.pdf", tooLarge}).message(), "文件大小不能超过64KB");
  // A body past the file and its form is not read at all.
  const Answer declared = attach(other, "okglass", "", {"f.pdf", std::string(200 * 1024, ' ')});
  EXPECT_EQ(declared.status, 413);
  // Nor one that never ends: the upload limit stops it as it is read, holding no more of it.
  std::signal(SIGPIPE, SIG_IGN);
  // Taken before the sending starts: up to 64 MiB are offered below, and memory may grow by less
  // than 32 MiB, so a server that kept the whole body would be noticed.
  const std::size_t before = testing::resident_bytes();
  testing::Wire endless(server.port(), false);
  ASSERT_TRUE(endless.connected());
  const std::string part =
      "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"g.pdf\"\r\n\r\n";
  char partSize[16];
  // A chunk states its length in hexadecimal: `part` has 70 bytes, sent as 46. to_chars writes no
  // ending zero, so the text is cut at `written.ptr`.
  const auto written = std::to_chars(partSize, partSize + sizeof partSize, part.size(), 16);
  bool sending = endless.send(
      "POST /api/v1/order/okglass/attachment HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
      other.token +
      "\r\nContent-Type: multipart/form-data; boundary=b\r\nTransfer-Encoding: chunked\r\n\r\n" +
      std::string(partSize, written.ptr) + "\r\n" + part + "\r\n");
  // 10000 in hexadecimal is 65536, the number of bytes in the piece. No chunk of length zero is
  // ever sent, so the body never ends by itself.
  const std::string piece = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
  // Stops at the first failed send, or after 1024 pieces if the server goes on reading.
  for (std::size_t sent = 0; sending && sent < 64 * 1024 * 1024; sent += 0x10000) {
    sending = endless.send(piece);
  }
  bool closed = false;
  // The answer must arrive although the request was never finished, and the connection must then
  // be closed, as the rest of the body would otherwise be taken for the next request.
  EXPECT_TRUE(endless.read_to_end(&closed).starts_with("HTTP/1.1 413 "));
  EXPECT_TRUE(closed);
  EXPECT_LT(testing::resident_bytes(), before + 32 * 1024 * 1024);
  // a.pdf and b.png of the first store and d.pdf of the second; none of the refused uploads left a
  // row.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM order_attachment"), 3);
}

TEST(OrderAttachment, DraftUploadsJoinTheirOrderOrExpireAfterADay) {
  TestServer server;
  clearOrders(server);
  Client store(server), colleague(server), other(server);
  store.sign_in("store1");
  other.sign_in("store2");
  const Answer first = attach(store, "tiantong", "", {"map.png", pngImage(8, 8)});
  const Answer second = attach(store, "tiantong", "", {"rx.pdf", pdfDocument(), "", "refraction"});
  // No order ever names this one, so it is what the sweep has to find.
  const Answer left = attach(store, "tiantong", "", {"left.pdf", pdfDocument()});
  ASSERT_EQ(first.code(), 0) << first.message();
  ASSERT_EQ(second.code(), 0);
  ASSERT_EQ(left.code(), 0);
  const std::int64_t firstId = first.data().at("id");
  const std::int64_t secondId = second.data().at("id");
  // Only its store sees a draft's upload, and only its store's order takes it.
  EXPECT_EQ(fetch(store, "tiantong", firstId)->status, 200);
  EXPECT_EQ(testing::answer_of(fetch(other, "tiantong", firstId)).message(), "附件不存在");
  // The second store asks for a proper order number first, so that the attachment is the only
  // thing wrong with its order.
  const auto proposal = other.get("order/tiantong/preadd");
  json stolen = partnerBody({{"attachmentIds", {firstId}}});
  stolen["orderId"] = proposal.data().at("orderId");
  EXPECT_EQ(other.post("order/tiantong/add", stolen).message(), "附件已过期或不存在，请重新上传");
  // Nor an order of another kind.
  EXPECT_EQ(
      store.post("order/okglass/add", okglassBody({{"attachmentIds", {firstId}}, {"orderId", "x"}}))
          .code(),
      1);

  // Takes the first upload after two refused attempts to use it, which shows that a refused order
  // does not use up or bind the uploads it names.
  const std::int64_t key =
      place(store, server, "tiantong", partnerBody({{"attachmentIds", {firstId, secondId}}}));
  ASSERT_NE(key, 0);
  const Answer listed =
      store.get("order/tiantong/attachment", {{"orderId", numberOf(server, "tiantong", key)}});
  ASSERT_EQ(listed.code(), 0) << listed.message();
  EXPECT_EQ(listed.data().at("total"), 2);
  EXPECT_EQ(rowOf(store, "tiantong", key).at("attachmentCount"), 2);
  const Answer history = store.get("order/tiantong/history", {{"id", key}});
  EXPECT_EQ(history.data().at("total"), 3);  // created, and each attachment added

  // A day later the upload no order took is gone, with its file; the attached ones stay.
  EXPECT_EQ(sweepAttachments(server.db(), server.settings()).rows, 0);
  // The sweep just above ran before the day was over, so even the upload without an order is still
  // there.
  EXPECT_EQ(storedFiles(server), 3);
  // 86,401 seconds, one more than a day.
  testing::ClockShift dayLater(24 * 60 * 60 + 1);
  const SweepCount swept = sweepAttachments(server.db(), server.settings());
  EXPECT_EQ(swept.rows, 1);
  // Row and file go in the same sweep; a file that no row names has to wait longer, as the next
  // test shows.
  EXPECT_EQ(storedFiles(server), 2);
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM order_attachment WHERE id = ?",
                               {left.data().at("id").get<std::int64_t>()}),
            0);
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM order_attachment WHERE order_key = ?", {key}),
            2);
}

// Leaves files behind in three ways: an order deleted with its attachments, an attachment removed
// from a living order, and a file that never had a row. The same sweep runs twice, and the clock
// between the runs decides which of them go.
TEST(OrderAttachment, DeletedOrdersAndRemovedAttachmentsLoseTheirFiles) {
  TestServer server;
  clearOrders(server);
  Client store(server);
  store.sign_in("store1");
  const std::int64_t kept = place(store, server, "okglass", okglassBody());
  const std::int64_t deleted = place(store, server, "okglass", okglassBody({{"eyeSide", "L"}}));
  const Upload map{"map.png", pngImage(8, 8)};
  ASSERT_EQ(attach(store, "okglass", numberOf(server, "okglass", kept), map).code(), 0);
  const Answer removed = attach(store, "okglass", numberOf(server, "okglass", kept), map);
  ASSERT_EQ(removed.code(), 0);
  ASSERT_EQ(attach(store, "okglass", numberOf(server, "okglass", deleted), map).code(), 0);
  ASSERT_EQ(attach(store, "okglass", numberOf(server, "okglass", deleted), map).code(), 0);
  // Deleting the order only changes its status; its two attachments keep their rows and files
  // until the sweep.
  ASSERT_EQ(store.put("order/okglass/setStatus", {{"id", deleted}, {"status", "deleted"}}).code(),
            0);
  // Removing an attachment takes its row away at once, but the file stays and from then on is one
  // that no row names.
  ASSERT_EQ(store.del_query("order/okglass/attachment", {{"id", removed.data().at("id")}}).code(),
            0);
  // A file whose upload never committed.
  const std::string orphan = AttachmentStore(server.data_dir()).put("left behind");
  // Two files of the kept order, two of the deleted one and the orphan. All uploads have the same
  // bytes, so the count also shows that each has a file of its own.
  EXPECT_EQ(storedFiles(server), 5);

  // The deleted order's rows and files go at once; files no row names once they are old enough
  // not to belong to an upload still at work.
  SweepCount swept = sweepAttachments(server.db(), server.settings());
  EXPECT_EQ(swept.rows, 2);
  // `files` counts only files that no row named; the two that went with their rows are not in it,
  // though the total falls from five to three.
  EXPECT_EQ(swept.files, 0);
  EXPECT_EQ(storedFiles(server), 3);
  testing::ClockShift later(kUnnamedFileSeconds + 1);
  swept = sweepAttachments(server.db(), server.settings());
  // The file of the removed attachment and the orphan. Both were too young in the first run.
  EXPECT_EQ(swept.files, 2);
  EXPECT_EQ(storedFiles(server), 1);
  EXPECT_FALSE(AttachmentStore(server.data_dir()).read(orphan));
  const Answer listed =
      store.get("order/okglass/attachment", {{"orderId", numberOf(server, "okglass", kept)}});
  ASSERT_EQ(listed.data().at("total"), 1);
  // The one file left is the one that still has a row, and it is served unchanged.
  EXPECT_EQ(fetch(store, "okglass", listed.data().at("list")[0].at("id"))->body, map.bytes);
}

}  // namespace
}  // namespace lanxi::order::test
