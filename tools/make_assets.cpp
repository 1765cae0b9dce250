// Draws the game's pictures: the arrow sheet (left, right, up, down in one row
// of 100 by 100 cells) and the spark sprite. Usage: make_assets ARROWS.png SPARK.png
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Rgba {
  double r, g, b, a;  // premultiplied, 0..1
};

Rgba Over(const Rgba& top, const Rgba& bottom) {
  const double k = 1 - top.a;
  return {top.r + bottom.r * k, top.g + bottom.g * k, top.b + bottom.b * k, top.a + bottom.a * k};
}

Rgba Paint(double r, double g, double b, double alpha) {
  return {r * alpha, g * alpha, b * alpha, alpha};
}

double Clamp01(double x) {
  return std::clamp(x, 0.0, 1.0);
}

double SmoothStep(double edge0, double edge1, double x) {
  const double t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

double Mix(double a, double b, double t) {
  return a + (b - a) * t;
}

struct Point {
  double u, v;
};

// Signed distance to a closed polygon, negative inside.
double PolygonDistance(const std::vector<Point>& polygon, Point p) {
  double best = 1e30;
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point a = polygon[j], b = polygon[i];
    const double eu = b.u - a.u, ev = b.v - a.v;
    const double wu = p.u - a.u, wv = p.v - a.v;
    const double t = Clamp01((wu * eu + wv * ev) / (eu * eu + ev * ev));
    const double du = wu - eu * t, dv = wv - ev * t;
    best = std::min(best, du * du + dv * dv);
    if ((a.v > p.v) != (b.v > p.v) && p.u < a.u + (p.v - a.v) * eu / ev) inside = !inside;
  }
  return inside ? -std::sqrt(best) : std::sqrt(best);
}

// The arrow pointing along +u, centred on the origin. The polygon is the
// skeleton; the shape is everything within kRound of it, which rounds the
// outer corners and keeps the inner ones crisp.
constexpr double kRound = 3.5;
const std::vector<Point> kArrowSkeleton = {
    {-35.5, -11.5}, {0.5, -11.5}, {-5.5, -32.5}, {35.5, 0.0}, {-5.5, 32.5}, {0.5, 11.5}, {-35.5, 11.5},
};

double ArrowDistance(double u, double v) {
  // |v| keeps the two halves bit-for-bit mirror images.
  return PolygonDistance(kArrowSkeleton, {u, std::fabs(v)}) - kRound;
}

// One pixel of the arrow, d being the signed distance of its centre to the outline.
Rgba ArrowPixel(double d) {
  constexpr double kRim = 4.0;    // width of the blue rim inside the outline
  constexpr double kGlow = 2.6;   // falloff of the halo outside, in pixels
  constexpr double kReach = 7.0;  // the halo ends here, well inside the cell

  const double halo = d > 0 ? 0.55 * std::exp(-d / kGlow) * (1 - SmoothStep(kReach - 3, kReach, d)) : 0.55;
  Rgba colour = Paint(0.15, 0.45, 1.0, halo);

  // The rim darkens toward the outside edge.
  const double rimShade = Clamp01(-d / kRim);
  colour = Over(Paint(Mix(0.05, 0.25, rimShade), Mix(0.25, 0.6, rimShade), 1.0, Clamp01(0.5 - d)), colour);

  // The face is white in the middle and cools toward the rim, like a soft bevel.
  const double depth = SmoothStep(0, 9, -d - kRim);
  colour = Over(Paint(Mix(0.72, 1.0, depth), Mix(0.86, 1.0, depth), 1.0, Clamp01(0.5 - (d + kRim))), colour);
  return colour;
}

constexpr int kCell = 100;
constexpr int kCells = 4;

// Cell order: left, right, up, down. Each maps a pixel to the arrow's own
// axes; all four are exact turns or mirrors of one another.
Point CellAxes(int cell, double x, double y) {
  switch (cell) {
    case 0:
      return {-x, y};
    case 1:
      return {x, y};
    case 2:
      return {-y, x};
    default:
      return {y, x};
  }
}

std::vector<uint8_t> ToStraightRgba(const std::vector<Rgba>& pixels, const Rgba& clearColour) {
  std::vector<uint8_t> out;
  out.reserve(pixels.size() * 4);
  auto byte = [](double x) { return uint8_t(std::lround(Clamp01(x) * 255)); };
  for (const Rgba& p : pixels) {
    const uint8_t alpha = byte(p.a);
    // Transparent pixels keep a colour of the picture so linear filtering
    // does not pull a dark fringe into the edges.
    const Rgba c = alpha == 0 ? clearColour : Rgba{p.r / p.a, p.g / p.a, p.b / p.a, p.a};
    out.insert(out.end(), {byte(c.r), byte(c.g), byte(c.b), alpha});
  }
  return out;
}

std::vector<uint8_t> DrawArrowSheet() {
  const int width = kCell * kCells;
  std::vector<Rgba> pixels(size_t(width) * kCell);
  for (int cell = 0; cell < kCells; ++cell) {
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x) {
        const Point p = CellAxes(cell, x + 0.5 - kCell / 2.0, y + 0.5 - kCell / 2.0);
        pixels[size_t(y) * width + cell * kCell + x] = ArrowPixel(ArrowDistance(p.u, p.v));
      }
    }
  }
  return ToStraightRgba(pixels, {0.15, 0.45, 1.0, 0});
}

constexpr int kSpark = 16;

// White, so the tint alone gives the spark its colour; a hot core with a soft
// glow around it that fades out before the sprite's edge.
std::vector<uint8_t> DrawSpark() {
  std::vector<Rgba> pixels(kSpark * kSpark);
  const double radius = kSpark / 2.0;
  for (int y = 0; y < kSpark; ++y) {
    for (int x = 0; x < kSpark; ++x) {
      const double r = std::hypot(x + 0.5 - radius, y + 0.5 - radius) / radius;
      const double fade = 1 - SmoothStep(0.6, 1.0, r);
      const double alpha = Clamp01((std::exp(-r * r / 0.06) + 0.5 * std::exp(-r * r / 0.35)) * fade);
      pixels[y * kSpark + x] = Paint(1, 1, 1, alpha);
    }
  }
  return ToStraightRgba(pixels, {1, 1, 1, 0});
}

bool WritePng(const char* path, int width, int height, const std::vector<uint8_t>& rgba) {
  FILE* file = std::fopen(path, "wb");
  if (!file) {
    std::perror(path);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::fprintf(stderr, "%s: cannot write PNG\n", path);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rgba.data() + size_t(y) * width * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ARROWS.png SPARK.png\n", argv[0]);
    return 2;
  }
  if (!WritePng(argv[1], kCell * kCells, kCell, DrawArrowSheet())) return 1;
  if (!WritePng(argv[2], kSpark, kSpark, DrawSpark())) return 1;
  return 0;
}
