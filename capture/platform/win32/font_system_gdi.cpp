// The Win32 font system: GDI on the display context and a memory context compatible with
// it. A bitmap made compatible with the memory context is monochrome, so text is drawn
// without smoothing whatever the user's settings. Smoothed glyphs are drawn one at a time into
// a 32-bit DIB section, in antialiased quality (greyscale) or ClearType quality (subpixel).
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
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

  int logPixelsY() const override {
    return chosenLogPixelsY_ ? chosenLogPixelsY_ : GetDeviceCaps(display_.get(), LOGPIXELSY);
  }
  void setLogPixelsY(int dpi) override { chosenLogPixelsY_ = std::max(dpi, 0); }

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

  std::vector<std::string> substituteNames() override {
    std::vector<std::string> names;
    const win32::UniqueKey key = win32::openKey(
        HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes", KEY_READ);
    if (!key) return names;
    for (DWORD i = 0;; ++i) {
      char name[256] = {};
      DWORD length = sizeof name - 1;
      const LSTATUS status = RegEnumValueA(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_MORE_DATA) continue;  // longer than any face name
      if (status != ERROR_SUCCESS) break;
      // "Arial CE,238": a name may carry the character set it stands for after a comma.
      std::string face(name, length);
      face = face.substr(0, face.find(','));
      if (!face.empty() && std::find(names.begin(), names.end(), face) == names.end()) names.push_back(face);
    }
    return names;
  }

  std::string selectFont(const LogFont& logFont) override {
    SelectObject(memory_.get(), originalFont_);
    font_.reset();
    antialiasedFont_.reset();
    clearTypeFont_.reset();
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

  std::vector<Smoothing> smoothings() override {
    // Programs that ask for antialiased quality get greyscale whatever the desktop says; the
    // desktop's ClearType is what every other program draws with.
    std::vector<Smoothing> out{{PixelModel::kGreyscale, Hinting::kDesktop}};
    BOOL on = FALSE;
    UINT type = 0;
    if (SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &on, 0) && on &&
        SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &type, 0) && type == FE_FONTSMOOTHINGCLEARTYPE)
      out.push_back({desktopSubpixelOrder(), Hinting::kDesktop});
    return out;
  }

  CoverageGlyph coverageGlyph(unsigned char c, Smoothing smoothing = {}) override {
    return drawCoverage(GlyphToDraw{false, WORD(c)}, smoothing);
  }

  CoverageGlyph glyphCoverage(std::uint16_t glyph, Smoothing smoothing) override {
    return drawCoverage(GlyphToDraw{true, WORD(glyph)}, smoothing);
  }

  std::vector<std::uint8_t> fontTable(std::uint32_t tag) override {
    if (!font_) return {};
    // GetFontData takes the tag's first character in the low byte.
    const DWORD gdiTag = (tag >> 24 & 0xFF) | (tag >> 8 & 0xFF00) | (tag << 8 & 0xFF0000) | (tag << 24);
    const DWORD size = GetFontData(memory_.get(), gdiTag, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0) return {};
    std::vector<std::uint8_t> table(size);
    if (GetFontData(memory_.get(), gdiTag, 0, table.data(), size) != size) return {};
    return table;
  }

  std::vector<std::pair<std::uint8_t, std::uint32_t>> smoothBlendSamples(std::uint32_t text,
                                                                         std::uint32_t background,
                                                                         Smoothing smoothing = {}) override {
    const std::optional<BYTE> quality = qualityFor(smoothing);
    if (!quality) return {};
    const int channels = coverageChannels(smoothing.model);
    // Large glyphs of a smoothed face show every level GDI draws: drawn black on white they
    // give the darknesses, drawn in the pair the colours.
    makeSmoothPicture(kSmoothSide);
    const auto draw = [&](HFONT font, std::uint32_t ink, std::uint32_t paper) {
      const auto colourRef = [](std::uint32_t c) { return RGB(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF); };
      win32::SelectedObject picture(memory_.get(), smoothBitmap_.get());
      win32::SelectedObject selected(memory_.get(), font);
      win32::UniqueBrush brush(CreateSolidBrush(colourRef(paper)));
      RECT all{0, 0, smoothSide_, smoothSide_};
      FillRect(memory_.get(), &all, brush.get());
      const int oldMode = SetBkMode(memory_.get(), TRANSPARENT);
      const COLORREF oldColour = SetTextColor(memory_.get(), colourRef(ink));
      TextOutA(memory_.get(), 2, 2, "@&", 2);
      TextOutA(memory_.get(), 2, kSmoothSide / 2, "Wg%", 3);
      SetTextColor(memory_.get(), oldColour);
      SetBkMode(memory_.get(), oldMode);
      GdiFlush();
      return std::vector<std::uint32_t>(smoothPixels_, smoothPixels_ + std::size_t(smoothSide_) * smoothSide_);
    };
    for (const char* face : {"Arial", "DejaVu Sans", "Liberation Sans", "Tahoma"}) {
      LOGFONTA lf{};
      lf.lfHeight = -kSmoothSide / 3;
      lf.lfWeight = FW_NORMAL;
      lf.lfCharSet = DEFAULT_CHARSET;
      lf.lfQuality = *quality;
      std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
      win32::UniqueFont font(CreateFontIndirectA(&lf));
      if (!font) continue;
      const std::vector<std::uint32_t> plain = draw(font.get(), 0x000000, 0xFFFFFF);
      const std::vector<std::uint32_t> paired = draw(font.get(), text, background);
      // Each channel follows its own darkness: per channel, the value the first pixel of each
      // darkness came out as.
      std::array<int, 256> unseen;
      unseen.fill(-1);
      std::vector<std::array<int, 256>> valueOf(std::size_t(channels), unseen);
      for (std::size_t i = 0; i < plain.size(); ++i) {
        std::uint8_t darkness[3] = {};
        coverageOfBlackOnWhite(smoothing.model, plain[i] & 0xFFFFFF, darkness);
        for (int ch = 0; ch < channels; ++ch) {
          int& value = valueOf[std::size_t(ch)][darkness[ch]];
          if (value < 0) value = channels == 1 ? int(paired[i] & 0xFFFFFF) : int(paired[i] >> (16 - 8 * ch) & 0xFF);
        }
      }
      std::vector<std::pair<std::uint8_t, std::uint32_t>> samples;
      for (int darkness = 0; darkness < 256; ++darkness) {
        if (channels == 1) {
          if (valueOf[0][std::size_t(darkness)] >= 0)
            samples.emplace_back(std::uint8_t(darkness), std::uint32_t(valueOf[0][std::size_t(darkness)]));
          continue;
        }
        // A darkness that some channel never shows has no colour of its own.
        std::uint32_t colour = 0;
        bool everyChannel = true;
        for (int ch = 0; ch < 3; ++ch) {
          const int value = valueOf[std::size_t(ch)][std::size_t(darkness)];
          everyChannel &= value >= 0;
          colour = colour << 8 | std::uint32_t(std::max(value, 0));
        }
        if (everyChannel) samples.emplace_back(std::uint8_t(darkness), colour);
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
  // What one smoothed drawing shows: a character of the font's code page, or a glyph by its
  // index in the font.
  struct GlyphToDraw {
    bool byIndex = false;
    WORD code = 0;
  };

  // The stripe order GDI draws ClearType in: the desktop's.
  static PixelModel desktopSubpixelOrder() {
    UINT orientation = FE_FONTSMOOTHINGORIENTATIONRGB;
    if (!SystemParametersInfoW(SPI_GETFONTSMOOTHINGORIENTATION, 0, &orientation, 0))
      orientation = FE_FONTSMOOTHINGORIENTATIONRGB;
    return orientation == FE_FONTSMOOTHINGORIENTATIONRGB ? PixelModel::kSubpixelRgb : PixelModel::kSubpixelBgr;
  }

  // The font quality that draws `smoothing`, or nothing when GDI cannot draw it: GDI hints
  // its own way only, and draws ClearType in the desktop's stripe order only.
  static std::optional<BYTE> qualityFor(Smoothing smoothing) {
    if (smoothing.hinting != Hinting::kDesktop) return std::nullopt;
    if (smoothing.model == PixelModel::kGreyscale) return BYTE(ANTIALIASED_QUALITY);
    if (smoothing.model == desktopSubpixelOrder()) return BYTE(CLEARTYPE_QUALITY);
    return std::nullopt;
  }

  // The selected font in `quality`, made at its first use.
  HFONT smoothFont(BYTE quality) {
    win32::UniqueFont& font = quality == CLEARTYPE_QUALITY ? clearTypeFont_ : antialiasedFont_;
    if (!font) {
      LOGFONTA lf{};
      if (!font_ || GetObjectA(font_.get(), sizeof lf, &lf) != sizeof lf) return nullptr;
      lf.lfQuality = quality;
      font.reset(CreateFontIndirectA(&lf));
      if (!font) throw FontSystemError{std::string("the smoothed font ") + lf.lfFaceName + " cannot be created"};
    }
    return font.get();
  }

  // The advance of what is drawn, measured in the selected font as textExtent measures.
  int advanceOf(GlyphToDraw what) {
    if (!what.byIndex) {
      const char text = char(what.code);
      return textExtent(std::string_view(&text, 1)).cx;
    }
    ABC abc{};
    if (GetCharABCWidthsI(memory_.get(), what.code, 1, nullptr, &abc)) return abc.abcA + int(abc.abcB) + abc.abcC;
    SIZE size{};
    WORD index = what.code;
    return GetTextExtentPointI(memory_.get(), &index, 1, &size) ? int(size.cx) : 0;
  }

  CoverageGlyph drawCoverage(GlyphToDraw what, Smoothing smoothing) {
    CoverageGlyph g;
    g.advance = advanceOf(what);
    const std::optional<BYTE> quality = qualityFor(smoothing);
    if (!quality) return g;
    const HFONT font = smoothFont(*quality);
    if (!font) return g;
    g.levels = 255;
    // Drawn alone, black on white, as GDI smooths it on the screen (which may be not at all: a
    // face's own table can ask for plain glyphs at small sizes); its coverage is how dark each
    // pixel (each channel, in ClearType) came out. The cell sits a margin in from the picture's
    // top-left, for overhangs, italics and the pixel or so that ClearType's filter adds each side.
    TEXTMETRICA metric{};
    GetTextMetricsA(memory_.get(), &metric);
    const int margin = int(metric.tmHeight) / 2 + 4;
    makeSmoothPicture(2 * margin + std::max(int(metric.tmHeight), int(metric.tmMaxCharWidth)));
    {
      win32::SelectedObject picture(memory_.get(), smoothBitmap_.get());
      win32::SelectedObject selected(memory_.get(), font);
      RECT all{0, 0, smoothSide_, smoothSide_};
      FillRect(memory_.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      const int oldMode = SetBkMode(memory_.get(), TRANSPARENT);
      if (what.byIndex) {
        ExtTextOutW(memory_.get(), margin, margin, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCWSTR>(&what.code),
                    1, nullptr);
      } else {
        const char text = char(what.code);
        TextOutA(memory_.get(), margin, margin, &text, 1);
      }
      SetBkMode(memory_.get(), oldMode);
      GdiFlush();
    }
    const auto coverage = [&](int x, int y, std::uint8_t* out) {
      coverageOfBlackOnWhite(smoothing.model, smoothPixels_[std::size_t(y) * std::size_t(smoothSide_) + std::size_t(x)],
                             out);
    };
    cutChannelCoverage(g, smoothSide_, smoothSide_, coverageChannels(smoothing.model), margin, margin, coverage);
    return g;
  }

  // The 32-bit picture that smoothed glyphs are drawn into, at least `side` pixels square.
  void makeSmoothPicture(int side) {
    side = std::max(side, kSmoothSide);
    if (smoothPixels_ && smoothSide_ >= side) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = -side;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    smoothPixels_ = nullptr;
    smoothSide_ = 0;
    smoothBitmap_.reset(CreateDIBSection(memory_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!smoothBitmap_ || !bits) throw FontSystemError{"a picture for smoothed text cannot be created"};
    smoothPixels_ = static_cast<const std::uint32_t*>(bits);
    smoothSide_ = side;
  }

  win32::UniqueMemoryDc display_;
  win32::UniqueMemoryDc memory_;
  HGDIOBJ originalFont_ = nullptr;
  int chosenLogPixelsY_ = 0;  // 0: the display's
  win32::UniqueFont font_;
  // Smoothed glyphs: the selected font in each smoothed quality, made at the first use, and a
  // 32-bit picture to draw one glyph into (at least kSmoothSide square, larger for large fonts).
  static constexpr int kSmoothSide = 128;
  win32::UniqueFont antialiasedFont_;
  win32::UniqueFont clearTypeFont_;
  win32::UniqueBitmap smoothBitmap_;
  const std::uint32_t* smoothPixels_ = nullptr;
  int smoothSide_ = 0;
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
