// The font system on this platform, and the proof that GDI and FreeType agree: both
// render Wine's Tahoma into the same glyph pictures, kept in a fixture that GDI wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>
#include <string>
#include <utility>

#include "capture/patterns/face_aliases.h"
#include "capture/patterns/font_system.h"
#include "capture/patterns/font_table.h"
#include "capture/patterns/qsize.h"

namespace {

std::unique_ptr<FontSystem> openWithWineFonts() {
  addFontDirectory("/usr/share/wine/fonts");
  return openFontSystem();
}

LogFont tahoma(QSize code, int logPixelsY, int weight = 400) {
  LogFont lf;
  lf.setFace("Tahoma");
  lf.weight = weight;
  logFontSizeOf(code, logPixelsY, lf.height, lf.width);
  return lf;
}

// One line per glyph: face, size code, weight, character code, advance, cell height and
// the ink as "row:first-last" runs.
std::string describeGlyph(FontSystem& fonts, QSize code, int weight, unsigned char c) {
  const char text[2] = {char(c), 0};
  const TextExtent one = fonts.textExtent(std::string_view(text, 1));
  const char twice[2] = {char(c), char(c)};
  const TextExtent two = fonts.textExtent(std::string_view(twice, 2));
  InkMask mask(64, 64);
  fonts.drawText(std::string_view(text, 1), 2, 0, mask);
  std::ostringstream out;
  out << "Tahoma " << int(code) << ' ' << weight << ' ' << int(c) << ' ' << (two.cx - one.cx) << ' '
      << one.cy;
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x)
      if (mask.at(x, y) && (x == 0 || !mask.at(x - 1, y))) {
        int end = x;
        while (end + 1 < mask.width && mask.at(end + 1, y)) ++end;
        out << ' ' << y << ':' << x << '-' << end;
      }
  return out.str();
}

std::string describeAll(FontSystem& fonts) {
  std::string all;
  for (QSize code : {QSize(8), QSize(10), QSize(12), QSize(20)})
    for (int weight : {400, 700}) {
      EXPECT_EQ(fonts.selectFont(tahoma(code, fonts.logPixelsY(), weight)), "Tahoma");
      for (unsigned c = 0x21; c < 0x7F; ++c)
        all += describeGlyph(fonts, code, weight, static_cast<unsigned char>(c)) + "\n";
    }
  return all;
}

TEST(FontSystem, DisplayHasNinetySixDotsPerInch) {
  auto fonts = openWithWineFonts();
  EXPECT_EQ(fonts->logPixelsY(), 96);
}

// Fonts are made in pixels: a chosen DPI changes the pixel heights of the size codes and
// nothing of the glyphs of a given LOGFONT; 0 goes back to the display's.
TEST(FontSystem, AChosenDpiChangesTheSizesNotTheGlyphs) {
  auto fonts = openWithWineFonts();
  const LogFont lf = tahoma(10, 144);
  EXPECT_EQ(lf.height, -20);
  auto draw = [&] {
    fonts->selectFont(lf);
    InkMask mask(120, 32);
    fonts->drawText("Quick fox", 2, 0, mask);
    return std::pair(fonts->textExtent("Quick fox").cx, mask);
  };
  const auto atDisplayDpi = draw();
  fonts->setLogPixelsY(144);
  EXPECT_EQ(fonts->logPixelsY(), 144);
  EXPECT_EQ(tahoma(10, fonts->logPixelsY()).height, -20);
  EXPECT_TRUE(draw() == atDisplayDpi);
  fonts->setLogPixelsY(0);
  EXPECT_EQ(fonts->logPixelsY(), 96);
}

TEST(FontSystem, EnumeratesTahomaWithItsStyles) {
  auto fonts = openWithWineFonts();
  bool found = false;
  for (const FontStyle& family : fonts->families(0)) {
    if (family.logFont.face() != "Tahoma") continue;
    found = true;
    EXPECT_TRUE(family.type & kTrueTypeFontType);
    bool regular = false, bold = false;
    for (const FontStyle& style : fonts->styles(family.logFont)) {
      EXPECT_EQ(style.logFont.face(), "Tahoma");
      regular |= style.logFont.weight == 400 && !style.logFont.italic;
      bold |= style.logFont.weight == 700 && !style.logFont.italic;
    }
    EXPECT_TRUE(regular);
    EXPECT_TRUE(bold);
  }
  EXPECT_TRUE(found);
}

// The system draws some other face for a face it does not have: the font table must see
// that and leave such a font out, or its patterns would be another face's.
TEST(FontSystem, AMissingFaceIsDrawnAsAnotherAndLeftOutOfTheTable) {
  auto fonts = openWithWineFonts();
  QFontDesc desc;
  desc.logFont.setFace("Qlet No Such Face");
  desc.logFont.weight = 400;
  desc.type = kTrueTypeFontType;
  const std::string chosen = selectFontAt(*fonts, desc, QSize(10));
  EXPECT_FALSE(chosen.empty());
  EXPECT_NE(chosen, "Qlet No Such Face");
  QByteSet sizes;
  sizes.add(10);
  std::string drawnAs;
  EXPECT_FALSE(measureMetrics(*fonts, desc, sizes, &drawnAs));
  EXPECT_EQ(drawnAs, chosen);
  desc.logFont.setFace("Tahoma");
  EXPECT_TRUE(measureMetrics(*fonts, desc, sizes));
}

// A name the system draws as another face: Wine and fontconfig both draw Arial as Liberation
// Sans; Wine reports the dialog alias as itself, but its own 'name' table says Tahoma. The
// table takes the face drawn.
TEST(FontSystem, AliasesResolveToTheFaceReallyDrawn) {
  auto fonts = openWithWineFonts();
  EXPECT_EQ(drawnFamily(*fonts, "Arial", 0), "Liberation Sans");
  EXPECT_EQ(drawnFamily(*fonts, "Tahoma", 0), "Tahoma");
#ifdef _WIN32
  EXPECT_EQ(drawnFamily(*fonts, "MS Shell Dlg", kDefaultCharSet), "Tahoma");
  const std::vector<std::string> substitutes = fonts->substituteNames();
  EXPECT_NE(std::find(substitutes.begin(), substitutes.end(), "MS Shell Dlg"), substitutes.end());
#endif
  QFilter filter = QFilter::defaults();
  filter.include[0] = parseFaceList("Arial");
  filter.sizes = parseSizeSet("10");
  const QFontTable table = QFontTable::build(*fonts, filter);
  ASSERT_EQ(table.count(), 1u);
  EXPECT_EQ(table.record(0).desc.logFont.face(), "Liberation Sans");
  EXPECT_EQ(filterAliases(*fonts, filter), (std::vector<FaceAlias>{{"Arial", "Liberation Sans"}}));
}

TEST(FontSystem, TextLineHoldsTheGlyphsDrawnOneByOne) {
  auto fonts = openWithWineFonts();
  for (int underline : {0, 1}) {
    LogFont lf = tahoma(10, fonts->logPixelsY());
    lf.underline = std::uint8_t(underline);
    fonts->selectFont(lf);
    const std::string text = "Quick fox, jumps!";
    InkMask line(200, 32);
    fonts->drawText(text, 2, 0, line);
    InkMask pieces(200, 32);
    int x = 2;
    for (char c : text) {
      fonts->drawText(std::string_view(&c, 1), x, 0, pieces);
      x += fonts->textExtent(std::string_view(&c, 1)).cx;
    }
    EXPECT_EQ(x - 2, fonts->textExtent(text).cx);
    for (int row = 0; row < line.height; ++row)
      for (int col = 0; col < line.width; ++col)
        if (line.at(col, row) != pieces.at(col, row))
          ADD_FAILURE() << "underline " << underline << ": pixel " << col << "/" << row << " line "
                        << int(line.at(col, row));
  }
}

// GDI under Wine writes the fixture (QLET_WRITE_GLYPH_FIXTURE=1); FreeType must match it.
TEST(FontSystem, GlyphsMatchTheGdiFixture) {
  auto fonts = openWithWineFonts();
  const std::string mine = describeAll(*fonts);
  if (std::getenv("QLET_WRITE_GLYPH_FIXTURE")) {
    std::ofstream(QLET_GLYPH_FIXTURE, std::ios::binary) << mine;
    GTEST_SKIP() << "fixture written";
  }
  std::ifstream in(QLET_GLYPH_FIXTURE, std::ios::binary);
  ASSERT_TRUE(in) << "missing fixture " << QLET_GLYPH_FIXTURE;
  std::stringstream expected;
  expected << in.rdbuf();
  std::istringstream a(expected.str()), b(mine);
  std::string lineA, lineB;
  int differences = 0;
  while (std::getline(a, lineA)) {
    ASSERT_TRUE(std::getline(b, lineB));
    if (lineA != lineB && ++differences <= 10) ADD_FAILURE() << "GDI:  " << lineA << "\nmine: " << lineB;
  }
  EXPECT_EQ(differences, 0);
}

// The font system keeps faces and sizes for reuse within bounds; drawing must not depend on
// what was selected before, however many faces and sizes come and go.
TEST(FontSystem, GlyphsDoNotDependOnTheSelectionsBefore) {
  auto fonts = openWithWineFonts();
  std::vector<LogFont> selections;
  for (const FontStyle& family : fonts->families(0)) {
    if (selections.size() >= 12 * 5) break;
    for (QSize code : {QSize(6), QSize(8), QSize(10), QSize(13), QSize(17)}) {
      LogFont lf = family.logFont;
      logFontSizeOf(code, fonts->logPixelsY(), lf.height, lf.width);
      selections.push_back(lf);
    }
  }
  ASSERT_GT(selections.size(), 40u) << "enough faces and sizes to go past every kept one";
  const auto drawAll = [&](FontSystem& system, const char* text, bool reversed) {
    std::vector<std::vector<std::uint8_t>> pictures(selections.size());
    for (std::size_t k = 0; k < selections.size(); ++k) {
      const std::size_t i = reversed ? selections.size() - 1 - k : k;
      system.selectFont(selections[i]);
      InkMask mask(96, 64);
      system.drawText(text, 2, 0, mask);
      pictures[i] = mask.ink;
      pictures[i].push_back(std::uint8_t(system.textExtent(text).cx));
    }
    return pictures;
  };
  // Each selection draws its glyphs right after it was made...
  const auto reference = drawAll(*openWithWineFonts(), "Ag&W", false);
  // ...or long after, coming back to it in another order with glyphs it has not drawn yet.
  drawAll(*fonts, "A", false);
  EXPECT_EQ(drawAll(*fonts, "Ag&W", true), reference);
  EXPECT_EQ(drawAll(*fonts, "Ag&W", false), reference);
}

// Smoothed glyphs: the box sits in the character cell, tight around the covered pixels, with
// the advance that measuring gives; asking again after other selections gives the same.
TEST(FontSystem, SmoothedGlyphsSitInTheirCellWithTheMeasuredAdvance) {
  auto fonts = openWithWineFonts();
  const std::string text = "AgW|.&j";
  std::vector<CoverageGlyph> first;
  for (const char* face : {"DejaVu Sans", "Tahoma", "Liberation Serif"})
    for (QSize code : {QSize(8), QSize(13)}) {
      LogFont lf = tahoma(code, fonts->logPixelsY());
      lf.setFace(face);
      lf.quality = 4;  // antialiased
      fonts->selectFont(lf);
      const int cell = fonts->textExtent("A").cy;
      int maxLevel = 0;  // some pixel of the text is (nearly) fully covered
      for (char c : text) {
        const CoverageGlyph g = fonts->coverageGlyph(static_cast<unsigned char>(c));
        SCOPED_TRACE(std::string(face) + " " + std::to_string(int(code)) + " '" + c + "'");
        ASSERT_GT(g.levels, 0);
        EXPECT_EQ(g.advance, fonts->textExtent(std::string_view(&c, 1)).cx);
        ASSERT_GT(g.width, 0);
        ASSERT_EQ(g.coverage.size(), std::size_t(g.width) * std::size_t(g.height));
        EXPECT_GE(g.top, 0);
        EXPECT_LE(g.top + g.height, cell);
        EXPECT_GT(g.left + g.width, 0);
        EXPECT_LT(g.left, g.advance + 4);
        bool top = false, bottom = false, left = false, right = false;
        for (int y = 0; y < g.height; ++y)
          for (int x = 0; x < g.width; ++x) {
            const int level = g.at(x, y);
            EXPECT_LE(level, g.levels);
            maxLevel = std::max(maxLevel, level);
            if (!level) continue;
            top |= y == 0;
            bottom |= y == g.height - 1;
            left |= x == 0;
            right |= x == g.width - 1;
          }
        EXPECT_TRUE(top && bottom && left && right) << "box not tight";
        first.push_back(g);
      }
      EXPECT_GE(maxLevel, first.back().levels * 3 / 4) << face << ' ' << int(code);
    }
  // Again, in another order of selections: the same glyphs.
  std::size_t k = first.size();
  for (const char* face : {"Liberation Serif", "Tahoma", "DejaVu Sans"})
    for (QSize code : {QSize(13), QSize(8)}) {
      LogFont lf = tahoma(code, fonts->logPixelsY());
      lf.setFace(face);
      lf.quality = 4;
      fonts->selectFont(lf);
      k -= text.size();
      for (std::size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(fonts->coverageGlyph(static_cast<unsigned char>(text[i])), first[k + i])
            << face << ' ' << text[i];
    }
}

}  // namespace
