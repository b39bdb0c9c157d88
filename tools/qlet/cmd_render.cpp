// qlet render: draws text lines with one font and size into a BMP, through the same font
// system that builds the pattern database, so that tests and demos get the very glyphs
// the database holds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "capture/patterns/bitmap.h"
#include "capture/patterns/font_system.h"
#include "capture/patterns/qsize.h"
#include "capture/patterns/smooth_drawing.h"
#include "common/files/replace_file.h"
#include "tools/qlet/commands.h"
#include "tools/qlet/dpi_option.h"

namespace {

// Returns 2, so that a caller can name the reason and leave with the bad-usage exit code in one
// statement.
int usage(const char* why) {
  std::fprintf(stderr,
               "qlet render: %s\n"
               "usage: qlet render --font FACE --size CODE [--bold] [--italic] [--underline]\n"
               "                   [--smooth[=grey|rgb|bgr]] [--hinting desktop|none|slight|full]\n"
               "                   [--color RRGGBB] [--background RRGGBB] [--dpi N] TEXT... -o OUT.bmp\n",
               why);
  return 2;
}

// A size code as a number (1..255) or as its text form ("7.5", "10.5", "12", "8x12").
int parseSize(const std::string& text) {
  // A size code is a whole number, so the two half-point sizes have codes of their own: "7.5" and
  // "1" both give 1.
  if (text == "7.5") return 1;
  if (text == "10.5") return 2;
  // Has to come before strtol, which would stop at the x of "8x12" and refuse the text.
  if (text.find('x') != std::string::npos) return cellCodeFromText(text);
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // 0 means failure, which works because no code is 0. Empty text also ends here: nothing is read,
  // v stays 0 and fails v >= 1.
  return end && *end == 0 && v >= 1 && v <= 255 ? int(v) : 0;
}

// Writes `colour` only on success, so the caller's default survives a refused text. Red lies in
// bits 16 to 23: "FF8000" gives 0xFF8000.
bool parseColour(const char* text, std::uint32_t& colour) {
  if (std::strlen(text) != 6) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 16);
  if (!end || *end) return false;
  colour = std::uint32_t(v);
  return true;
}

// BMP fields are little-endian: 0x1234 is stored as 34 12. The upper half of `v` is dropped, which
// lets put32 pass its whole value for the low half.
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  out[at] = std::uint8_t(v);
  out[at + 1] = std::uint8_t(v >> 8);
}
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  put16(out, at, v);
  put16(out, at + 2, v >> 16);
}

// A 24-bit bottom-up BMP of the picture, ink in `ink`, the rest in `paper`.
std::vector<std::uint8_t> bmpImage(const InkMask& mask, std::uint32_t ink, std::uint32_t paper) {
  // Each BMP row fills a multiple of four bytes: at width 5 the 15 bytes of pixels become a stride
  // of 16.
  const std::size_t stride = (std::size_t(mask.width) * 3 + 3) & ~std::size_t(3);
  const std::size_t pixels = stride * std::size_t(mask.height);
  // The 54 bytes are the file header (14) and the info header (40). The zero fill matters: it
  // supplies the fields not set below, such as compression 0 for plain pixels, and the padding at
  // the row ends.
  std::vector<std::uint8_t> out(54 + pixels, 0);
  out[0] = 'B';
  out[1] = 'M';
  put32(out, 2, std::uint32_t(out.size()));
  put32(out, 10, 54);
  put32(out, 14, 40);
  put32(out, 18, std::uint32_t(mask.width));
  // A positive height tells readers that the rows run bottom-up, which the row address in the loop
  // below relies on.
  put32(out, 22, std::uint32_t(mask.height));
  put16(out, 26, 1);
  put16(out, 28, 24);
  put32(out, 34, std::uint32_t(pixels));
  put32(out, 38, 1);
  put32(out, 42, 1);
  for (int y = 0; y < mask.height; ++y) {
    // The top row goes last in the file: with height 20, y = 0 lands in stored row 19.
    std::uint8_t* row = out.data() + 54 + stride * std::size_t(mask.height - 1 - y);
    for (int x = 0; x < mask.width; ++x) {
      const std::uint32_t c = mask.at(x, y) ? ink : paper;
      // BMP pixels are stored blue, green, red, and blue is the low byte of an RRGGBB number.
      row[3 * x] = std::uint8_t(c);
      row[3 * x + 1] = std::uint8_t(c >> 8);
      row[3 * x + 2] = std::uint8_t(c >> 16);
    }
  }
  return out;
}

}  // namespace

// Reads all arguments before checking that the required ones are there, so options and text may
// come in any order. The output file is replaced only once the whole picture stands in memory; a
// failure before that leaves it untouched.
int runRender(CommandArgs args) {
  std::string face, output;
  // 0 means not given for both; a missing size is refused below, a missing DPI is passed on as 0.
  int size = 0, dpi = 0;
  bool bold = false, italic = false, underline = false, smooth = false;
  Smoothing smoothing;
  std::uint32_t ink = 0x000000, paper = 0xFFFFFF;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string arg = args[i];
    // A "--" option that stands last without its value fails its own branch and falls through to
    // the "unknown or incomplete" message.
    const bool hasValue = i + 1 < args.size();
    if (arg == "--font" && hasValue) {
      face = args[++i];
    } else if (arg == "--size" && hasValue) {
      size = parseSize(args[++i]);
      if (!size) return usage("the size must be a size code: 1 to 255, 7.5, 10.5 or a cell such as 8x12");
    } else if (arg == "--bold") {
      bold = true;
    } else if (arg == "--italic") {
      italic = true;
    } else if (arg == "--underline") {
      underline = true;
    } else if (arg == "--smooth" || arg == "--smooth=grey") {
      // Grey keeps the model that Smoothing starts with. This branch must stay ahead of the next
      // one, which would look "grey" up as a subpixel order.
      smooth = true;
    } else if (arg.starts_with("--smooth=")) {
      // 9 is the length of "--smooth=", so "--smooth=rgb" leaves "rgb".
      const std::optional<PixelModel> order = subpixelOrderNamed(arg.substr(9));
      if (!order) return usage("the kind of smoothing is grey, rgb or bgr");
      smooth = true;
      smoothing.model = *order;
    } else if (arg == "--hinting" && hasValue) {
      const std::optional<Hinting> hinting = hintingNamed(args[++i]);
      if (!hinting) return usage("the hinting is desktop, none, slight or full");
      // Reaches only drawSmoothText, so it has no effect without --smooth.
      smoothing.hinting = *hinting;
    } else if (arg == "--color" && hasValue) {
      if (!parseColour(args[++i], ink)) return usage("a colour is six hexadecimal digits RRGGBB");
    } else if (arg == "--background" && hasValue) {
      if (!parseColour(args[++i], paper)) return usage("a colour is six hexadecimal digits RRGGBB");
    } else if (arg == "--dpi" && hasValue) {
      dpi = dpiFromText(args[++i]);
      if (!dpi) return usage(kDpiOptionRange);
    } else if (arg == "-o" && hasValue) {
      output = args[++i];
    } else if (arg.starts_with("--") && arg != "--") {
      return usage(("unknown or incomplete option " + arg).c_str());
    } else {
      // Each remaining argument is one line of the picture, a bare "--" included.
      lines.push_back(arg);
    }
  }
  if (face.empty()) return usage("no --font given");
  // A Windows LOGFONT has room for 32 characters of face name, the closing zero included.
  if (face.size() > 31) return usage("a face name has at most 31 characters");
  if (!size) return usage("no --size given");
  if (output.empty()) return usage("no -o OUT.bmp given");
  if (lines.empty()) return usage("no text given");

  try {
    auto fonts = openFontSystem();
    // Must precede logFontSizeOf, which turns the size code into a height and width for the DPI
    // set here.
    fonts->setLogPixelsY(dpi);
    LogFont lf;
    lf.setFace(face);
    lf.weight = bold ? 700 : 400;
    lf.italic = italic;
    lf.underline = underline;
    logFontSizeOf(QSize(size), fonts->logPixelsY(), lf.height, lf.width);
    // The font system may settle on another face. That is only a warning: drawing goes on and the
    // exit code can still be 0.
    const std::string chosen = fonts->selectFont(lf);
    if (chosen != face)
      std::fprintf(stderr, "qlet render: the font '%s' is not installed; drawn with '%s'\n", face.c_str(),
                   chosen.c_str());
    int width = 1, height = 0;
    std::vector<int> heights;
    for (const std::string& line : lines) {
      const TextExtent e = fonts->textExtent(line);
      // The text starts at x = 2, so 4 extra pixels leave 2 on either side: an extent of 50 gives
      // a width of 54.
      width = std::max(width, e.cx + 4);
      // A line counts for at least one pixel row, so the picture is never of height 0. The heights
      // are kept because the drawing loops must step down by the same amounts.
      heights.push_back(std::max(1, e.cy));
      height += heights.back();
    }
    // Multiplied in 64 bits, since the product of two ints could overflow. The limit is 67,108,864
    // pixels: 8192 x 8192 still passes.
    if (std::int64_t(width) * height > 64 * 1024 * 1024) {
      std::fprintf(stderr, "qlet render: the picture would be too large (%d x %d)\n", width, height);
      return 1;
    }
    std::vector<std::uint8_t> image;
    if (smooth) {
      // Antialiased, as FreeType-based toolkits draw: glyph coverage blended into the paper, one
      // coverage a pixel or, in subpixel drawing, one a colour channel.
      QBitmap picture;
      // Three bytes a pixel. The paper has to be filled in before any text, because partly covered
      // pixels mix the ink with what is already there.
      picture.create(3, width, height);
      for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) picture.setColour(px, py, paper);
      int y = 0;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        drawSmoothText(*fonts, lines[i], 2, y, ink, picture, smoothing);
        y += heights[i];
      }
      image.assign(picture.fileImage().begin(), picture.fileImage().end());
    } else {
      // Without smoothing a pixel is either ink or not; the two colours come in only when bmpImage
      // writes the file image.
      InkMask mask(width, height);
      int y = 0;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        fonts->drawText(lines[i], 2, y, mask);
        y += heights[i];
      }
      image = bmpImage(mask, ink, paper);
    }
    if (!qlet::files::replaceFileContent(qlet::files::pathFromNative(output), image)) {
      std::fprintf(stderr, "qlet render: Can't create file %s\n", output.c_str());
      return 1;
    }
  } catch (const FontSystemError& e) {
    std::fprintf(stderr, "qlet render: %s\n", e.text.c_str());
    return 1;
  }
  return 0;
}
