/*
 * Checks how glyph pictures become database entries, how their units are thinned, and that a
 * written file gives them back. The glyph tests draw a shape with glyph, pass it with a unit from
 * unitFor to addGlyph, and mostly read the QFlex through collect, which tells whole glyphs (tail
 * 0) from kernels (any other tail). The thinning test calls finalUnits on units made by hand. The
 * last test stands apart: it checks which smoothings the recognition settings select.
 */
#include "capture/patterns/db_build.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "capture/patterns/arle_crc.h"
#include "capture/patterns/glyph_renderer.h"

namespace {

// A white 64 x 64 picture with black ink where `rows` have '#', the first row at the top
// and the first column at the reference column 2.
QBitmap glyph(std::initializer_list<const char*> rows, int top = 0) {
  QBitmap b;
  b.create(3, 64, 64);
  b.clear(0xFF);
  int y = top;
  for (const char* row : rows) {
    for (int x = 0; row[x]; ++x)
      if (row[x] == '#') b.setColour(2 + x, y, 0);
    ++y;
  }
  return b;
}

// Tail and offsets are not set here; the sorting test fills them in by hand afterwards.
QUnit unitFor(std::uint16_t font, char c) {
  QUnit u;
  u.font = font;
  u.character = std::uint8_t(c);
  u.size = 8;
  u.sizeX = 6;
  u.sizeY = 13;
  return u;
}

struct Collected {
  int whole = 0;
  int kernels = 0;
  std::vector<const QFlex::Entry*> entries;
};
Collected collect(const QFlex& flex) {
  Collected c;
  flex.forEach([&](const QFlex::Entry& e) {
    // Only the address is kept, so the flex must outlive the Collected and stay unchanged while it
    // is used.
    c.entries.push_back(&e);
    // Counts units, not entries: one entry shared by two fonts adds 2.
    for (const QUnit& u : e.units) (u.tail ? c.kernels : c.whole)++;
  });
  return c;
}

TEST(DbBuild, KernelWidths) {
  // The largest power of two not above the width, at most 8, with width 0 giving 1: width 3 gives
  // 2, width 7 gives 4 and width 11 gives 8.
  const int expected[] = {1, 1, 2, 2, 4, 4, 4, 4, 8, 8, 8, 60 > 8 ? 8 : 0};
  for (int w = 0; w < 12; ++w) EXPECT_EQ(kernelWidth(w), expected[w]) << w;
  EXPECT_EQ(kernelWidth(60), 8);
}

TEST(DbBuild, GlyphsNarrowerThanOrAsWideAsTheirKernelGiveNoKernel) {
  // Widths 1, 2, 4 and 8 equal their own kernel widths, so a kernel would only repeat the whole
  // glyph.
  for (const char* row : {"#", "##", "####", "########"}) {
    QFlex flex;
    addGlyph(flex, glyph({row, row}), unitFor(0, 'x'));
    const Collected c = collect(flex);
    EXPECT_EQ(c.whole, 1) << row;
    EXPECT_EQ(c.kernels, 0) << row;
  }
}

TEST(DbBuild, WholeEntryCarriesTheOriginOffset) {
  QFlex flex;
  // With top 3 the ink is at column 3 of row 3 and columns 2 and 3 of row 4. The leftmost column
  // comes first, so the origin is in row 4 although the topmost ink is in row 3.
  addGlyph(flex, glyph({".#", "##"}, 3), unitFor(0, 'x'));
  const Collected c = collect(flex);
  ASSERT_EQ(c.entries.size(), 1u);
  const QUnit u = c.entries[0]->units[0];
  EXPECT_EQ(u.offsetX, 0);  // first run: column 2 (reference 2), row 4
  EXPECT_EQ(u.offsetY, 4);
  EXPECT_EQ(u.tail, 0);
}

TEST(DbBuild, ThreeColumnGlyphGetsATwoColumnKernel) {
  QFlex flex;
  addGlyph(flex, glyph({"###", "#.#"}), unitFor(0, 'n'));
  const Collected c = collect(flex);
  EXPECT_EQ(c.whole, 1);
  ASSERT_EQ(c.kernels, 1);
  for (const QFlex::Entry* e : c.entries) {
    if (e->units[0].tail == 0) continue;
    // The kernel's bytes followed by `tail` more bytes are the whole glyph's bytes.
    const QArle kernelArle = QArle::copyOf(e->bytes, 0, 0);
    EXPECT_EQ(kernelArle.box().width, 2);
    for (const QFlex::Entry* w : c.entries)
      if (w->units[0].tail == 0) {
        EXPECT_EQ(w->bytes.size(), e->bytes.size() + e->units[0].tail);
        EXPECT_TRUE(std::equal(e->bytes.begin(), e->bytes.end(), w->bytes.begin()));
      }
  }
}

TEST(DbBuild, KernelOfASplitSymbolRunsToItsNextInkedColumn) {
  QFlex flex;
  // The kernel width for 6 columns is 4, but columns 1 to 3 are empty, so the kernel goes on to
  // the ink in column 4 and becomes 5 columns wide.
  addGlyph(flex, glyph({"#...##", "#....#"}), unitFor(0, '%'));  // width 6: columns 1..3 empty
  for (const QFlex::Entry* e : collect(flex).entries) {
    if (e->units[0].tail) {
      EXPECT_EQ(QArle::copyOf(e->bytes, 0, 0).box().width, 5);
    }
  }
}

TEST(DbBuild, SameShapesMergeAndKernelsWithTheSameTailAreKeptOnce) {
  QFlex flex;
  addGlyph(flex, glyph({"#", "#", "#"}), unitFor(0, 'l'));
  addGlyph(flex, glyph({"#", "#", "#"}), unitFor(2, 'l'));
  // The font is no part of the shape: both glyphs share one entry, which holds a unit for each
  // font.
  EXPECT_EQ(flex.count(), 1u);
  EXPECT_EQ(collect(flex).entries[0]->units.size(), 2u);

  QFlex kernels;
  addGlyph(kernels, glyph({"###", "#.#"}), unitFor(0, 'n'));
  addGlyph(kernels, glyph({"###", "#.#"}), unitFor(2, 'n'));      // same kernel, same tail
  addGlyph(kernels, glyph({"####", "#.##"}), unitFor(4, 'm'));    // width 4: no kernel
  addGlyph(kernels, glyph({"#####", "##..#"}), unitFor(6, 'w'));  // kernel 4 columns
  const Collected c = collect(kernels);
  // One kernel for the two n glyphs together and one for w; without the merging there would be 3.
  EXPECT_EQ(c.kernels, 2);
}

TEST(DbBuild, FinalSortThinsKernelUnitsByTail) {
  std::vector<QUnit> units;
  // Both units with tail 0 must survive, while the second 5 goes although its font differs: only
  // kernels are thinned, and by tail alone.
  for (int tail : {7, 5, 0, 5, 0}) {
    QUnit u = unitFor(std::uint16_t(units.size() * 2), 'a');
    u.tail = std::uint8_t(tail);
    units.push_back(u);
  }
  std::vector<int> tails;
  for (const QUnit& u : QFlex::finalUnits(units)) tails.push_back(u.tail);
  EXPECT_EQ(tails, (std::vector<int>{0, 0, 5, 7}));

  // Larger offsets first, plain and underlined fonts together.
  std::vector<QUnit> order;
  // The larger offsetY puts c first. Then a and b tie on offset, and b with font 2 must precede a
  // with font 3, against both their input order and their characters.
  QUnit a = unitFor(3, 'a'), b = unitFor(2, 'b'), c = unitFor(2, 'c');
  a.offsetY = 1;
  b.offsetY = 1;
  c.offsetY = 2;
  order = QFlex::finalUnits({a, b, c});
  EXPECT_EQ(order[0].character, 'c');
  EXPECT_EQ(order[1].character, 'b');
  EXPECT_EQ(order[2].character, 'a');
}

TEST(DbBuild, WrittenFileAnswersEveryEntry) {
  QFlex flex;
  // Widths 1, 2, 3 and 5: the first two give whole entries only, the other two also a kernel, so
  // the file is asked for both kinds.
  const char* shapes[][3] = {
      {"#", "#", "#"}, {"##", "#.", "##"}, {"###", "#.#", "###"}, {"#.#.#", "#####", "#...#"}};
  std::uint16_t font = 0;
  for (auto& s : shapes) addGlyph(flex, glyph({s[0], s[1], s[2]}), unitFor(font += 2, 'a'));
  QFontTable fonts;
  const std::string path = (std::filesystem::temp_directory_path() / "qlet_flex.Pat").string();
  QPatBuild writer;
  flex.writeTo(writer, path, fonts);
  QPatBase db;
  db.load(path, false);
  flex.forEach([&](const QFlex::Entry& e) {
    const QPatLookup found = db.lookup(e.crc);
    // Compares with the thinned units, because finalUnits may drop kernels that repeat a tail. The
    // lookup may return further units; each expected one only has to be among them.
    for (const QUnit& u : QFlex::finalUnits(e.units))
      EXPECT_NE(std::find(found.units.begin(), found.units.end(), u), found.units.end());
  });
}

}  // namespace

namespace {

// The side sets a build writes: the platform's own, or what the settings name.
TEST(DbBuild, SettingsChooseTheSmoothingsOfTheSideSets) {
  const std::vector<Smoothing> native = {{PixelModel::kGreyscale, Hinting::kNone},
                                         {PixelModel::kGreyscale, Hinting::kFull},
                                         {PixelModel::kSubpixelRgb, Hinting::kNone},
                                         {PixelModel::kSubpixelRgb, Hinting::kFull}};
  // The default-constructed Smoothing serves as greyscale with desktop hinting, so changing its
  // defaults changes what these cases expect.
  const Smoothing greyDesktop{}, rgbDesktop{PixelModel::kSubpixelRgb, Hinting::kDesktop},
      bgrDesktop{PixelModel::kSubpixelBgr, Hinting::kDesktop};
  struct Case {
    const char* greyscale;
    const char* hinting;
    const char* subpixel;
    // Compared element by element, so order counts: "Full, none" must still give no hinting before
    // full hinting, whatever the order and letter case of the words.
    std::vector<Smoothing> wanted;
  } cases[] = {
      {"", "", "", native},
      {"0", "", "", {}},
      {"1", "desktop", "", {greyDesktop, rgbDesktop}},
      {"", "Full, none", "0", {native[0], native[1]}},
      {"", "light", "bgr", {{PixelModel::kGreyscale, Hinting::kSlight}, {PixelModel::kSubpixelBgr, Hinting::kSlight}}},
      {"", "desktop", "rgb bgr", {greyDesktop, rgbDesktop, bgrDesktop}},
      {"", "sharp", "sideways", native},  // words the engine does not know keep the platform's choice
  };
  for (const Case& c : cases) {
    const SettingReader reader = [&](const std::string& key) {
      if (key == "Recognition|Greyscale") return std::string(c.greyscale);
      if (key == "Recognition|Hinting") return std::string(c.hinting);
      if (key == "Recognition|Subpixel") return std::string(c.subpixel);
      return std::string();
    };
    EXPECT_EQ(wantedSmoothings(reader, native), c.wanted) << c.greyscale << "|" << c.hinting << "|" << c.subpixel;
  }
}

}  // namespace
