// Draws the lines of a text file in one face and pixel size straight through FreeType, without
// Pillow's fixed hinting and without the tool's font system: the smoothed pictures of
// tests/smoothing_drawn (generate.py) that show FreeType's other hinting modes and its
// subpixel rendering.
//
// Usage: ft_text_sample FONT PIXELS TEXT OUT.png HINTING RENDER FG BG
//   HINTING  none (FT_LOAD_NO_HINTING), light (FT_LOAD_TARGET_LIGHT), normal (FT_LOAD_TARGET_NORMAL)
//   RENDER   grey (FT_RENDER_MODE_NORMAL), rgb or bgr (FT_RENDER_MODE_LCD with the default LCD
//            filter; bgr takes each triplet of subpixels in reverse)
//   FG, BG   colours as R,G,B
// TEXT holds one line per text line, printable ASCII. Each channel blends linearly:
// colour = background + (text - background) * coverage / 255. Glyphs stand at whole pixels:
// the pen moves by the hinted advance rounded down (slot->advance.x >> 6), or without hinting
// by the rounded linear advance. Lines stand at the face's own spacing (ascender - descender);
// the picture is cut to the ink with a margin of 4 pixels of background. OUT is written
// whole or not at all.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_LCD_FILTER_H
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/freetype/freetype_handles.h"

namespace {

constexpr int kMargin = 4;
// A few lines of prose need a fraction of this; a text that needs more is not a sample.
constexpr long long kMaxCanvasPixels = 16LL << 20;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

enum class Render { Grey, LcdRgb, LcdBgr };

// An RGB picture; pixels are r, g, b bytes row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

// The file is opened beside OUT and renamed over it only once libpng has written all of it.
class PngFile {
 public:
  explicit PngFile(std::string path) : path_(std::move(path)), partial_(path_ + ".partial") {
    file_ = std::fopen(partial_.c_str(), "wb");
    if (file_ == nullptr) throw std::runtime_error("cannot write " + partial_);
  }
  ~PngFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!done_) std::remove(partial_.c_str());
  }
  PngFile(const PngFile&) = delete;
  PngFile& operator=(const PngFile&) = delete;

  void write(const Picture& picture) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
      png_destroy_write_struct(&png, nullptr);
      throw std::runtime_error("libpng does not start");
    }
    // libpng reports its errors by longjmp: nothing with a destructor lives in this frame.
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      throw std::runtime_error("libpng failed to write " + partial_);
    }
    png_init_io(png, file_);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y)
      png_write_row(png, const_cast<png_bytep>(&picture.pixels[static_cast<size_t>(y) * picture.width * 3]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed || std::rename(partial_.c_str(), path_.c_str()) != 0)
      throw std::runtime_error("cannot write " + path_);
    done_ = true;
  }

 private:
  std::string path_, partial_;
  std::FILE* file_ = nullptr;
  bool done_ = false;
};

Rgb parseColour(const std::string& text) {
  Rgb c;
  char comma1 = 0, comma2 = 0;
  std::istringstream in(text);
  if (!(in >> c.r >> comma1 >> c.g >> comma2 >> c.b) || comma1 != ',' || comma2 != ',' || !in.eof() ||
      std::min({c.r, c.g, c.b}) < 0 || std::max({c.r, c.g, c.b}) > 255)
    throw std::runtime_error("not a colour R,G,B: " + text);
  return c;
}

FT_Int32 parseHinting(const std::string& text) {
  if (text == "none") return FT_LOAD_NO_HINTING;
  if (text == "light") return FT_LOAD_TARGET_LIGHT;
  if (text == "normal") return FT_LOAD_TARGET_NORMAL;
  throw std::runtime_error("hinting is none, light or normal, not " + text);
}

Render parseRender(const std::string& text) {
  if (text == "grey") return Render::Grey;
  if (text == "rgb") return Render::LcdRgb;
  if (text == "bgr") return Render::LcdBgr;
  throw std::runtime_error("render mode is grey, rgb or bgr, not " + text);
}

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (unsigned char c : line)
      if (c < 0x20 || c > 0x7e) throw std::runtime_error(path + " holds a character that is not printable ASCII");
    lines.push_back(line);
  }
  if (lines.empty()) throw std::runtime_error(path + " holds no line");
  return lines;
}

// Coverage per subpixel of the glyph's bitmap at (column, row): the three channels alike for
// greyscale, the filtered triplet (in the panel's order) for LCD.
std::array<int, 3> coverage(const FT_Bitmap& bitmap, Render render, int column, int row) {
  const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
  if (render == Render::Grey) return {line[column], line[column], line[column]};
  const unsigned char* triplet = line + column * 3;
  if (render == Render::LcdRgb) return {triplet[0], triplet[1], triplet[2]};
  return {triplet[2], triplet[1], triplet[0]};
}

class Canvas {
 public:
  Canvas(int width, int height, Rgb background)
      : width_(width), height_(height), background_(background), pixels_(static_cast<size_t>(width) * height * 3) {
    for (size_t i = 0; i < pixels_.size(); i += 3) {
      pixels_[i] = static_cast<std::uint8_t>(background.r);
      pixels_[i + 1] = static_cast<std::uint8_t>(background.g);
      pixels_[i + 2] = static_cast<std::uint8_t>(background.b);
    }
  }

  // Blends the rendered glyph with its top-left at (left, top) over what the canvas holds.
  void blend(const FT_Bitmap& bitmap, Render render, int left, int top, Rgb text) {
    const int columns = render == Render::Grey ? static_cast<int>(bitmap.width) : static_cast<int>(bitmap.width) / 3;
    const int target[3] = {text.r, text.g, text.b};
    for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
      const int y = top + row;
      if (y < 0 || y >= height_) continue;
      for (int column = 0; column < columns; ++column) {
        const int x = left + column;
        if (x < 0 || x >= width_) continue;
        const auto cover = coverage(bitmap, render, column, row);
        std::uint8_t* pixel = &pixels_[(static_cast<size_t>(y) * width_ + x) * 3];
        for (int c = 0; c < 3; ++c) pixel[c] = static_cast<std::uint8_t>(pixel[c] + (target[c] - pixel[c]) * cover[c] / 255);
      }
    }
  }

  // The canvas cut to the pixels that differ from the background, with kMargin around them.
  Picture cutToInk() const {
    int x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 3];
        if (p[0] != background_.r || p[1] != background_.g || p[2] != background_.b) {
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
      }
    if (x1 < 0) throw std::runtime_error("the text left no ink");
    x0 = std::max(0, x0 - kMargin);
    y0 = std::max(0, y0 - kMargin);
    x1 = std::min(width_ - 1, x1 + kMargin);
    y1 = std::min(height_ - 1, y1 + kMargin);
    Picture out{x1 - x0 + 1, y1 - y0 + 1, {}};
    for (int y = y0; y <= y1; ++y) {
      const auto* row = &pixels_[(static_cast<size_t>(y) * width_ + x0) * 3];
      out.pixels.insert(out.pixels.end(), row, row + static_cast<size_t>(out.width) * 3);
    }
    return out;
  }

 private:
  int width_, height_;
  Rgb background_;
  std::vector<std::uint8_t> pixels_;
};

Picture drawText(FT_Face face, int pixels, const std::vector<std::string>& lines, FT_Int32 hinting, Render render,
                 Rgb text, Rgb background) {
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0)
    throw std::runtime_error("the face has no size of " + std::to_string(pixels) + " pixels");
  const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  const int descender = static_cast<int>(face->size->metrics.descender >> 6);  // negative
  const int lineHeight = ascender - descender;
  size_t longest = 0;
  for (const auto& line : lines) longest = std::max(longest, line.size());
  // Room for the widest glyph of every character and the margins; the ink cut follows.
  const long long width = static_cast<long long>(longest + 2) * pixels * 2;
  const long long height = static_cast<long long>(lines.size() + 1) * lineHeight + 4 * kMargin;
  if (width * height > kMaxCanvasPixels) throw std::runtime_error("the text is too long for one picture");
  Canvas canvas(static_cast<int>(width), static_cast<int>(height), background);
  const FT_Render_Mode mode = render == Render::Grey ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_LCD;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int baseline = 2 * kMargin + ascender + static_cast<int>(i) * lineHeight;
    int pen = 2 * kMargin;
    for (unsigned char c : lines[i]) {
      if (FT_Load_Char(face, c, FT_LOAD_DEFAULT | hinting) != 0 || FT_Render_Glyph(face->glyph, mode) != 0)
        throw std::runtime_error(std::string("the face cannot draw '") + static_cast<char>(c) + "'");
      const FT_GlyphSlot slot = face->glyph;
      canvas.blend(slot->bitmap, render, pen + slot->bitmap_left, baseline - slot->bitmap_top, text);
      pen += hinting == FT_LOAD_NO_HINTING ? static_cast<int>(std::lround(slot->linearHoriAdvance / 65536.0))
                                           : static_cast<int>(slot->advance.x >> 6);
    }
  }
  return canvas.cutToInk();
}

int parsePixels(const std::string& text) {
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || value < 4 || value > 200) throw std::runtime_error("pixel size 4 to 200, not " + text);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(stderr, "usage: %s FONT PIXELS TEXT OUT.png none|light|normal grey|rgb|bgr R,G,B R,G,B\n", argv[0]);
    return 2;
  }
  try {
    const int pixels = parsePixels(argv[2]);
    const auto lines = readLines(argv[3]);
    const FT_Int32 hinting = parseHinting(argv[5]);
    const Render render = parseRender(argv[6]);
    const Rgb text = parseColour(argv[7]), background = parseColour(argv[8]);
    FreeTypeLibrary library;
    if (render != Render::Grey && FT_Library_SetLcdFilter(library.get(), FT_LCD_FILTER_DEFAULT) != 0)
      throw std::runtime_error("this FreeType has no LCD filter");
    FreeTypeFace face(library.get(), argv[1]);
    const Picture picture = drawText(face.get(), pixels, lines, hinting, render, text, background);
    PngFile(argv[4]).write(picture);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ft_text_sample: %s\n", error.what());
    return 1;
  }
  return 0;
}
