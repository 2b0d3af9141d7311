#include "order/shared/attachment_file.hpp"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace lanxi::order {
namespace {

constexpr const char* kUnknownType = "只能上传 PNG、JPEG 或 PDF 文件";
constexpr const char* kBrokenImage = "图片已损坏或不完整";
constexpr const char* kBrokenPdf = "PDF 文件不完整";
// What libjpeg may allocate for one image (a progressive image keeps all its coefficients).
constexpr long kJpegMemory = 64L * 1024 * 1024;
// Where a PDF's end-of-file marker must be, counted from its end.
constexpr std::size_t kPdfTail = 1024;

std::string tooManyPixels(std::int64_t maxPixels) {
  return "图片尺寸过大（不能超过 " + std::to_string(maxPixels / 10'000) + " 万像素）";
}

enum class Decoded { whole, broken, tooLarge };

// --- PNG: libpng's errors and warnings end the decoding through longjmp; nothing with a
// destructor lives in the frames it jumps over.

struct PngInput {
  const unsigned char* data;
  std::size_t size;
  std::size_t at;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
  if (count > in->size - in->at) png_error(png, "truncated");
  std::memcpy(out, in->data + in->at, count);
  in->at += count;
}

void pngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// `row` is the caller's, so that no object of this frame changes after setjmp.
Decoded decodePng(PngInput& input, std::int64_t maxPixels, std::vector<unsigned char>& row) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarning);
  if (png == nullptr) return Decoded::broken;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return Decoded::broken;
  }
  png_set_read_fn(png, &input, readPngBytes);
  png_read_info(png, info);
  const auto pixels = static_cast<std::int64_t>(png_get_image_width(png, info)) *
                      static_cast<std::int64_t>(png_get_image_height(png, info));
  if (pixels > maxPixels) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Decoded::tooLarge;
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  row.resize(png_get_rowbytes(png, info));
  const png_uint_32 height = png_get_image_height(png, info);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row.data(), nullptr);
  }
  // The chunks after the image data too, up to IEND, with their checksums.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return Decoded::whole;
}

// --- JPEG: libjpeg's errors, and its warnings (a premature end of the data among them, which it
// would otherwise fill in with grey), end the decoding through longjmp.

struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void jpegFailed(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

void jpegMessage(j_common_ptr info, int level) {
  if (level < 0) jpegFailed(info);
}

Decoded decodeJpeg(const unsigned char* data, std::size_t size, std::int64_t maxPixels,
                   std::vector<unsigned char>& row) {
  jpeg_decompress_struct info{};
  JpegFailure failure{};
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = jpegFailed;
  failure.manager.emit_message = jpegMessage;
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&info);
    return Decoded::broken;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kJpegMemory;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (static_cast<std::int64_t>(info.image_width) * info.image_height > maxPixels) {
    jpeg_destroy_decompress(&info);
    return Decoded::tooLarge;
  }
  jpeg_start_decompress(&info);
  row.resize(static_cast<std::size_t>(info.output_width) *
             static_cast<std::size_t>(info.output_components));
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return Decoded::whole;
}

std::variant<AttachmentType, std::string> image(AttachmentType type, Decoded decoded,
                                                std::int64_t maxPixels) {
  switch (decoded) {
    case Decoded::whole:
      return type;
    case Decoded::tooLarge:
      return tooManyPixels(maxPixels);
    case Decoded::broken:
      break;
  }
  return std::string(kBrokenImage);
}

}  // namespace

std::string_view mimeType(AttachmentType type) {
  switch (type) {
    case AttachmentType::Png:
      return "image/png";
    case AttachmentType::Jpeg:
      return "image/jpeg";
    case AttachmentType::Pdf:
      return "application/pdf";
  }
  return "";
}

bool isImage(AttachmentType type) { return type != AttachmentType::Pdf; }

std::optional<AttachmentType> typeFromMime(std::string_view mime) {
  for (AttachmentType type : {AttachmentType::Png, AttachmentType::Jpeg, AttachmentType::Pdf}) {
    if (mimeType(type) == mime) return type;
  }
  return std::nullopt;
}

std::variant<AttachmentType, std::string> checkAttachment(std::string_view bytes,
                                                          std::int64_t maxPixels) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::vector<unsigned char> row;
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) {
    PngInput input{data, bytes.size(), 0};
    return image(AttachmentType::Png, decodePng(input, maxPixels, row), maxPixels);
  }
  if (bytes.starts_with("\xFF\xD8\xFF")) {
    return image(AttachmentType::Jpeg, decodeJpeg(data, bytes.size(), maxPixels, row), maxPixels);
  }
  if (bytes.starts_with("%PDF-")) {
    // A PDF is read from its end (the cross-reference table): one cut short is refused.
    const std::string_view tail = bytes.substr(bytes.size() - std::min(bytes.size(), kPdfTail));
    if (tail.find("%%EOF") == std::string_view::npos) return std::string(kBrokenPdf);
    return AttachmentType::Pdf;
  }
  return std::string(kUnknownType);
}

}  // namespace lanxi::order
