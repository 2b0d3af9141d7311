// What an uploaded file is: decided by its bytes, images decoded whole within the pixel limit,
// which is checked before anything is decoded.
#include "order/shared/attachment_file.hpp"

#include <gtest/gtest.h>

#include "attachment_samples.hpp"

namespace lanxi::order::test {
namespace {

constexpr std::int64_t kMaxPixels = 1'000'000;
const std::string kTooLarge = "图片尺寸过大（不能超过 100 万像素）";
const std::string kBroken = "图片已损坏或不完整";
const std::string kUnknown = "只能上传 PNG、JPEG 或 PDF 文件";

struct Case {
  const char* what;
  std::string bytes;
  std::variant<AttachmentType, std::string> expected;
};

TEST(AttachmentFile, TypeComesFromTheBytesAndImagesMustDecodeWhole) {
  const std::string png = pngImage(40, 30);
  const std::string jpeg = jpegImage(40, 30);
  const std::string pdf = pdfDocument();
  const std::vector<Case> cases = {
      {"PNG", png, AttachmentType::Png},
      {"JPEG", jpeg, AttachmentType::Jpeg},
      {"PDF", pdf, AttachmentType::Pdf},
      {"an image at the limit", pngImage(1000, 1000), AttachmentType::Png},
      {"HTML", "<!DOCTYPE html><html><script>alert(1)</script></html>", kUnknown},
      {"SVG", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>", kUnknown},
      {"GIF", "GIF89a\x01\x00\x01\x00", kUnknown},
      {"PNG cut short", png.substr(0, png.size() - 20), kBroken},
      {"PNG without its end", png.substr(0, png.size() - 12), kBroken},
      {"JPEG cut short", jpeg.substr(0, jpeg.size() / 2), kBroken},
      {"JPEG header only", jpeg.substr(0, 200), kBroken},
      {"PNG signature and junk", std::string("\x89PNG\r\n\x1a\n", 8) + "junk", kBroken},
      {"PNG with a bad checksum",
       [&] {
         std::string bad = png;
         bad[45] ^= 1;  // inside the image data: its chunk checksum no longer matches
         return bad;
       }(),
       kBroken},
      {"PDF cut short", pdf.substr(0, pdf.size() - 7), std::string("PDF 文件不完整")},
      // A small file that decodes to many pixels.
      {"PNG bomb", pngImage(1001, 1000), kTooLarge},
      {"JPEG bomb", jpegImage(1200, 1000), kTooLarge},
      // Refused by its declared size alone: its data is that of a small image.
      {"PNG claiming 100000 × 100000", pngClaiming(png, 100'000, 100'000), kTooLarge},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checkAttachment(c.bytes, kMaxPixels), c.expected) << c.what;
  }
  // The bombs are small files.
  EXPECT_LT(pngImage(1001, 1000).size(), 20'000u);
  EXPECT_LT(jpegImage(1200, 1000).size(), 40'000u);
}

}  // namespace
}  // namespace lanxi::order::test
