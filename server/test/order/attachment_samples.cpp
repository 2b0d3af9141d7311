/*
 * Builds sample files in memory and returns their bytes as strings, so the tests need no files on
 * disk. The JPEG comes straight from libjpeg and the PNG from the captcha encoder. A forged header
 * is made by patching a finished PNG, which the caller supplies.
 */
#include "attachment_samples.hpp"

#include <jpeglib.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "system/captcha/png.hpp"

namespace lanxi::order::test {

std::string pngImage(int width, int height) {
  return captcha::encode_png(captcha::Image(width, height));
}

std::string jpegImage(int width, int height) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0 libjpeg allocates the memory itself and settles `out` and `size`
  // only in jpeg_finish_compress, so the bytes are copied after that and the buffer is freed here.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width), 128);
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

std::string pngClaiming(std::string png, std::uint32_t width, std::uint32_t height) {
  // Signature (8), IHDR length and type (8), then width and height, big-endian; the chunk's
  // checksum covers type and data (17 bytes from offset 12) and follows them.
  const auto put = [&](std::size_t at, std::uint32_t value) {
    // 100000 is 0x000186A0 and is written as 00 01 86 A0.
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(value >> (24 - 8 * i));
  };
  put(16, width);
  put(20, height);
  // Comes after both sizes, because the checksum covers them; 12 + 17 puts it at 29.
  put(29,
      static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
  return png;
}

std::string pdfDocument() {
  return "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
         "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
         "trailer << /Root 1 0 R >>\n%%EOF\n";
}

}  // namespace lanxi::order::test
