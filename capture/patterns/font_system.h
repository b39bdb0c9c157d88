#pragma once

// The font system: the one place where the engine meets the platform's fonts.
//
// The engine enumerates families and styles, selects a font by a LOGFONT, measures text
// and draws text into a monochrome picture. The Win32 implementation is GDI
// (EnumFontFamiliesExA, CreateFontIndirectA, GetTextExtentPoint32A, TextOutA into a
// monochrome memory bitmap); the portable one is FreeType with fontconfig, hinted
// monochrome rendering at 96 dpi (or the DPI chosen by setLogPixelsY). Both draw the same glyph images for the same face and
// size: a text line drawn by drawText holds exactly the glyphs that drawing its characters
// one by one gives, each advanced by its measured advance width.
//
// Single-threaded: one font system belongs to the thread that drives the engine.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "capture/patterns/pixel_model.h"

// The Win32 LOGFONTA record, byte for byte (60 bytes): it is stored inside every font
// record of the pattern database, at an odd offset, so it is packed.
#pragma pack(push, 1)
struct LogFont {
  std::int32_t height = 0;  // < 0: character (em) height in pixels; > 0: cell height
  std::int32_t width = 0;   // average character width, 0 for the face's own
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::int32_t weight = 0;  // 400 regular, 700 bold
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  char faceName[32] = {};  // zero-terminated, zero-padded

  std::string face() const;
  void setFace(std::string_view name);  // truncates to 31 characters
};
#pragma pack(pop)
static_assert(sizeof(LogFont) == 60);

// Font type flags of the enumeration.
inline constexpr std::uint32_t kRasterFontType = 1;
inline constexpr std::uint32_t kTrueTypeFontType = 4;
inline constexpr std::uint8_t kDefaultCharSet = 1;

// One family or style as the enumeration reports it.
struct FontStyle {
  LogFont logFont;
  std::uint32_t type = 0;            // kRasterFontType, kTrueTypeFontType or other bits
  std::int32_t charHeight = 0;       // tmHeight: ascent + descent in pixels
  std::int32_t internalLeading = 0;  // tmInternalLeading
};

struct TextExtent {
  int cx = 0;  // advance of the text in pixels
  int cy = 0;  // cell height (ascent + descent)
};

// A monochrome picture, row 0 on top; a byte per pixel, 1 where ink was drawn.
struct InkMask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> ink;

  InkMask() = default;
  InkMask(int w, int h) : width(w), height(h), ink(std::size_t(w) * std::size_t(h), 0) {}
  std::uint8_t at(int x, int y) const { return ink[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
  bool operator==(const InkMask&) const = default;
};

// A glyph as the font system draws it smoothed: how dark each pixel (each colour channel, in
// subpixel drawing) of the character comes out drawn black on white, 0 (untouched) to `levels`
// (black), in the box of its touched pixels; `channels` bytes a pixel, red first (see
// pixel_model.h). The box is placed relative to the text position (the top-left of the
// character cell): the same character drawn at another whole-pixel position gives the same
// pixels shifted. Where the platform draws a face plainly even when smoothing is asked for,
// the coverage is plain too (only 0 and `levels`, equal in every channel).
struct CoverageGlyph {
  int left = 0;  // box position relative to the cell's top-left
  int top = 0;
  int width = 0;
  int height = 0;
  int advance = 0;                     // the same advance as textExtent's
  int levels = 0;                      // full coverage; 0 when the font system draws no smoothed glyphs
  int channels = 1;                    // coverage bytes a pixel: 1, or 3 for subpixel drawing
  std::vector<std::uint8_t> coverage;  // width × height × channels, row 0 on top

  // The highest coverage of pixel (x, y) over its channels.
  std::uint8_t at(int x, int y) const {
    return pixelCoverage(coverage, channels, std::size_t(y) * std::size_t(width) + std::size_t(x));
  }
  bool operator==(const CoverageGlyph&) const = default;
};

// Raised when the platform refuses an operation the engine cannot do without
// (no display context, a font that cannot be created or selected).
struct FontSystemError {
  std::string text;
};

class FontSystem {
 public:
  virtual ~FontSystem() = default;

  // The vertical resolution the font system measures and draws for (LOGPIXELSY): the
  // display's own (96 on the portable system) unless setLogPixelsY chose another.
  virtual int logPixelsY() const = 0;
  // Makes the font system measure and draw for `dpi` (a build of patterns for a monitor at
  // another scale than the system's); 0 returns to the display's own. Fonts are made in pixels,
  // so the DPI reaches glyphs only through the size codes' pixel heights (logFontSizeOf,
  // sizeFromPixelHeight): a LOGFONT of height -20 draws the same 20-pixel glyphs at every DPI.
  virtual void setLogPixelsY(int dpi) = 0;
  // False only on the Windows 95 family (the "9x" keys of Lucida Console cells).
  virtual bool isNtPlatform() const = 0;

  // Every family for a character set (EnumFontFamiliesExA with an empty face name).
  virtual std::vector<FontStyle> families(std::uint8_t charSet) = 0;
  // Every style of one family (EnumFontFamiliesExA with the family's LOGFONT).
  virtual std::vector<FontStyle> styles(const LogFont& family) = 0;

  // The names the system's font substitutes table lists ("MS Shell Dlg", "Helv", "Arial CE"
  // without its ",238"): names programs ask for that the system draws as another face. Under
  // Windows the registry's FontSubstitutes; empty elsewhere, where fontconfig's aliases are
  // too many to list and are found by matching a name instead.
  virtual std::vector<std::string> substituteNames() { return {}; }

  // Selects the font that `logFont` describes (height and width already set from a size
  // code) for the following measurements and drawing; returns the face name read back.
  // Throws FontSystemError when no font can be made.
  virtual std::string selectFont(const LogFont& logFont) = 0;
  // GetTextExtentPoint32A of single-byte text in the font's code page.
  virtual TextExtent textExtent(std::string_view text) = 0;
  // TextOutA of `text` with the top-left of its character cell at (x, y), black ink on
  // what `mask` holds; pixels outside the mask are clipped.
  virtual void drawText(std::string_view text, int x, int y, InkMask& mask) = 0;
  // The smoothings this platform's programs draw text with, which a build writes side pattern
  // sets for unless its settings say otherwise: natively greyscale and subpixel (fontconfig's
  // stripe order first, then the other) at each hinting; under Windows the desktop's own.
  virtual std::vector<Smoothing> smoothings() { return {Smoothing{}}; }
  // The coverage of one character of the selected font drawn with `smoothing`: its pixel model
  // (greyscale: GDI's antialiased quality, FreeType's normal rendering; subpixel: GDI's
  // ClearType quality, FreeType's LCD rendering with fontconfig's filter) and its hinting (the
  // desktop's: GDI's own, fontconfig's settings for the face natively). Characters without ink
  // give an empty box with their advance; a smoothing the platform cannot draw gives levels 0.
  virtual CoverageGlyph coverageGlyph(unsigned char c, Smoothing smoothing = {}) {
    (void)c;
    (void)smoothing;
    return {};
  }
  // The same for a glyph of the selected font by its index in the font (a ligature glyph, which
  // no single character reaches); the advance is the glyph's own.
  virtual CoverageGlyph glyphCoverage(std::uint16_t glyph, Smoothing smoothing) {
    (void)glyph;
    (void)smoothing;
    return {};
  }
  // A table of the selected font's file by its tag ('cmap', 'GSUB', as four bytes, first
  // character in the high byte); empty when the face has none or is not an OpenType face.
  virtual std::vector<std::uint8_t> fontTable(std::uint32_t tag) {
    (void)tag;
    return {};
  }
  // How the platform blends smoothed text of colour `text` (0x00RRGGBB) into `background`:
  // pairs of a darkness (as coverageGlyph measures it, black on white) and the colour it comes
  // out as, for the darknesses the platform draws in `smoothing`'s model (each channel of a
  // subpixel pixel follows its own coverage the same way). Empty where the blend is linear
  // (the portable system, as FreeType-based toolkits blend).
  virtual std::vector<std::pair<std::uint8_t, std::uint32_t>> smoothBlendSamples(std::uint32_t text,
                                                                                 std::uint32_t background,
                                                                                 Smoothing smoothing = {}) {
    (void)text;
    (void)background;
    (void)smoothing;
    return {};
  }
};

// The platform's font system (GDI on Windows, FreeType with fontconfig elsewhere).
// Throws FontSystemError when the display or the font library cannot be opened.
std::unique_ptr<FontSystem> openFontSystem();

// The system's ANSI code page (1252 on the portable system), the default of
// "Recognition|CodePage".
int systemAnsiCodePage();

// Portable font system only: fonts in `dir` join the installed fonts (tests use Wine's
// fonts to compare both engines). Returns false when the directory cannot be added or on
// Windows, where every font comes from the system.
bool addFontDirectory(const std::string& dir);
