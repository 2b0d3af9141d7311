// Small files for the attachment tests: real PNG and JPEG images made here, and the hostile
// shapes of them (cut short, declaring or decoding to more pixels than allowed).
#pragma once

#include <cstdint>
#include <string>

namespace lanxi::order::test {

// A real PNG (RGB, all black) of this size.
std::string pngImage(int width, int height);
// A real baseline JPEG (grey) of this size.
std::string jpegImage(int width, int height);
// `png` with its header claiming another size (checksum mended), the image data unchanged.
std::string pngClaiming(std::string png, std::uint32_t width, std::uint32_t height);
// A small, complete PDF.
std::string pdfDocument();

}  // namespace lanxi::order::test
