#include "system/captcha/render.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace lanxi::captcha {
namespace {

// The darkest channel of the pixel at (x, y).
int darkest(const Image& img, int x, int y) {
  auto i = static_cast<std::size_t>((y * img.width + x) * 3);
  return std::min({img.rgb[i], img.rgb[i + 1], img.rgb[i + 2]});
}

TEST(CaptchaRender, AlphabetHasNoLookAlikes) {
  for (char c : std::string("0O1IL8BG5SQZUV")) {
    EXPECT_EQ(kAlphabet.find(c), std::string_view::npos) << c;
  }
}

// Every character is drawn large and dark, inside the picture, on a light ground.
TEST(CaptchaRender, EachCharacterIsDrawnDarkOnLight) {
  for (char c : kAlphabet) {
    Image img = render_image(std::string(4, c));
    ASSERT_EQ(img.width, 130);
    ASSERT_EQ(img.height, 38);
    int ink = 0, top = img.height, bottom = -1;
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        if (darkest(img, x, y) > 100) continue;
        ++ink;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    // Four glyphs of at least 3.7 px per cell; the thinnest (7) inks about 11 cells each.
    EXPECT_GT(ink, 4 * 11 * 9) << c;
    EXPECT_GE(bottom - top, 24) << c << ": glyphs 7 cells tall";
    EXPECT_GT(top, 0) << c;
    EXPECT_LT(bottom, img.height - 1) << c;
  }
}

// The noise alone (no glyphs) never comes near the glyphs' dark colours.
TEST(CaptchaRender, NoiseStaysLight) {
  for (int round = 0; round < 50; ++round) {
    Image img = render_image("");
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) ASSERT_GE(darkest(img, x, y), 150) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace lanxi::captcha
