/*
 * Draws a captcha text as a small picture and returns it as a raster or as PNG bytes. A light
 * background and light noise go down first, then each character is blended over them in dark ink.
 * Glyphs are not stamped but sampled in reverse: each pixel near a character is mapped back
 * through wave, turn, scale and slant to a cell of a 5 × 7 bitmap. Colours, positions and
 * distortion are drawn at random on each call, so the same text gives differing pictures.
 */
#include "system/captcha/render.hpp"

#include <array>
#include <cmath>
#include <cstdint>

#include "util/crypto.hpp"

namespace lanxi::captcha {

namespace {

// The glyph scale, the margins and the 22-pixel reach in render_image are tuned to this size;
// change them together.
constexpr int kWidth = 130;
constexpr int kHeight = 38;

struct Glyph {
  char c;
  std::array<const char*, 7> rows;  // 5 × 7 bitmap, '#' set
};

// clang-format off
constexpr std::array<Glyph, 21> kFont{{
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
}};
// clang-format on

const Glyph* glyph_of(char c) {
  // The match is exact and the font has capitals and digits only, so 'a' is not found although 'A'
  // is.
  for (const Glyph& g : kFont) {
    if (g.c == c) return &g;
  }
  return nullptr;
}

// Takes cell coordinates with the origin at the top left corner of the glyph. The range test must
// come before the casts: they cut towards zero, so -0.5 would otherwise count as column 0.
bool inked(const Glyph& g, double u, double v) {
  if (u < 0 || v < 0 || u >= 5 || v >= 7) return false;
  return g.rows[static_cast<int>(v)][static_cast<int>(u)] == '#';
}

// Works in 10000 steps: for 0.4 to 1.2 a draw of 5000 gives 0.8.
double uniform(double lo, double hi) {
  return lo + (hi - lo) * util::random_below(10001) / 10000.0;
}

// Draws the three channels separately, each from lo up to hi - 1. hi must be greater than lo,
// since a negative difference would wrap in the cast to unsigned.
std::uint32_t colour(int lo, int hi) {
  auto channel = [&] {
    return static_cast<std::uint32_t>(lo + util::random_below(static_cast<unsigned>(hi - lo)));
  };
  return channel() << 16 | channel() << 8 | channel();
}

// Mixes channel by channel; alpha 0 keeps the lower colour and 1 gives the upper. A channel of 240
// under 30 at alpha 0.5 becomes 135.
std::uint32_t blend(std::uint32_t under, std::uint32_t over, double alpha) {
  std::uint32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    double a = (under >> shift) & 0xff, b = (over >> shift) & 0xff;
    out |= static_cast<std::uint32_t>(a + (b - a) * alpha) << shift;
  }
  return out;
}

// Has no bounds check, unlike Image::set, so the caller must pass a position inside the image.
std::uint32_t pixel(const Image& img, int x, int y) {
  auto i = static_cast<std::size_t>((y * img.width + x) * 3);
  return std::uint32_t{img.rgb[i]} << 16 | std::uint32_t{img.rgb[i + 1]} << 8 | img.rgb[i + 2];
}

// Bresenham's line with both ends drawn, using integers only. From (0,0) to (3,1) it sets (0,0),
// (1,0), (2,1) and (3,1).
void line(Image& img, int x0, int y0, int x1, int y1, std::uint32_t c) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
  for (;;) {
    img.set(x0, y0, c);
    if (x0 == x1 && y0 == y1) return;
    // Fixed before the two tests, because the first one changes err and both must judge the same
    // value.
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

}  // namespace

std::string render_png(std::string_view code) { return encode_png(render_image(code)); }

Image render_image(std::string_view code) {
  Image img(kWidth, kHeight);
  std::uint32_t background = colour(235, 252);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) img.set(x, y, background);
  }
  // The noise lies under the glyphs and is light: it never crosses a stroke in the glyphs' dark
  // colour, so it hides nothing of their shapes.
  for (int i = 0; i < 4; ++i) {
    line(img, static_cast<int>(util::random_below(kWidth)),
         static_cast<int>(util::random_below(kHeight)),
         static_cast<int>(util::random_below(kWidth)),
         static_cast<int>(util::random_below(kHeight)), colour(175, 215));
  }
  for (int i = 0; i < 120; ++i) {
    img.set(static_cast<int>(util::random_below(kWidth)),
            static_cast<int>(util::random_below(kHeight)), colour(160, 225));
  }

  // One wave serves the whole picture, so neighbouring characters bend alike. It shifts rows
  // sideways by at most 1.2 pixels and runs through roughly one to two periods over the height.
  double wave_amp = uniform(0.4, 1.2), wave_freq = uniform(0.15, 0.3),
         wave_phase = uniform(0, 6.28);
  // Leaves 10 pixels free on either side. Four characters get 27.5 pixels each, the first centred
  // at 23.75 before the jitter. An empty text divides by 1 instead of 0 and draws no glyphs.
  double step = (kWidth - 20.0) / static_cast<double>(code.size() ? code.size() : 1);
  for (std::size_t i = 0; i < code.size(); ++i) {
    const Glyph* g = glyph_of(code[i]);
    // A character without a glyph leaves its slot blank; the others keep their places.
    if (!g) continue;
    double cx = 10 + step * (static_cast<double>(i) + 0.5) + uniform(-2, 2);
    double cy = kHeight / 2.0 + uniform(-2, 2);
    // Large, nearly upright glyphs: at most about 7 degrees of turn and a slight slant.
    double scale = uniform(3.7, 4.1), angle = uniform(-0.12, 0.12), shear = uniform(-0.1, 0.1);
    double cs = std::cos(angle), sn = std::sin(angle);
    std::uint32_t ink = colour(15, 80);
    for (int y = 0; y < kHeight; ++y) {
      // A glyph at the largest scale, turned, slanted and waved, reaches about 15 pixels sideways,
      // so 22 covers it. Raising the scale much further would cut its edges off.
      for (int x = static_cast<int>(cx) - 22; x <= static_cast<int>(cx) + 22; ++x) {
        if (x < 0 || x >= kWidth) continue;
        // 3 × 3 samples per pixel give smooth edges.
        int hits = 0;
        for (int sy = 0; sy < 3; ++sy) {
          for (int sx = 0; sx < 3; ++sx) {
            double px = x + (sx + 0.5) / 3 - cx + wave_amp * std::sin(y * wave_freq + wave_phase);
            double py = y + (sy + 0.5) / 3 - cy;
            // Turns the sample back and divides by the scale, so u and v count bitmap cells from
            // the glyph's centre.
            double u = (px * cs + py * sn) / scale, v = (-px * sn + py * cs) / scale;
            u -= shear * v;
            // Moves the origin from the centre to the top left corner: the centre itself lands in
            // column 2, row 3, the middle cell.
            if (inked(*g, u + 2.5, v + 3.5)) ++hits;
          }
        }
        // The share of samples hit is the ink's opacity: 9 of 9 covers fully, 3 of 9 tints by a
        // third. Pixels without a hit keep the background and noise.
        if (hits) img.set(x, y, blend(pixel(img, x, y), ink, hits / 9.0));
      }
    }
  }
  return img;
}

}  // namespace lanxi::captcha
