// The portable font system's smoothed drawing held against FreeType's own rendering of the
// same face: the boxes, the channels, the hintings and the LCD filters fontconfig names.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_LCD_FILTER_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "capture/patterns/font_system.h"
#include "capture/patterns/pixel_model.h"

namespace {

// DirectFace names the same size again as text in its fontconfig pattern, so the two must change
// together.
constexpr int kPixels = 13;

std::unique_ptr<FontSystem> openWithWineFonts() {
  addFontDirectory("/usr/share/wine/fonts");
  return openFontSystem();
}

LogFont faceAt(const char* face, int pixels, int weight = 400, bool italic = false) {
  LogFont lf;
  lf.setFace(face);
  // A negative height asks GDI for the em size instead of the cell height, so -13 means the same
  // 13 pixels that FT_Set_Pixel_Sizes gets in DirectFace.
  lf.height = -pixels;
  lf.weight = weight;
  lf.italic = italic ? 1 : 0;
  lf.quality = 4;  // antialiased
  return lf;
}

std::unique_ptr<FontSystem> dejaVuSansSelected() {
  auto fonts = openWithWineFonts();
  // The returned name is checked because a substituted face would make each comparison with
  // DirectFace meaningless.
  EXPECT_EQ(fonts->selectFont(faceAt("DejaVu Sans", kPixels)), "DejaVu Sans");
  return fonts;
}

// Points FONTCONFIG_FILE, for the font systems opened afterwards, at a file that includes the
// system's configuration and then edits the rendering settings of every face.
class FontconfigEdit {
 public:
  // The process id keeps test processes running side by side from overwriting each other's file.
  // Two objects alive in one process would share a path, so only one may exist at a time.
  explicit FontconfigEdit(const std::string& edit) {
    path_ = std::filesystem::temp_directory_path() / ("qlet-rendering-" + std::to_string(getpid()) + ".conf");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before FONTCONFIG_FILE points at it.
    std::ofstream(path_) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                            "<fontconfig><include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                            "<match target=\"font\">"
                         << edit << "</match></fontconfig>\n";
    setenv("FONTCONFIG_FILE", path_.c_str(), 1);
  }
  ~FontconfigEdit() {
    unsetenv("FONTCONFIG_FILE");
    std::filesystem::remove(path_);
  }
  // A copy would remove the file and unset the variable while the other object still relied on
  // them.
  FontconfigEdit(const FontconfigEdit&) = delete;
  FontconfigEdit& operator=(const FontconfigEdit&) = delete;

 private:
  std::filesystem::path path_;
};

// DejaVu Sans at 13 pixels opened directly, to draw the glyphs the font system should give.
class DirectFace {
 public:
  // Asks fontconfig only for the file that holds the face, then hands that file to a FreeType
  // library of its own. Hinting and filter settings from fontconfig therefore never reach these
  // glyphs; the tests pass them explicitly.
  DirectFace() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:pixelsize=13"));
    // Fontconfig expects both substitutions to have been applied to the pattern before
    // FcFontMatch.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(config, pattern, &result);
    FcChar8* file = nullptr;
    // The string belongs to the matched pattern, so it is copied into file_ before the pattern is
    // destroyed.
    if (font && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch)
      file_ = reinterpret_cast<const char*>(file);
    if (font) FcPatternDestroy(font);
    FcPatternDestroy(pattern);
    if (config) FcConfigDestroy(config);
    // FreeType returns nonzero on error, and the chain stops at the first failure, so no face is
    // opened without a library. A width of 0 means the same as the height.
    if (FT_Init_FreeType(&library_) || FT_New_Face(library_, file_.c_str(), 0, &face_) ||
        FT_Set_Pixel_Sizes(face_, 0, kPixels))
      ADD_FAILURE() << "cannot open DejaVu Sans (" << file_ << ")";
  }
  ~DirectFace() {
    // The face goes first: closing the library also frees the faces still open in it, so the
    // reverse order would free this one twice.
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  DirectFace(const DirectFace&) = delete;
  DirectFace& operator=(const DirectFace&) = delete;

  FT_Face face() const { return face_; }
  FT_Library library() const { return library_; }
  // Rows from the cell's top down to the baseline, as GDI places TrueType glyphs.
  int ascent() const {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    // Font units times the 16.16 scale give 64ths of a pixel, and adding 32 before the shift
    // rounds to the nearest row: 772 gives 804 >> 6 = 12, while 800 gives 832 >> 6 = 13.
    return int((FT_MulFix(os2->usWinAscent, face_->size->metrics.y_scale) + 32) >> 6);
  }

 private:
  std::string file_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// A white picture with the cell's top-left at (kOriginX, kOriginY).
constexpr int kPictureWidth = 64, kPictureHeight = 40, kOriginX = 12, kOriginY = 8;
using Picture = std::vector<std::uint32_t>;

void setPixel(Picture& picture, int x, int y, std::uint32_t colour) {
  // The assertion returns before the write, so a stray pixel fails the test without touching
  // memory outside the vector. The origin leaves 12 columns and 8 rows for ink that starts left of
  // or above the cell.
  ASSERT_TRUE(x >= 0 && y >= 0 && x < kPictureWidth && y < kPictureHeight) << x << '/' << y;
  picture[std::size_t(y) * kPictureWidth + std::size_t(x)] = colour;
}

// The glyph blended black on white the way FreeType-based toolkits blend it.
Picture blendedBlackOnWhite(const CoverageGlyph& g) {
  Picture picture(kPictureWidth * kPictureHeight, 0xFFFFFF);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      // Coverage is stored row by row with the channels side by side. In a glyph 8 wide with 3
      // channels, x = 2 and y = 1 is pixel 10, whose bytes start at 30.
      const std::size_t pixel = std::size_t(y) * std::size_t(g.width) + std::size_t(x);
      setPixel(picture, kOriginX + g.left + x, kOriginY + g.top + y,
               blendCoverage(0xFFFFFF, 0x000000, &g.coverage[pixel * std::size_t(g.channels)], g.channels));
    }
  return picture;
}

// FreeType's own bitmap of the character, black on white on a screen of `model`'s stripes,
// cut off below the cell as drawText cuts it.
Picture freeTypeBlackOnWhite(const DirectFace& direct, unsigned char c, FT_Int32 loadFlags, PixelModel model,
                             int cellRows) {
  // Both stripe orders use the same LCD rendering, and blue-green-red is made below by reading
  // each triplet backwards. The filter is whichever one the caller last set on the library.
  const FT_Render_Mode mode = model == PixelModel::kGreyscale ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_LCD;
  const bool reversed = model == PixelModel::kSubpixelBgr;
  Picture picture(kPictureWidth * kPictureHeight, 0xFFFFFF);
  FT_Face face = direct.face();
  // FT_LOAD_NO_BITMAP passes over any bitmaps embedded in the font, so the outline is what gets
  // rendered.
  EXPECT_EQ(FT_Load_Char(face, c, loadFlags | FT_LOAD_NO_BITMAP), 0);
  EXPECT_EQ(FT_Render_Glyph(face->glyph, mode), 0);
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  // An LCD bitmap counts its width in stripes, three to a pixel: a width of 24 covers 8 pixels.
  const int pixels = mode == FT_RENDER_MODE_LCD ? int(bitmap.width) / 3 : int(bitmap.width);
  // bitmap_top counts upwards from the baseline while picture rows count downwards, so an ascent
  // of 12 and a bitmap_top of 9 put the first row at 3.
  const int top = direct.ascent() - face->glyph->bitmap_top;
  for (int row = 0; row < int(bitmap.rows) && top + row < cellRows; ++row)
    for (int col = 0; col < pixels; ++col) {
      // Rows are pitch bytes apart, which can be more than the width because of padding.
      const unsigned char* at = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
      std::uint32_t colour = 0;
      if (mode == FT_RENDER_MODE_LCD) {
        // The first stripe read ends in the highest byte. Coverages 255, 128, 0 become 0x007FFF,
        // or 0xFF7F00 when reversed.
        for (int k = 0; k < 3; ++k)
          colour = colour << 8 | std::uint32_t(255 - at[col * 3 + (reversed ? 2 - k : k)]);
      } else {
        colour = std::uint32_t(255 - at[col]) * 0x010101;
      }
      // The picture starts white, so blank pixels change nothing. Skipping them also keeps the
      // empty margin of FreeType's box away from the bounds check in setPixel.
      if (colour != 0xFFFFFF)
        setPixel(picture, kOriginX + face->glyph->bitmap_left + col, kOriginY + top + row, colour);
    }
  return picture;
}

// The last character is above 127, so the loops read the string as unsigned char to keep it at 233
// and not a negative value.
const std::string kSample = "AgW|.&jmfi\xE9";

TEST(FreeTypeSmoothing, GreyscaleHintingsShapeTheGlyphsDifferently) {
  auto fonts = dejaVuSansSelected();
  const Hinting hintings[] = {Hinting::kNone, Hinting::kSlight, Hinting::kFull};
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b) {
      // One sample character drawn or placed differently is enough for a pair, since some shapes
      // may come out the same under two hintings.
      bool differ = false;
      for (unsigned char c : kSample) {
        const CoverageGlyph one = fonts->coverageGlyph(c, {PixelModel::kGreyscale, hintings[a]});
        const CoverageGlyph two = fonts->coverageGlyph(c, {PixelModel::kGreyscale, hintings[b]});
        EXPECT_EQ(one.channels, 1);
        EXPECT_EQ(one.levels, 255);
        differ |= one.coverage != two.coverage || one.left != two.left || one.top != two.top;
      }
      EXPECT_TRUE(differ) << "hintings " << a << " and " << b << " draw alike";
    }
}

// Subpixel coverage keeps a byte for each channel, and the channels differ at a stem's edges;
// blue-green-red stripes give each pixel's triplet reversed.
TEST(FreeTypeSmoothing, SubpixelCoverageHasThreeChannelsAndBgrReversesThem) {
  auto fonts = dejaVuSansSelected();
  for (Hinting hinting : {Hinting::kDesktop, Hinting::kNone, Hinting::kSlight, Hinting::kFull}) {
    bool channelsDiffer = false;
    for (unsigned char c : kSample) {
      SCOPED_TRACE(smoothingName({PixelModel::kSubpixelRgb, hinting}) + " '" + char(c) + "'");
      const CoverageGlyph rgb = fonts->coverageGlyph(c, {PixelModel::kSubpixelRgb, hinting});
      const CoverageGlyph bgr = fonts->coverageGlyph(c, {PixelModel::kSubpixelBgr, hinting});
      ASSERT_EQ(rgb.channels, 3);
      // Together with the channel check, this makes the size a multiple of three, which the
      // triplet loop needs to index p + 2.
      ASSERT_EQ(rgb.coverage.size(), std::size_t(rgb.width) * std::size_t(rgb.height) * 3);
      ASSERT_GT(rgb.width, 0);
      // The advance must agree with the width that textExtent measures, whatever the hinting.
      EXPECT_EQ(rgb.advance, fonts->textExtent(std::string(1, char(c))).cx);
      CoverageGlyph reversed = rgb;
      for (std::size_t p = 0; p < reversed.coverage.size(); p += 3) {
        std::swap(reversed.coverage[p], reversed.coverage[p + 2]);
        channelsDiffer |=
            rgb.coverage[p] != rgb.coverage[p + 1] || rgb.coverage[p + 1] != rgb.coverage[p + 2];
      }
      // Only the coverage was swapped, so the box and the advance must be those of the
      // red-green-blue glyph.
      EXPECT_EQ(bgr, reversed);
    }
    EXPECT_TRUE(channelsDiffer);
  }
}

// Blended black on white, a glyph gives exactly FreeType's own bitmap at its place in the cell:
// the box, the cut below the cell, the subpixel mapping and the filter are right.
TEST(FreeTypeSmoothing, GlyphsBlendedOnWhiteAreFreeTypesOwnBitmaps) {
  struct Case {
    // The smoothing is what the font system is asked for; loadFlags and filter are the FreeType
    // settings it should amount to. The filter is not used for greyscale cases.
    Smoothing smoothing;
    FT_Int32 loadFlags;
    const char* edit;  // fontconfig edit of the face's settings, "" for the system's own
    FT_LcdFilter filter;
  };
  // Subpixel cases with no edit expect the default filter, so they depend on the system's own
  // configuration not choosing another one.
  const Case cases[] = {
      {{PixelModel::kGreyscale, Hinting::kNone}, FT_LOAD_NO_HINTING, "", FT_LCD_FILTER_NONE},
      {{PixelModel::kGreyscale, Hinting::kSlight}, FT_LOAD_TARGET_LIGHT, "", FT_LCD_FILTER_NONE},
      {{PixelModel::kGreyscale, Hinting::kFull}, FT_LOAD_TARGET_NORMAL, "", FT_LCD_FILTER_NONE},
      {{PixelModel::kSubpixelRgb, Hinting::kNone}, FT_LOAD_NO_HINTING, "", FT_LCD_FILTER_DEFAULT},
      {{PixelModel::kSubpixelRgb, Hinting::kSlight}, FT_LOAD_TARGET_LIGHT, "", FT_LCD_FILTER_DEFAULT},
      {{PixelModel::kSubpixelRgb, Hinting::kFull}, FT_LOAD_TARGET_LCD, "", FT_LCD_FILTER_DEFAULT},
      {{PixelModel::kSubpixelRgb, Hinting::kFull},
       FT_LOAD_TARGET_LCD,
       "<edit name=\"lcdfilter\" mode=\"assign\"><const>lcdlight</const></edit>",
       FT_LCD_FILTER_LIGHT},
      {{PixelModel::kSubpixelRgb, Hinting::kSlight},
       FT_LOAD_TARGET_LIGHT,
       "<edit name=\"lcdfilter\" mode=\"assign\"><const>lcdlegacy</const></edit>",
       FT_LCD_FILTER_LEGACY},
      {{PixelModel::kSubpixelRgb, Hinting::kNone},
       FT_LOAD_NO_HINTING,
       "<edit name=\"lcdfilter\" mode=\"assign\"><const>lcdnone</const></edit>",
       FT_LCD_FILTER_NONE},
      // A face fontconfig names no filter for is filtered as by default.
      {{PixelModel::kSubpixelRgb, Hinting::kFull},
       FT_LOAD_TARGET_LCD,
       "<edit name=\"lcdfilter\" mode=\"delete_all\"/>",
       FT_LCD_FILTER_DEFAULT},
      // The desktop's hinting: full hinting of subpixel text is the LCD hinting.
      {{PixelModel::kSubpixelRgb, Hinting::kDesktop},
       FT_LOAD_TARGET_LCD,
       "<edit name=\"hintstyle\" mode=\"assign\"><const>hintfull</const></edit>",
       FT_LCD_FILTER_DEFAULT},
      {{PixelModel::kSubpixelBgr, Hinting::kDesktop},
       FT_LOAD_TARGET_LIGHT,
       "<edit name=\"hintstyle\" mode=\"assign\"><const>hintslight</const></edit>",
       FT_LCD_FILTER_DEFAULT},
      {{PixelModel::kSubpixelRgb, Hinting::kDesktop},
       FT_LOAD_TARGET_NORMAL,
       "<edit name=\"hintstyle\" mode=\"assign\"><const>hintmedium</const></edit>",
       FT_LCD_FILTER_DEFAULT},
      {{PixelModel::kGreyscale, Hinting::kDesktop},
       FT_LOAD_TARGET_NORMAL,
       "<edit name=\"hintstyle\" mode=\"assign\"><const>hintfull</const></edit>",
       FT_LCD_FILTER_NONE},
      {{PixelModel::kGreyscale, Hinting::kDesktop},
       FT_LOAD_NO_HINTING,
       "<edit name=\"hinting\" mode=\"assign\"><bool>false</bool></edit>",
       FT_LCD_FILTER_NONE},
  };
  DirectFace direct;
  for (const Case& k : cases) {
    SCOPED_TRACE(smoothingName(k.smoothing) + " " + k.edit);
    std::unique_ptr<FontconfigEdit> config;
    // The edit has to be in place before the font system opens, because that is when the
    // configuration it names is picked up.
    if (*k.edit) config = std::make_unique<FontconfigEdit>(k.edit);
    auto fonts = dejaVuSansSelected();
    // The face is already selected here, so the environment can be put back before any glyph is
    // drawn.
    config.reset();
    const bool lcd = k.smoothing.model != PixelModel::kGreyscale;
    if (lcd) {
      // The filter is state of the library and lasts until it is set again, so each subpixel case
      // sets its own. FreeType built without subpixel filtering returns an error here, which ends
      // the test.
      ASSERT_EQ(FT_Library_SetLcdFilter(direct.library(), k.filter), 0);
    }
    const int cellRows = fonts->textExtent("A").cy;
    for (unsigned char c : kSample) {
      const CoverageGlyph g = fonts->coverageGlyph(c, k.smoothing);
      ASSERT_EQ(g.channels, lcd ? 3 : 1);
      // Whole pictures are compared, not boxes, so blank rows or columns around the ink make no
      // difference.
      EXPECT_EQ(blendedBlackOnWhite(g),
                freeTypeBlackOnWhite(direct, c, k.loadFlags, k.smoothing.model, cellRows))
          << "'" << c << "'";
    }
  }
}

TEST(FreeTypeSmoothing, AGlyphByItsIndexIsDrawnAsItsCharacter) {
  auto fonts = dejaVuSansSelected();
  DirectFace direct;
  const FT_UInt a = FT_Get_Char_Index(direct.face(), 'a');
  ASSERT_EQ(FT_Load_Glyph(direct.face(), a, FT_LOAD_NO_HINTING), 0);
  // The linear advance is in 16.16 pixels, and adding half a pixel rounds it: 0x7F800, just under
  // 8, becomes 0x87800 >> 16 = 8.
  const int unhintedAdvance = int((direct.face()->glyph->linearHoriAdvance + 0x8000) >> 16);
  for (Smoothing smoothing : everySmoothing()) {
    SCOPED_TRACE(smoothingName(smoothing));
    CoverageGlyph byIndex = fonts->glyphCoverage(std::uint16_t(a), smoothing);
    const CoverageGlyph byCharacter = fonts->coverageGlyph('a', smoothing);
    // Without hinting, a glyph asked for by index reports its unhinted advance, which may differ
    // from the character's. It is checked by itself and then overwritten, so that the comparison
    // below covers the rest.
    if (smoothing.hinting == Hinting::kNone) {
      EXPECT_EQ(byIndex.advance, unhintedAdvance);
      byIndex.advance = byCharacter.advance;
    }
    EXPECT_EQ(byIndex, byCharacter);
  }
  // A ligature glyph, which no character reaches, has ink; an index past the font's glyphs
  // has none.
  const FT_UInt ligature = FT_Get_Name_Index(direct.face(), "fi");
  // FreeType returns index 0 for a name it does not find, and that is the missing-glyph shape,
  // which could have ink too.
  ASSERT_NE(ligature, 0u);
  EXPECT_GT(fonts->glyphCoverage(std::uint16_t(ligature), {}).width, 0);
  // Valid indices end at num_glyphs - 1.
  const CoverageGlyph none = fonts->glyphCoverage(std::uint16_t(direct.face()->num_glyphs + 5), {});
  EXPECT_EQ(none.width, 0);
  EXPECT_TRUE(none.coverage.empty());
}

TEST(FreeTypeSmoothing, FontTablesComeFromTheSelectedFace) {
  auto fonts = dejaVuSansSelected();
  // Packs four letters with the first in the highest byte, so "cmap" is 0x636D6170. The array of
  // five admits only literals of four characters and their terminator.
  const auto tag = [](const char(&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
           std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
  };
  const std::vector<std::uint8_t> cmap = fonts->fontTable(tag("cmap"));
  ASSERT_GE(cmap.size(), 4u);
  // The version is the first two bytes, and their OR is zero only when both are.
  EXPECT_EQ(cmap[0] | cmap[1], 0) << "cmap version 0";
  // A table the face does not have comes back empty.
  EXPECT_TRUE(fonts->fontTable(tag("Qlet")).empty());
}

TEST(FreeTypeSmoothing, TheSystemOffersGreyscaleAndSubpixelAtEachHinting) {
  auto fonts = openFontSystem();
  const std::vector<Smoothing> offered = fonts->smoothings();
  // With nine entries and each of the nine pairs below found exactly once, nothing else can be in
  // the list, the desktop hinting included.
  ASSERT_EQ(offered.size(), 9u);
  for (PixelModel model : {PixelModel::kGreyscale, PixelModel::kSubpixelRgb, PixelModel::kSubpixelBgr})
    for (Hinting hinting : {Hinting::kNone, Hinting::kSlight, Hinting::kFull})
      EXPECT_EQ(std::count(offered.begin(), offered.end(), Smoothing{model, hinting}), 1)
          << smoothingName({model, hinting});
}

// The desktop's greyscale drawing is what the stored side pattern sets were built from: it
// must come out exactly as before smoothing could be chosen (this checksum was taken then, with
// Debian 12's FreeType 2.12 and fontconfig 2.14).
TEST(FreeTypeSmoothing, DesktopGreyscaleDrawsAsItAlwaysHas) {
  auto fonts = openWithWineFonts();
  std::uint64_t hash = 1469598103934665603ull;
  const auto mix = [&](long value) {
    // Takes the low four bytes, lowest first, so 269 goes in as 13, 1, 0, 0 and a negative offset
    // of -1 as four times 255. The multiplication wraps, and the result depends on the order of
    // the values.
    for (int i = 0; i < 4; ++i) hash = (hash ^ std::uint64_t((value >> (8 * i)) & 0xFF)) * 1099511628211ull;
  };
  for (const LogFont& lf :
       {faceAt("DejaVu Sans", 13), faceAt("DejaVu Sans", 8, 700), faceAt("Tahoma", 11, 400, true),
        faceAt("Liberation Serif", 13), faceAt("Nimbus Sans", 16)}) {
    // The faces are hashed in this order, and a machine that substitutes another for one of them
    // will generally give a different checksum.
    fonts->selectFont(lf);
    // The counter is wider than a byte because an unsigned char could never reach 256 and the loop
    // would not end.
    for (unsigned c = 32; c < 256; ++c) {
      const CoverageGlyph g = fonts->coverageGlyph(static_cast<unsigned char>(c));
      // Leaving the smoothing out must mean the same as a default Smoothing.
      EXPECT_EQ(fonts->coverageGlyph(static_cast<unsigned char>(c), Smoothing{}), g);
      // The box, advance and format are hashed before the coverage, so a glyph that only moves
      // changes the checksum as well.
      for (long value : {long(c), long(g.left), long(g.top), long(g.width), long(g.height), long(g.advance),
                         long(g.levels), long(g.channels)})
        mix(value);
      for (std::uint8_t level : g.coverage) mix(level);
    }
  }
  EXPECT_EQ(hash, 3261896090995315256ull);
}

}  // namespace
