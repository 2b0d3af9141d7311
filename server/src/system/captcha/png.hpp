#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lanxi::captcha {

// An 8-bit RGB raster, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3

  Image(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w * h * 3), 0) {}
  void set(int x, int y, std::uint32_t colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    auto i = static_cast<std::size_t>((y * width + x) * 3);
    rgb[i] = static_cast<std::uint8_t>(colour >> 16);
    rgb[i + 1] = static_cast<std::uint8_t>(colour >> 8);
    rgb[i + 2] = static_cast<std::uint8_t>(colour);
  }
};

// Encodes the image as a PNG file (colour type 2, no interlace).
std::string encode_png(const Image& image);

}  // namespace lanxi::captcha
