// The Win32 font system: GDI on the display context and a memory context compatible with
// it. A bitmap made compatible with the memory context is monochrome, so text is drawn
// without smoothing whatever the user's settings.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "capture/patterns/coverage_cut.h"
#include "capture/patterns/font_system.h"
#include "common/win32/unique_handle.h"

namespace {

static_assert(sizeof(LOGFONTA) == sizeof(LogFont));

LogFont fromWin(const LOGFONTA& lf) {
  LogFont out;
  std::memcpy(static_cast<void*>(&out), &lf, sizeof out);
  return out;
}

LOGFONTA toWin(const LogFont& lf) {
  LOGFONTA out;
  std::memcpy(static_cast<void*>(&out), &lf, sizeof out);
  return out;
}

int CALLBACK collectStyle(const LOGFONTA* logFont, const TEXTMETRICA* metric, DWORD type, LPARAM param) {
  auto* out = reinterpret_cast<std::vector<FontStyle>*>(param);
  FontStyle style;
  style.logFont = fromWin(*logFont);
  style.type = type;
  style.charHeight = metric->tmHeight;
  style.internalLeading = metric->tmInternalLeading;
  out->push_back(style);
  return 1;
}

class GdiFontSystem final : public FontSystem {
 public:
  GdiFontSystem() {
    display_.reset(CreateDCA("DISPLAY", nullptr, nullptr, nullptr));
    if (!display_) throw FontSystemError{"the display context cannot be created"};
    memory_.reset(CreateCompatibleDC(display_.get()));
    if (!memory_) throw FontSystemError{"a memory context cannot be created"};
    SetTextColor(memory_.get(), RGB(0, 0, 0));
    SetBkColor(memory_.get(), RGB(255, 255, 255));
    originalFont_ = GetCurrentObject(memory_.get(), OBJ_FONT);
  }
  ~GdiFontSystem() override {
    if (originalFont_) SelectObject(memory_.get(), originalFont_);
  }

  int logPixelsY() const override { return GetDeviceCaps(display_.get(), LOGPIXELSY); }

  bool isNtPlatform() const override {
    // Every Windows this program runs on is of the NT family; GetVersionEx is deprecated
    // and would only confirm it.
    return true;
  }

  std::vector<FontStyle> families(std::uint8_t charSet) override {
    LOGFONTA lf{};
    lf.lfCharSet = charSet;
    std::vector<FontStyle> out;
    EnumFontFamiliesExA(display_.get(), &lf, reinterpret_cast<FONTENUMPROCA>(&collectStyle),
                        reinterpret_cast<LPARAM>(&out), 0);
    return out;
  }

  std::vector<FontStyle> styles(const LogFont& family) override {
    LOGFONTA lf = toWin(family);
    std::vector<FontStyle> out;
    EnumFontFamiliesExA(display_.get(), &lf, reinterpret_cast<FONTENUMPROCA>(&collectStyle),
                        reinterpret_cast<LPARAM>(&out), 0);
    return out;
  }

  std::string selectFont(const LogFont& logFont) override {
    SelectObject(memory_.get(), originalFont_);
    font_.reset();
    smoothFont_.reset();
    const LOGFONTA lf = toWin(logFont);
    font_.reset(CreateFontIndirectA(&lf));
    if (!font_) throw FontSystemError{"the font " + logFont.face() + " cannot be created"};
    if (!SelectObject(memory_.get(), font_.get()))
      throw FontSystemError{"the font " + logFont.face() + " cannot be selected"};
    LOGFONTA back{};
    if (GetObjectA(font_.get(), sizeof back, &back) != sizeof back)
      throw FontSystemError{"the font " + logFont.face() + " cannot be read back"};
    // GetObjectA gives the requested LOGFONT back; the face actually chosen is the one
    // that GetTextFaceA reports.
    char face[LF_FACESIZE] = {};
    GetTextFaceA(memory_.get(), LF_FACESIZE, face);
    return face;
  }

  TextExtent textExtent(std::string_view text) override {
    SIZE size{};
    GetTextExtentPoint32A(memory_.get(), text.data(), int(text.size()), &size);
    return {int(size.cx), int(size.cy)};
  }

  CoverageGlyph coverageGlyph(unsigned char c, Smoothing smoothing = {}) override {
    (void)smoothing;
    CoverageGlyph g;
    g.levels = 255;
    const char text = char(c);
    g.advance = textExtent(std::string_view(&text, 1)).cx;
    if (!smoothFont_) {
      LOGFONTA lf{};
      if (!font_ || GetObjectA(font_.get(), sizeof lf, &lf) != sizeof lf) return g;
      lf.lfQuality = ANTIALIASED_QUALITY;
      smoothFont_.reset(CreateFontIndirectA(&lf));
      if (!smoothFont_)
        throw FontSystemError{std::string("the smoothed font ") + lf.lfFaceName + " cannot be created"};
    }
    // The character drawn alone, black on white, as GDI smooths it on the screen (which
    // may be not at all: a face's own table can ask for plain glyphs at small sizes); its
    // coverage is how dark each pixel came out.
    const int side = kSmoothSide, originX = kSmoothSide / 4;
    makeSmoothPicture();
    {
      win32::SelectedObject picture(memory_.get(), smoothBitmap_.get());
      win32::SelectedObject font(memory_.get(), smoothFont_.get());
      RECT all{0, 0, side, side};
      FillRect(memory_.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      const int oldMode = SetBkMode(memory_.get(), TRANSPARENT);
      TextOutA(memory_.get(), originX, 0, &text, 1);
      SetBkMode(memory_.get(), oldMode);
      GdiFlush();
    }
    auto darkness = [&](int x, int y) {
      const std::uint32_t pixel = smoothPixels_[std::size_t(y) * side + std::size_t(x)];
      const int darkest = std::min({int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)});
      return std::uint8_t(255 - darkest);
    };
    cutCoverage(g, side, side, originX, 0, darkness);
    return g;
  }

  std::vector<std::pair<std::uint8_t, std::uint32_t>> smoothBlendSamples(std::uint32_t text,
                                                                         std::uint32_t background,
                                                                         Smoothing smoothing = {}) override {
    (void)smoothing;
    // Large glyphs of a smoothed face show every level GDI draws: drawn black on white they
    // give the darknesses, drawn in the pair the colours.
    makeSmoothPicture();
    const auto draw = [&](HFONT font, std::uint32_t ink, std::uint32_t paper) {
      const auto colourRef = [](std::uint32_t c) { return RGB(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF); };
      win32::SelectedObject picture(memory_.get(), smoothBitmap_.get());
      win32::SelectedObject selected(memory_.get(), font);
      win32::UniqueBrush brush(CreateSolidBrush(colourRef(paper)));
      RECT all{0, 0, kSmoothSide, kSmoothSide};
      FillRect(memory_.get(), &all, brush.get());
      const int oldMode = SetBkMode(memory_.get(), TRANSPARENT);
      const COLORREF oldColour = SetTextColor(memory_.get(), colourRef(ink));
      TextOutA(memory_.get(), 2, 2, "@&", 2);
      TextOutA(memory_.get(), 2, kSmoothSide / 2, "Wg%", 3);
      SetTextColor(memory_.get(), oldColour);
      SetBkMode(memory_.get(), oldMode);
      GdiFlush();
      return std::vector<std::uint32_t>(smoothPixels_, smoothPixels_ + kSmoothSide * kSmoothSide);
    };
    for (const char* face : {"Arial", "DejaVu Sans", "Liberation Sans", "Tahoma"}) {
      LOGFONTA lf{};
      lf.lfHeight = -kSmoothSide / 3;
      lf.lfWeight = FW_NORMAL;
      lf.lfCharSet = DEFAULT_CHARSET;
      lf.lfQuality = ANTIALIASED_QUALITY;
      std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
      win32::UniqueFont font(CreateFontIndirectA(&lf));
      if (!font) continue;
      const std::vector<std::uint32_t> plain = draw(font.get(), 0x000000, 0xFFFFFF);
      const std::vector<std::uint32_t> paired = draw(font.get(), text, background);
      std::vector<std::pair<std::uint8_t, std::uint32_t>> samples;
      std::vector<bool> seen(256, false);
      for (std::size_t i = 0; i < plain.size(); ++i) {
        const std::uint32_t p = plain[i] & 0xFFFFFF;
        const int darkest = std::min({int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)});
        const std::uint8_t darkness = std::uint8_t(255 - darkest);
        if (seen[darkness]) continue;
        seen[darkness] = true;
        samples.emplace_back(darkness, paired[i] & 0xFFFFFF);
      }
      // A face drawn plainly shows two levels only: another face is tried.
      if (samples.size() > 8) return samples;
    }
    return {};
  }

  void drawText(std::string_view text, int x, int y, InkMask& mask) override {
    if (mask.width <= 0 || mask.height <= 0) return;
    if (!bitmap_ || bitmapWidth_ != mask.width || bitmapHeight_ != mask.height) {
      bitmap_.reset(CreateCompatibleBitmap(memory_.get(), mask.width, mask.height));
      if (!bitmap_) throw FontSystemError{"a bitmap for the text cannot be created"};
      bitmapWidth_ = mask.width;
      bitmapHeight_ = mask.height;
    }
    HGDIOBJ previous = SelectObject(memory_.get(), bitmap_.get());
    RECT all{0, 0, mask.width, mask.height};
    FillRect(memory_.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // One character at a time, each advanced by its measured width: GDI may place the
    // glyphs of a longer string a pixel apart from where single characters go, and a line
    // must hold exactly the glyphs that the database build renders one by one.
    int pen = x;
    for (const char& c : text) {
      TextOutA(memory_.get(), pen, y, &c, 1);
      SIZE size{};
      GetTextExtentPoint32A(memory_.get(), &c, 1, &size);
      pen += size.cx;
    }
    GdiFlush();
    SelectObject(memory_.get(), previous);

    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colors[2];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = mask.width;
    info.header.biHeight = -mask.height;  // top-down rows
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.header.biCompression = BI_RGB;
    const int stride = ((mask.width + 31) / 32) * 4;
    std::vector<BYTE> bits(std::size_t(stride) * std::size_t(mask.height));
    const int lines = GetDIBits(memory_.get(), bitmap_.get(), 0, UINT(mask.height), bits.data(),
                                reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    if (lines != mask.height) throw FontSystemError{"the text picture cannot be read"};
    // A cleared bit is palette entry 0, the text colour black.
    const bool zeroIsInk =
        info.colors[0].rgbRed == 0 && info.colors[0].rgbGreen == 0 && info.colors[0].rgbBlue == 0;
    for (int row = 0; row < mask.height; ++row)
      for (int col = 0; col < mask.width; ++col) {
        const bool set =
            bits[std::size_t(row) * std::size_t(stride) + std::size_t(col / 8)] & (0x80 >> (col % 8));
        if (set != zeroIsInk) mask.ink[std::size_t(row) * std::size_t(mask.width) + std::size_t(col)] = 1;
      }
  }

 private:
  // The 32-bit picture that smoothed glyphs are drawn into.
  void makeSmoothPicture() {
    if (smoothPixels_) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kSmoothSide;
    info.bmiHeader.biHeight = -kSmoothSide;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    smoothBitmap_.reset(CreateDIBSection(memory_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!smoothBitmap_ || !bits) throw FontSystemError{"a picture for smoothed text cannot be created"};
    smoothPixels_ = static_cast<const std::uint32_t*>(bits);
  }

  win32::UniqueMemoryDc display_;
  win32::UniqueMemoryDc memory_;
  HGDIOBJ originalFont_ = nullptr;
  win32::UniqueFont font_;
  // Smoothed glyphs: the selected font in antialiased quality, made at the first use, and a
  // 32-bit picture to draw one character into.
  static constexpr int kSmoothSide = 128;
  win32::UniqueFont smoothFont_;
  win32::UniqueBitmap smoothBitmap_;
  const std::uint32_t* smoothPixels_ = nullptr;
  win32::UniqueBitmap bitmap_;
  int bitmapWidth_ = 0;
  int bitmapHeight_ = 0;
};

}  // namespace

std::unique_ptr<FontSystem> openFontSystem() {
  return std::make_unique<GdiFontSystem>();
}

bool addFontDirectory(const std::string&) {
  return false;
}

int systemAnsiCodePage() {
  return int(GetACP());
}
