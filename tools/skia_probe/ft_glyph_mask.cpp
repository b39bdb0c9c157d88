// Prints FreeType's greyscale coverage masks of some characters, each with its pen origin moved
// by a fraction of a pixel, so that measure.py can compare them with the masks a browser draws.
//
// Usage: ft_glyph_mask FONT PIXELS HINTING DX DY TEXT [RASTER]
//   HINTING  none (FT_LOAD_NO_HINTING), light (FT_LOAD_TARGET_LIGHT), normal (FT_LOAD_TARGET_NORMAL),
//            light-auto and normal-auto (the same with FT_LOAD_FORCE_AUTOHINT: FreeType's own
//            auto-hinter instead of a TrueType face's instructions)
//   DX, DY   the origin's offset in 1/64 pixel, 0..63, rightwards and downwards
//   TEXT     printable ASCII characters, each drawn alone
//   RASTER   exact (FreeType's area coverage, the default) or rows4: each pixel the mean of four
//            scanlines sampled at 1/8, 3/8, 5/8 and 7/8 of its height, each exact along x (a
//            rasteriser that supersamples four rows a pixel), or snap4: the outline flattened into
//            lines as Skia flattens curves (2^n segments a curve, n from the control point's
//            distance to the chord), each line's ends moved to the nearest quarter pixel
//            vertically, then FreeType's exact area coverage (Skia's analytic rasteriser)
// The outline is loaded hinted at the whole-pixel origin and then translated by the offset before
// it is rendered (FT_RENDER_MODE_NORMAL), which is how a renderer that positions glyphs at
// fractions of a pixel asks FreeType for them. For each character it prints
//   glyph CODE advance=A linear=L lsb_delta=D rsb_delta=E left=X top=Y width=W rows=H
// (A in 1/64 pixel, L in 1/65536 pixel, X and Y the bitmap's offset from the origin with Y
// upwards), then H lines of W coverages 0..255 separated by spaces; then, for each adjacent pair,
//   kern C1 C2 unfitted=K
// with FreeType's 'kern' table value in 1/64 pixel (0 where the face has none).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <stdexcept>
#include <string>

#include "common/freetype/freetype_handles.h"

namespace {

int parseInt(const std::string& text, int low, int high, const char* what) {
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || value < low || value > high)
    throw std::runtime_error(std::string(what) + " is " + std::to_string(low) + " to " + std::to_string(high) +
                             ", not " + text);
  return value;
}

FT_Int32 parseHinting(const std::string& text) {
  if (text == "none") return FT_LOAD_NO_HINTING;
  if (text == "light") return FT_LOAD_TARGET_LIGHT;
  if (text == "normal") return FT_LOAD_TARGET_NORMAL;
  if (text == "light-auto") return FT_LOAD_TARGET_LIGHT | FT_LOAD_FORCE_AUTOHINT;
  if (text == "normal-auto") return FT_LOAD_TARGET_NORMAL | FT_LOAD_FORCE_AUTOHINT;
  throw std::runtime_error("hinting is none, light, normal, light-auto or normal-auto, not " + text);
}

// A glyph's coverage rows, top row first, and where its top-left pixel sits from the origin.
struct Mask {
  int left = 0, top = 0;  // top upwards, as FreeType's bitmap_top
  int width = 0;
  std::vector<std::vector<int>> rows;
};

Mask maskOf(const FT_Bitmap& bitmap, int left, int top) {
  Mask mask{left, top, static_cast<int>(bitmap.width), {}};
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    mask.rows.emplace_back(line, line + bitmap.width);
  }
  return mask;
}

// The outline stretched 256 times upwards renders rows 1/256 pixel high: the row at each sample
// height stands for the exact coverage of that scanline.
constexpr int kStretch = 256;
constexpr int kSamplesPerRow = 4;

Mask rowsSampledMask(FT_GlyphSlot slot) {
  FT_Matrix stretch{0x10000, 0, 0, kStretch * 0x10000};
  FT_Outline_Transform(&slot->outline, &stretch);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) throw std::runtime_error("the face cannot render a glyph");
  const Mask fine = maskOf(slot->bitmap, slot->bitmap_left, slot->bitmap_top);
  // Fine row r spans [r - top, r - top + 1) / kStretch pixels downwards from the baseline.
  const int firstRow = -((fine.top + kStretch - 1) / kStretch) - (fine.top < 0 ? 1 : 0);
  const int lastRow = (static_cast<int>(fine.rows.size()) - fine.top) / kStretch + 1;
  Mask mask{fine.left, -firstRow, fine.width, {}};
  for (int row = firstRow; row <= lastRow; ++row) {
    std::vector<int> sum(fine.width, 0);
    for (int sample = 0; sample < kSamplesPerRow; ++sample) {
      // The fine row just above the sample: an edge through the sample counts as Skia rounds it,
      // a top edge there leaving the sample out, a bottom edge keeping it.
      const int r = row * kStretch + (2 * sample + 1) * kStretch / (2 * kSamplesPerRow) + fine.top - 1;
      if (r < 0 || r >= static_cast<int>(fine.rows.size())) continue;
      for (int x = 0; x < fine.width; ++x) sum[x] += fine.rows[r][x];
    }
    for (int& v : sum) v = (v + kSamplesPerRow / 2) / kSamplesPerRow;
    mask.rows.push_back(std::move(sum));
  }
  return mask;
}

enum class Raster { Exact, Rows4, Snap4 };

// Vertices in 26.6 pixels, y upwards, one polygon a contour.
using Polygon = std::vector<FT_Vector>;

struct Flattening {
  std::vector<Polygon> contours;
  FT_Vector pen{};
};

// Quarter pixels in y, rounded as Skia rounds in its downward coordinates (halves downwards).
FT_Pos snapY(FT_Pos up) {
  const FT_Pos down = -up;
  return -(((down + 8) >> 4) << 4);
}

// Skia's subdivision count of a curve whose control point deviates (dx, dy) 26.6 pixels from the
// chord's middle: 2^shift segments, shift 1..6.
int curveShift(FT_Pos dx, FT_Pos dy) {
  dx = std::labs(dx);
  dy = std::labs(dy);
  FT_Pos dist = dx > dy ? dx + (dy >> 1) : dy + (dx >> 1);
  dist *= 4;  // Skia measures in its four-times supersampled space
  dist = (dist + (1 << 4)) >> 5;
  int bits = 0;
  while ((dist >> bits) != 0) ++bits;
  return std::clamp(bits >> 1, 1, 6);
}

void addPoint(Flattening& f, FT_Pos x, FT_Pos y) { f.contours.back().push_back({x, snapY(y)}); }

void addQuad(Flattening& f, const FT_Vector& p0, const FT_Vector& p1, const FT_Vector& p2) {
  const int shift = curveShift((2 * p1.x - p0.x - p2.x) >> 2, (2 * p1.y - p0.y - p2.y) >> 2);
  const int steps = 1 << shift;
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps, u = 1 - t;
    addPoint(f, std::lround(u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x),
             std::lround(u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y));
  }
}

int moveTo(const FT_Vector* to, void* user) {
  auto& f = *static_cast<Flattening*>(user);
  f.contours.emplace_back();
  addPoint(f, to->x, to->y);
  f.pen = *to;
  return 0;
}

int lineTo(const FT_Vector* to, void* user) {
  auto& f = *static_cast<Flattening*>(user);
  addPoint(f, to->x, to->y);
  f.pen = *to;
  return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto& f = *static_cast<Flattening*>(user);
  addQuad(f, f.pen, *control, *to);
  f.pen = *to;
  return 0;
}

// Cubics (CFF faces) as two quadratics through the midpoint: close enough for a probe of
// TrueType faces, which have none.
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto& f = *static_cast<Flattening*>(user);
  const FT_Vector mid{(c1->x + c2->x) / 2, (c1->y + c2->y) / 2};
  addQuad(f, f.pen, *c1, mid);
  addQuad(f, mid, *c2, *to);
  f.pen = *to;
  return 0;
}

class OwnedOutline {
 public:
  OwnedOutline(FT_Library library, int points, int contours) : library_(library) {
    if (FT_Outline_New(library, points, contours, &outline_) != 0) throw std::runtime_error("no room for an outline");
  }
  ~OwnedOutline() { FT_Outline_Done(library_, &outline_); }
  OwnedOutline(const OwnedOutline&) = delete;
  OwnedOutline& operator=(const OwnedOutline&) = delete;
  FT_Outline* get() { return &outline_; }

 private:
  FT_Library library_;
  FT_Outline outline_{};
};

Mask snappedMask(FT_GlyphSlot slot) {
  FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
  Flattening flat;
  if (FT_Outline_Decompose(&slot->outline, &funcs, &flat) != 0) throw std::runtime_error("cannot walk an outline");
  int points = 0;
  for (const auto& c : flat.contours) points += static_cast<int>(c.size());
  OwnedOutline lines(slot->library, points, static_cast<int>(flat.contours.size()));
  FT_Outline* o = lines.get();
  int n = 0;
  for (size_t c = 0; c < flat.contours.size(); ++c) {
    for (const auto& v : flat.contours[c]) {
      o->points[n] = v;
      o->tags[n] = FT_CURVE_TAG_ON;
      ++n;
    }
    o->contours[c] = static_cast<short>(n - 1);
  }
  o->flags = slot->outline.flags;
  FT_BBox box;
  FT_Outline_Get_CBox(o, &box);
  const FT_Pos left = box.xMin >> 6, bottom = box.yMin >> 6;
  const FT_Pos right = (box.xMax + 63) >> 6, top = (box.yMax + 63) >> 6;
  const int width = static_cast<int>(std::max<FT_Pos>(right - left, 0));
  const int rows = static_cast<int>(std::max<FT_Pos>(top - bottom, 0));
  std::vector<unsigned char> buffer(static_cast<size_t>(width) * rows);
  Mask mask{static_cast<int>(left), static_cast<int>(top), width, {}};
  if (width == 0 || rows == 0) return mask;
  FT_Outline_Translate(o, -left * 64, -bottom * 64);
  FT_Bitmap bitmap{};
  bitmap.width = static_cast<unsigned>(width);
  bitmap.rows = static_cast<unsigned>(rows);
  bitmap.pitch = width;
  bitmap.buffer = buffer.data();
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  if (FT_Outline_Get_Bitmap(slot->library, o, &bitmap) != 0) throw std::runtime_error("cannot render an outline");
  return maskOf(bitmap, mask.left, mask.top);
}

void printGlyph(FT_Face face, unsigned char code, FT_Int32 hinting, int dx, int dy, Raster raster) {
  if (FT_Load_Char(face, code, FT_LOAD_NO_BITMAP | hinting) != 0)
    throw std::runtime_error(std::string("the face cannot load '") + static_cast<char>(code) + "'");
  const FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) throw std::runtime_error("the face's glyphs are not outlines");
  FT_Outline_Translate(&slot->outline, dx, -dy);
  Mask mask;
  if (raster == Raster::Rows4) {
    mask = rowsSampledMask(slot);
  } else if (raster == Raster::Snap4) {
    mask = snappedMask(slot);
  } else {
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
      throw std::runtime_error(std::string("the face cannot render '") + static_cast<char>(code) + "'");
    mask = maskOf(slot->bitmap, slot->bitmap_left, slot->bitmap_top);
  }
  std::printf("glyph %d advance=%ld linear=%ld lsb_delta=%ld rsb_delta=%ld left=%d top=%d width=%d rows=%zu\n", code,
              static_cast<long>(slot->advance.x), static_cast<long>(slot->linearHoriAdvance),
              static_cast<long>(slot->lsb_delta), static_cast<long>(slot->rsb_delta), mask.left, mask.top, mask.width,
              mask.rows.size());
  for (const auto& row : mask.rows) {
    for (size_t column = 0; column < row.size(); ++column) std::printf(column == 0 ? "%d" : " %d", row[column]);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7 && argc != 8) {
    std::fprintf(stderr, "usage: %s FONT PIXELS none|light|normal|light-auto|normal-auto DX DY TEXT [exact|rows4|snap4]\n",
                 argv[0]);
    return 2;
  }
  try {
    const int pixels = parseInt(argv[2], 4, 200, "the pixel size");
    const FT_Int32 hinting = parseHinting(argv[3]);
    const int dx = parseInt(argv[4], 0, 63, "DX"), dy = parseInt(argv[5], 0, 63, "DY");
    const std::string text = argv[6];
    const std::string rasterName = argc == 8 ? argv[7] : "exact";
    Raster raster = Raster::Exact;
    if (rasterName == "rows4") raster = Raster::Rows4;
    else if (rasterName == "snap4") raster = Raster::Snap4;
    else if (rasterName != "exact") throw std::runtime_error("RASTER is exact, rows4 or snap4, not " + rasterName);
    for (unsigned char c : text)
      if (c < 0x21 || c > 0x7e) throw std::runtime_error("TEXT holds a character that is not printable ASCII");
    FreeTypeLibrary library;
    FreeTypeFace face(library.get(), argv[1]);
    if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(pixels)) != 0)
      throw std::runtime_error("the face has no size of " + std::string(argv[2]) + " pixels");
    for (unsigned char c : text) printGlyph(face.get(), c, hinting, dx, dy, raster);
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      FT_Vector kerning{};
      FT_Get_Kerning(face.get(), FT_Get_Char_Index(face.get(), static_cast<unsigned char>(text[i])),
                     FT_Get_Char_Index(face.get(), static_cast<unsigned char>(text[i + 1])), FT_KERNING_UNFITTED,
                     &kerning);
      std::printf("kern %d %d unfitted=%ld\n", static_cast<unsigned char>(text[i]),
                  static_cast<unsigned char>(text[i + 1]), static_cast<long>(kerning.x));
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ft_glyph_mask: %s\n", error.what());
    return 1;
  }
  return 0;
}
