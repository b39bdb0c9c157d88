// Smoothed glyphs of the GDI font system against what GDI draws in antialiased and ClearType
// quality: text drawn black on white is its glyphs' coverage placed at whole pixels, so a
// glyph's smoothed image is a fixed pattern per font, size, character and smoothing.
//
// CTest runs these twice: as the test prefix is, and with FONTCONFIG_FILE assigning fontconfig's
// faces subpixel smoothing (font_subpixel_fonts.conf; QLET_FONTCONFIG_RGBA says so), under which
// Wine draws ClearType in colour.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "capture/patterns/font_system.h"
#include "common/win32/unique_handle.h"

namespace {

constexpr Smoothing kGreyscale{PixelModel::kGreyscale, Hinting::kDesktop};

// The ClearType smoothing of this desktop (GDI draws in its stripe order only).
Smoothing desktopSubpixel() {
  UINT orientation = FE_FONTSMOOTHINGORIENTATIONRGB;
  SystemParametersInfoW(SPI_GETFONTSMOOTHINGORIENTATION, 0, &orientation, 0);
  return {orientation == FE_FONTSMOOTHINGORIENTATIONRGB ? PixelModel::kSubpixelRgb : PixelModel::kSubpixelBgr,
          Hinting::kDesktop};
}

BYTE qualityOf(Smoothing smoothing) {
  return smoothing.model == PixelModel::kGreyscale ? ANTIALIASED_QUALITY : CLEARTYPE_QUALITY;
}

// Whether this run's fontconfig file assigns subpixel smoothing (CTest says so).
bool fontconfigAssignsRgba() {
  const char* rgba = std::getenv("QLET_FONTCONFIG_RGBA");
  return rgba && *rgba;
}

LogFont logFontOf(const char* face, int height) {
  LogFont lf;
  lf.setFace(face);
  lf.height = height;
  lf.weight = 400;
  return lf;
}

struct DrawnText {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row 0 on top
};

// A 32-bit picture with `logFont` selected in `quality`, filled with `paper`, for drawing text
// in `ink` (black on white unless told).
class TextPicture {
 public:
  TextPicture(const LogFont& logFont, BYTE quality, int width, int height, std::uint32_t ink = 0x000000,
              std::uint32_t paper = 0xFFFFFF)
      : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_.reset(CreateCompatibleDC(nullptr));
    picture_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    LOGFONTA lf;
    static_assert(sizeof lf == sizeof logFont);
    std::memcpy(&lf, &logFont, sizeof lf);
    lf.lfQuality = quality;
    font_.reset(CreateFontIndirectA(&lf));
    if (!dc_ || !picture_ || !bits_ || !font_) return;
    selectedPicture_.emplace(dc_.get(), picture_.get());
    selectedFont_.emplace(dc_.get(), font_.get());
    const auto colourRef = [](std::uint32_t c) { return RGB(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF); };
    win32::UniqueBrush brush(CreateSolidBrush(colourRef(paper)));
    RECT all{0, 0, width, height};
    FillRect(dc_.get(), &all, brush.get());
    SetTextColor(dc_.get(), colourRef(ink));
    SetBkMode(dc_.get(), TRANSPARENT);
  }
  HDC dc() const { return selectedFont_ ? dc_.get() : nullptr; }
  DrawnText pixels() const {
    GdiFlush();
    DrawnText out{width_, height_, {}};
    const auto* words = static_cast<const std::uint32_t*>(bits_);
    out.pixels.assign(words, words + std::size_t(width_) * std::size_t(height_));
    for (auto& p : out.pixels) p &= 0xFFFFFF;
    return out;
  }

 private:
  int width_, height_;
  void* bits_ = nullptr;
  win32::UniqueMemoryDc dc_;
  win32::UniqueBitmap picture_;
  win32::UniqueFont font_;
  std::optional<win32::SelectedObject> selectedPicture_;
  std::optional<win32::SelectedObject> selectedFont_;
};

// Glyphs' coverages placed black on white at pen positions `pens` (y = 4) in a picture of the
// drawn one's size; where two glyphs touch a pixel, each lets through its own share of light.
std::vector<std::uint32_t> placeCoverages(const std::vector<CoverageGlyph>& glyphs, const std::vector<int>& pens,
                                          const DrawnText& drawn) {
  std::vector<std::uint32_t> light(drawn.pixels.size() * 3, 255);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const CoverageGlyph& g = glyphs[i];
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) {
        const int px = pens[i] + g.left + x, py = 4 + g.top + y;
        if (px < 0 || py < 0 || px >= drawn.width || py >= drawn.height) {
          ADD_FAILURE() << "glyph " << i << " outside the picture at " << px << "," << py;
          return {};
        }
        for (int ch = 0; ch < 3; ++ch) {
          std::uint32_t& l = light[(std::size_t(py) * std::size_t(drawn.width) + std::size_t(px)) * 3 + std::size_t(ch)];
          const std::uint32_t through = 255u - channelCoverage(g.coverage, g.channels,
                                                               std::size_t(y) * std::size_t(g.width) + std::size_t(x), ch);
          l = (l * through + 127u) / 255u;
        }
      }
  }
  std::vector<std::uint32_t> predicted(drawn.pixels.size());
  for (std::size_t k = 0; k < predicted.size(); ++k)
    predicted[k] = light[k * 3] << 16 | light[k * 3 + 1] << 8 | light[k * 3 + 2];
  return predicted;
}

int countWrongPixels(const std::vector<std::uint32_t>& predicted, const DrawnText& drawn) {
  int wrong = 0;
  for (std::size_t k = 0; k < predicted.size(); ++k)
    if (predicted[k] != drawn.pixels[k] && ++wrong <= 5)
      ADD_FAILURE() << "pixel " << k % std::size_t(drawn.width) << "," << k / std::size_t(drawn.width) << " drawn "
                    << std::hex << drawn.pixels[k] << " predicted " << predicted[k];
  return wrong;
}

bool channelsDiffer(const CoverageGlyph& g) {
  for (std::size_t i = 0; i + 2 < g.coverage.size(); i += 3)
    if (g.coverage[i] != g.coverage[i + 1] || g.coverage[i + 1] != g.coverage[i + 2]) return true;
  return false;
}

const char* const kText = "AgW&jx|.";

// Smoothed or plain, the coverage is what GDI draws, at every position, in either quality.
TEST(FontSmoothingGdi, DrawnTextIsTheCoverageOfItsGlyphsAtAnyPosition) {
  auto fonts = openFontSystem();
  const std::string text = kText;
  for (const Smoothing smoothing : {kGreyscale, desktopSubpixel()})
    for (const char* face : {"DejaVu Sans", "Liberation Serif", "Tahoma"})
      for (int height : {-11, -13, -17}) {
        const LogFont lf = logFontOf(face, height);
        fonts->selectFont(lf);
        std::vector<CoverageGlyph> glyphs;
        bool smoothed = false;
        for (char c : text) {
          glyphs.push_back(fonts->coverageGlyph(static_cast<unsigned char>(c), smoothing));
          ASSERT_EQ(glyphs.back().levels, 255);
          ASSERT_EQ(glyphs.back().channels, coverageChannels(smoothing.model));
          for (std::uint8_t level : glyphs.back().coverage) smoothed |= level != 0 && level != 255;
        }
        // Wine smooths DejaVu Sans at these sizes; Liberation Serif's own table asks for
        // plain glyphs there, and Tahoma follows the prefix's smoothing (off).
        if (std::string(face) == "DejaVu Sans") {
          EXPECT_TRUE(smoothed) << height;
        }
        for (int offset = 0; offset < 4; ++offset) {
          SCOPED_TRACE(smoothingName(smoothing) + " " + face + " " + std::to_string(height) + " offset " +
                       std::to_string(offset));
          TextPicture picture(lf, qualityOf(smoothing), 8 + 32 * int(text.size()), 64);
          ASSERT_TRUE(picture.dc());
          std::vector<int> pens;
          for (std::size_t i = 0; i < text.size(); ++i) {
            pens.push_back(4 + offset + 32 * int(i));
            TextOutA(picture.dc(), pens.back(), 4, &text[i], 1);
          }
          const DrawnText drawn = picture.pixels();
          EXPECT_EQ(countWrongPixels(placeCoverages(glyphs, pens, drawn), drawn), 0);
        }
      }
}

// A word drawn in one call is its glyphs' coverages placed at their advances, at large sizes
// too (whose glyphs reach past a small drawing picture).
TEST(FontSmoothingGdi, AWordIsItsGlyphsAtTheirAdvances) {
  auto fonts = openFontSystem();
  const std::string word = "Lettering";
  for (const Smoothing smoothing : {kGreyscale, desktopSubpixel()})
    for (int height : {-11, -13, -120}) {
      SCOPED_TRACE(smoothingName(smoothing) + " " + std::to_string(height));
      const LogFont lf = logFontOf("DejaVu Sans", height);
      fonts->selectFont(lf);
      std::vector<CoverageGlyph> glyphs;
      std::vector<int> pens;
      int pen = 4;
      for (char c : word) {
        glyphs.push_back(fonts->coverageGlyph(static_cast<unsigned char>(c), smoothing));
        pens.push_back(pen);
        pen += glyphs.back().advance;
      }
      TextPicture picture(lf, qualityOf(smoothing), pen + 8, 8 - 2 * height);
      ASSERT_TRUE(picture.dc());
      TextOutA(picture.dc(), 4, 4, word.data(), int(word.size()));
      const DrawnText drawn = picture.pixels();
      EXPECT_EQ(countWrongPixels(placeCoverages(glyphs, pens, drawn), drawn), 0);
    }
}

// The glyph of a character, reached by its index, is the character's glyph.
TEST(FontSmoothingGdi, AGlyphByItsIndexIsTheCharactersGlyph) {
  auto fonts = openFontSystem();
  for (const Smoothing smoothing : {kGreyscale, desktopSubpixel()})
    for (const char* face : {"DejaVu Sans", "Tahoma"}) {
      const LogFont lf = logFontOf(face, -13);
      fonts->selectFont(lf);
      TextPicture picture(lf, qualityOf(smoothing), 8, 8);
      ASSERT_TRUE(picture.dc());
      for (const char c : std::string("aW&j")) {
        SCOPED_TRACE(smoothingName(smoothing) + " " + face + " " + c);
        WORD index = 0;
        ASSERT_EQ(GetGlyphIndicesA(picture.dc(), &c, 1, &index, GGI_MARK_NONEXISTING_GLYPHS), 1u);
        ASSERT_NE(index, 0xFFFF);
        const CoverageGlyph byCharacter = fonts->coverageGlyph(static_cast<unsigned char>(c), smoothing);
        EXPECT_GT(byCharacter.width, 0);
        EXPECT_EQ(fonts->glyphCoverage(index, smoothing), byCharacter);
      }
    }
}

// What GDI cannot draw comes back with levels 0: its own hinting only, the desktop's stripes only.
TEST(FontSmoothingGdi, SmoothingsGdiCannotDrawGiveNoLevels) {
  auto fonts = openFontSystem();
  fonts->selectFont(logFontOf("DejaVu Sans", -13));
  const PixelModel otherOrder =
      desktopSubpixel().model == PixelModel::kSubpixelRgb ? PixelModel::kSubpixelBgr : PixelModel::kSubpixelRgb;
  const Smoothing cases[] = {
      {PixelModel::kGreyscale, Hinting::kNone},      {PixelModel::kGreyscale, Hinting::kSlight},
      {desktopSubpixel().model, Hinting::kFull},     {otherOrder, Hinting::kDesktop},
      {PixelModel::kMonochrome, Hinting::kDesktop},
  };
  for (const Smoothing smoothing : cases) {
    SCOPED_TRACE(smoothingName(smoothing));
    const CoverageGlyph g = fonts->coverageGlyph('a', smoothing);
    EXPECT_EQ(g.levels, 0);
    EXPECT_TRUE(g.coverage.empty());
    EXPECT_EQ(fonts->glyphCoverage(68, smoothing).levels, 0);
  }
}

// Tables come by their tag, first character in the high byte: 'head' holds its magic number at
// byte 12 in the file's own (big-endian) order.
TEST(FontSmoothingGdi, FontTablesComeByTheirTag) {
  auto fonts = openFontSystem();
  fonts->selectFont(logFontOf("DejaVu Sans", -13));
  const std::vector<std::uint8_t> head = fonts->fontTable(0x68656164);  // 'head'
  ASSERT_GE(head.size(), 16u);
  EXPECT_EQ(std::vector<std::uint8_t>(head.begin() + 12, head.begin() + 16),
            (std::vector<std::uint8_t>{0x5F, 0x0F, 0x3C, 0xF5}));
  const std::vector<std::uint8_t> cmap = fonts->fontTable(0x636D6170);  // 'cmap'
  ASSERT_GE(cmap.size(), 4u);
  EXPECT_EQ(cmap[0] << 8 | cmap[1], 0);  // the table's version
  EXPECT_TRUE(fonts->fontTable(0x7A7A7A7A).empty());  // 'zzzz'
}

// Desktop settings for one test: SystemParametersInfo without writing the profile, the old
// values put back at the end.
class DesktopSmoothing {
 public:
  DesktopSmoothing() {
    SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &on_, 0);
    SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &type_, 0);
    SystemParametersInfoW(SPI_GETFONTSMOOTHINGORIENTATION, 0, &orientation_, 0);
  }
  ~DesktopSmoothing() { set(on_, type_, orientation_); }
  DesktopSmoothing(const DesktopSmoothing&) = delete;
  DesktopSmoothing& operator=(const DesktopSmoothing&) = delete;

  static bool set(BOOL on, UINT type, UINT orientation) {
    return SystemParametersInfoW(SPI_SETFONTSMOOTHING, UINT(on), nullptr, 0) &&
           SystemParametersInfoW(SPI_SETFONTSMOOTHINGTYPE, 0, reinterpret_cast<void*>(std::uintptr_t(type)), 0) &&
           SystemParametersInfoW(SPI_SETFONTSMOOTHINGORIENTATION, 0,
                                 reinterpret_cast<void*>(std::uintptr_t(orientation)), 0);
  }

 private:
  BOOL on_ = FALSE;
  UINT type_ = FE_FONTSMOOTHINGSTANDARD;
  UINT orientation_ = FE_FONTSMOOTHINGORIENTATIONRGB;
};

// The desktop's own smoothings: greyscale always (programs ask for it by quality), ClearType in
// the desktop's stripe order when the desktop smooths that way.
TEST(FontSmoothingGdi, SmoothingsAreTheDesktops) {
  const Smoothing grey = kGreyscale;
  const Smoothing rgb{PixelModel::kSubpixelRgb, Hinting::kDesktop}, bgr{PixelModel::kSubpixelBgr, Hinting::kDesktop};
  const struct {
    BOOL on;
    UINT type, orientation;
    std::vector<Smoothing> expected;
  } cases[] = {
      {FALSE, FE_FONTSMOOTHINGCLEARTYPE, FE_FONTSMOOTHINGORIENTATIONRGB, {grey}},
      {TRUE, FE_FONTSMOOTHINGSTANDARD, FE_FONTSMOOTHINGORIENTATIONRGB, {grey}},
      {TRUE, FE_FONTSMOOTHINGCLEARTYPE, FE_FONTSMOOTHINGORIENTATIONRGB, {grey, rgb}},
      {TRUE, FE_FONTSMOOTHINGCLEARTYPE, FE_FONTSMOOTHINGORIENTATIONBGR, {grey, bgr}},
  };
  DesktopSmoothing restore;
  auto fonts = openFontSystem();
  fonts->selectFont(logFontOf("DejaVu Sans", -13));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.on) + " " + std::to_string(c.type) + " " + std::to_string(c.orientation));
    ASSERT_TRUE(DesktopSmoothing::set(c.on, c.type, c.orientation));
    EXPECT_EQ(fonts->smoothings(), c.expected);
    // The stripe order GDI draws in is the one coverage is drawn for.
    const PixelModel order =
        c.orientation == FE_FONTSMOOTHINGORIENTATIONRGB ? PixelModel::kSubpixelRgb : PixelModel::kSubpixelBgr;
    EXPECT_EQ(fonts->coverageGlyph('a', {order, Hinting::kDesktop}).levels, 255);
  }
}

// ClearType in colour where fontconfig assigns subpixel smoothing; as the prefix is, Wine may
// draw it in grey (reported, not a fault).
TEST(FontSmoothingGdi, ClearTypeGlyphsHaveAChannelEach) {
  auto fonts = openFontSystem();
  for (const char* face : {"DejaVu Sans", "Liberation Sans", "Tahoma"}) {
    SCOPED_TRACE(face);
    fonts->selectFont(logFontOf(face, -13));
    bool differ = false;
    for (const char c : std::string("aeW")) {
      const CoverageGlyph g = fonts->coverageGlyph(static_cast<unsigned char>(c), desktopSubpixel());
      ASSERT_EQ(g.channels, 3);
      ASSERT_EQ(g.coverage.size(), std::size_t(g.width) * std::size_t(g.height) * 3);
      differ |= channelsDiffer(g);
    }
    std::cout << face << " 13 px ClearType: channels " << (differ ? "differ" : "equal")
              << (fontconfigAssignsRgba() ? " (fontconfig assigns rgba)" : " (the prefix's fontconfig)") << "\n";
    if (fontconfigAssignsRgba()) {
      EXPECT_TRUE(differ);
    }
  }
}

// The blend samples tell the colour each darkness comes out as, each channel of a ClearType
// pixel from its own darkness: a glyph drawn in the colours is its coverage turned into them.
TEST(FontSmoothingGdi, BlendSamplesGiveTheColoursOfEachDarkness) {
  auto fonts = openFontSystem();
  const std::uint32_t text = 0x2050A0, background = 0xF0E8D0;
  for (const Smoothing smoothing : {kGreyscale, desktopSubpixel()}) {
    SCOPED_TRACE(smoothingName(smoothing));
    const auto samples = fonts->smoothBlendSamples(text, background, smoothing);
    ASSERT_GT(samples.size(), 8u);
    EXPECT_EQ(samples.front(), std::make_pair(std::uint8_t(0), background));
    EXPECT_EQ(samples.back(), std::make_pair(std::uint8_t(255), text));
    std::vector<int> colourOf(256, -1);
    for (const auto& [darkness, colour] : samples) colourOf[darkness] = int(colour);

    const LogFont lf = logFontOf("DejaVu Sans", -17);
    fonts->selectFont(lf);
    const std::string word = "Wage";
    TextPicture picture(lf, qualityOf(smoothing), 80, 32, text, background);
    ASSERT_TRUE(picture.dc());
    int pen = 4;
    std::vector<CoverageGlyph> glyphs;
    std::vector<int> pens;
    for (char c : word) {
      glyphs.push_back(fonts->coverageGlyph(static_cast<unsigned char>(c), smoothing));
      pens.push_back(pen);
      TextOutA(picture.dc(), pen, 4, &c, 1);
      pen += 20;
    }
    const DrawnText drawn = picture.pixels();
    int compared = 0, wrong = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const CoverageGlyph& g = glyphs[i];
      for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
          for (int ch = 0; ch < 3; ++ch) {
            const std::uint8_t darkness =
                channelCoverage(g.coverage, g.channels, std::size_t(y) * std::size_t(g.width) + std::size_t(x), ch);
            if (colourOf[darkness] < 0) continue;  // a darkness the large glyphs did not show
            const int shift = 16 - 8 * ch;
            const std::uint32_t pixel =
                drawn.pixels[std::size_t(4 + g.top + y) * std::size_t(drawn.width) + std::size_t(pens[i] + g.left + x)];
            ++compared;
            if ((pixel >> shift & 0xFF) != (std::uint32_t(colourOf[darkness]) >> shift & 0xFF) && ++wrong <= 5)
              ADD_FAILURE() << word[i] << " pixel " << x << "," << y << " channel " << ch << " darkness "
                            << int(darkness) << " drawn " << std::hex << pixel << " samples say " << colourOf[darkness];
          }
    }
    EXPECT_GT(compared, 100);
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
