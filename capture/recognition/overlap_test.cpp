// The reading of glyphs that share columns, on a made-up face whose glyphs are drawn as text
// pictures, row 0 being the reference row and column 0 the reference column.
#include "capture/recognition/overlap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "capture/patterns/font_table.h"
#include "capture/recognition/arline.h"
#include "capture/recognition/tegra.h"

namespace {

constexpr QSize kSize = 10;

struct Glyph {
  char c;
  int advance;
  std::vector<std::string> rows;
};

// Font 0 draws the glyphs; further fonts (`fonts` in all) are in the table but draw nothing.
class PictureFace : public GlyphSource {
 public:
  explicit PictureFace(std::vector<Glyph> glyphs, int fonts = 1) : glyphs_(std::move(glyphs)) {
    for (int f = 0; f < fonts; ++f) {
      QFontRecord record;
      record.number = std::uint16_t(f);
      record.sizes.add(kSize);
      record.desc.textHeight[kSize - 1] = 12;
      fonts_.add(record);
    }
    fonts_.pad();
  }
  QPatLookup lookup(std::uint32_t) override { return {}; }
  QArle render(const QUnit&) override { return {}; }
  std::vector<RenderedGlyph> renderFont(std::uint16_t font, QSize size) override {
    ++drawn;
    std::vector<RenderedGlyph> out;
    if (font != 0) return out;
    for (const Glyph& g : glyphs_) {
      // Drawn as the build draws: the reference point at column 2 of the picture.
      QArle arle = QArle::fromRuns(runsOf(g.rows, 2, 0));
      QUnit unit;
      unit.font = font;
      unit.character = std::uint8_t(g.c);
      unit.size = size;
      unit.offsetX = std::int8_t(arle.originX() - 2);
      unit.offsetY = std::int8_t(arle.originY());
      unit.sizeX = std::uint8_t(g.advance);
      unit.sizeY = 12;
      out.push_back({unit, std::move(arle)});
    }
    return out;
  }
  const QFontTable& fontTable() const override { return fonts_; }

  static std::vector<QRun> runsOf(const std::vector<std::string>& rows, int x, int y) {
    std::vector<QRun> runs;
    for (std::size_t c = 0; c < rows.front().size(); ++c)
      for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r][c] == '#' && (r == 0 || rows[r - 1][c] != '#')) {
          std::size_t e = r;
          while (e < rows.size() && rows[e][c] == '#') ++e;
          runs.push_back({x + int(c), y + int(r), int(e - r)});
        }
    return runs;
  }
  int drawn = 0;

 private:
  std::vector<Glyph> glyphs_;
  QFontTable fonts_;
};

// Three glyphs whose side bearings let them overlap: a "v" that leans into what follows, an
// "o", a "j" whose tail reaches left, and a quote. The "w" is two "v" drawn two columns apart,
// so a "vv" pair that close must read as the one glyph.
std::vector<Glyph> faceGlyphs() {
  return {
      {'v', 4, {"......", "......", "#...#.", "#...#.", ".#.#..", "..#...", "......", "......"}},
      {'w', 6, {"........", "........", "#.#.#.#.", "#.#.#.#.", ".#.#.#..", "..#.#...", "........", "........"}},
      {'o', 4, {"....", "....", ".##.", "#..#", "#..#", ".##.", "....", "...."}},
      {'j', 2, {"..#", "...", "..#", "..#", "..#", "..#", "..#", "##."}},
      {'\'', 2, {"#", "#", ".", ".", ".", ".", ".", "."}},
  };
}

// The runs of a line picture: the glyphs drawn at the given reference columns, reference row 2.
std::vector<QRun> runsOf(const std::vector<std::pair<char, int>>& placed, const std::vector<Glyph>& glyphs) {
  std::map<std::pair<int, int>, bool> pixels;
  for (const auto& [c, x] : placed)
    for (const Glyph& g : glyphs)
      if (g.c == c)
        for (const QRun& r : PictureFace::runsOf(g.rows, x, 2))
          for (int y = r.y; y < r.y + r.length; ++y) pixels[{r.x, y}] = true;
  std::vector<QRun> runs;
  for (const auto& [xy, on] : pixels) runs.push_back({xy.first, xy.second, 1});
  return runs;
}

InkStretch lineOf(const std::vector<std::pair<char, int>>& placed, const std::vector<Glyph>& glyphs) {
  return *InkStretch::of(runsOf(placed, glyphs), 0, 1000);
}

std::string textOf(const OverlapExplanation& e) {
  std::string t;
  for (const OverlapGlyph& g : e.glyphs) t += char(g.units.front().character);
  return t;
}

TEST(OverlapReader, ExplainsInkSharedByGlyphsAtTheirOwnColumns) {
  struct Case {
    std::vector<std::pair<char, int>> placed;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{{'v', 10}, {'o', 12}}, "vo"},              // closer than the advance, sharing a column
      {{{'o', 10}, {'j', 12}}, "oj"},              // the tail reaches under the "o"
      {{{'j', 10}, {'v', 12}, {'o', 15}}, "jvo"},  // three in a row
      {{{'v', 10}, {'v', 12}}, "w"},               // one glyph rather than two
      {{{'\'', 10}, {'o', 10}}, "'o"},             // stacked in one column
  };
  const std::vector<Glyph> glyphs = faceGlyphs();
  for (const Case& c : cases) {
    PictureFace source(glyphs);
    OverlapReader reader(source);
    const OverlapFace face{0, kSize, 2, true};
    const std::optional<OverlapExplanation> e = reader.explain(lineOf(c.placed, glyphs), {&face, 1});
    ASSERT_TRUE(e) << c.text;
    EXPECT_EQ(textOf(*e), c.text);
    if (c.text != "w") {
      for (std::size_t i = 0; i < e->glyphs.size(); ++i) EXPECT_EQ(e->glyphs[i].bx, c.placed[i].second) << c.text;
    }
    // The face's row must be the line's: one row lower, nothing fits.
    const OverlapFace lower{0, kSize, 3, true};
    EXPECT_FALSE(reader.explain(lineOf(c.placed, glyphs), {&lower, 1})) << c.text;
  }
}

TEST(OverlapReader, EveryPixelMustBeExplained) {
  const std::vector<Glyph> glyphs = faceGlyphs();
  PictureFace source(glyphs);
  OverlapReader reader(source);
  const OverlapFace face{0, kSize, 2, true};
  InkStretch s = lineOf({{'v', 10}, {'o', 12}}, glyphs);
  ASSERT_TRUE(reader.explain(s, {&face, 1}));
  ASSERT_EQ(s.ink[1] & (1u << 3), 0u);
  s.ink[1] |= 1u << 3;  // one stray pixel beside the "v"
  EXPECT_FALSE(reader.explain(s, {&face, 1}));

  // A caret through the glyphs, in the text colour or inverting them: its column is left out,
  // and the glyphs' own pixels there need not be ink.
  for (const bool inverted : {false, true}) {
    InkStretch caret = lineOf({{'v', 10}, {'o', 12}}, glyphs);
    caret.ink[2] = inverted ? 0xFF ^ caret.ink[2] : 0xFF;
    EXPECT_FALSE(reader.explain(caret, {&face, 1}));
    const std::vector<int> columns = caretColumns(caret, caret.top, caret.top + 8);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front(), 2) << inverted;  // reaching both ends ranks first
    caret.free[2] = ~0ull;
    const std::optional<OverlapExplanation> e = reader.explain(caret, {&face, 1});
    ASSERT_TRUE(e) << inverted;
    EXPECT_EQ(textOf(*e), "vo");
  }

  // An inverted caret falls apart where it crosses the glyphs; its piece above them may go to
  // another line. What is left still marks the column, where no neighbour reaches the bottom row.
  InkStretch piece = lineOf({{'v', 10}, {'o', 12}}, glyphs);
  piece.ink[2] = 0xC0;
  const std::vector<int> columns = caretColumns(piece, piece.top, piece.top + 8);
  EXPECT_NE(std::find(columns.begin(), columns.end(), 2), columns.end());
}

TEST(OverlapReader, UnderACaretTheReadingWithLessInkStands) {
  // "h" is "n" with a stem: with a caret over the stem both explain the pixels, and what lies
  // under the caret is unknown, so the glyph that needs none of it there wins.
  const std::vector<Glyph> glyphs = {
      {'h', 4, {"#..", "#..", "#..", "##.", "#.#", "#.#", "...", "..."}},
      {'n', 4, {"...", "...", "...", "##.", "#.#", "#.#", "...", "..."}},
  };
  PictureFace source(glyphs);
  OverlapReader reader(source);
  const OverlapFace face{0, kSize, 2, true};
  for (const char drawn : {'n', 'h'}) {
    InkStretch s = lineOf({{drawn, 10}, {'n', 14}}, glyphs);
    s.ink[0] = 0xFF;
    s.free[0] = ~0ull;
    const std::optional<OverlapExplanation> e = reader.explain(s, {&face, 1});
    ASSERT_TRUE(e) << drawn;
    EXPECT_EQ(textOf(*e), "nn") << drawn;
  }
}

TEST(OverlapReader, AStretchNoTextMadeCostsBoundedWork) {
  // A solid block: every glyph fits anywhere inside it, so explanations abound and none is
  // exact at its edges. The search must give up within its bound, and a row the line does not
  // tell must not multiply the work without limit.
  std::vector<Glyph> glyphs = faceGlyphs();
  glyphs.push_back({'l', 2, {"#", "#", "#", "#", "#", "#", "#", "."}});
  glyphs.push_back({'.', 2, {".", ".", ".", ".", ".", ".", "#", "."}});
  PictureFace source(glyphs);
  OverlapReader reader(source);
  std::vector<QRun> runs;
  for (int x = 0; x < 60; ++x) runs.push_back({x, 0, 8});
  const InkStretch block = *InkStretch::of(runs, 0, 60);
  const OverlapFace faces[] = {{0, kSize, 0, true}, {0, kSize, 0, false}};
  reader.explain(block, faces);
  EXPECT_LE(reader.placementsTried(), 8 * 60000 + 100000);
  EXPECT_EQ(source.drawn, 1) << "a face is drawn once per recognition";
}

}  // namespace

namespace {

TEST(OverlapReader, GlyphsStandWithinTheKerningAllowanceOfTheAdvance) {
  // The face's text is 12 rows high: a glyph may stand 3 columns from the advance before it,
  // nearer ("vo" above is 2 columns in) or further.
  ASSERT_EQ(kerningAllowance(12), 3);
  EXPECT_EQ(kerningAllowance(6), 2);
  EXPECT_EQ(kerningAllowance(40), 10);
  struct Case {
    int second;  // reference column of the second "o"; the first stands at 10, advance 4
    bool read;
  };
  const std::vector<Case> cases = {{17, true}, {18, false}, {11, true}, {20, false}};
  const std::vector<Glyph> glyphs = faceGlyphs();
  for (const Case& c : cases) {
    PictureFace source(glyphs);
    OverlapReader reader(source);
    const OverlapFace face{0, kSize, 2, true};
    const std::optional<OverlapExplanation> e = reader.explain(lineOf({{'o', 10}, {'o', c.second}}, glyphs), {&face, 1});
    EXPECT_EQ(bool(e), c.read) << c.second;
    if (e) {
      EXPECT_EQ(textOf(*e), "oo") << c.second;
    }
  }
}

TEST(OverlapReader, AGlyphInsideTheOthersInkIsNoEvidence) {
  // A grave accent with a wide advance could bridge two stems too far apart, standing where the
  // first stem already draws its ink: it explains nothing of its own, so nothing reads. Drawn
  // where its ink is its own, it reads.
  const std::vector<Glyph> glyphs = {
      {'l', 2, {"#", "#", "#", "#", "#", "#", "#", "."}},
      {'`', 6, {"#", "#", ".", ".", ".", ".", ".", "."}},
  };
  struct Case {
    std::vector<std::pair<char, int>> placed;
    std::string text;  // empty: nothing explains it
  };
  const std::vector<Case> cases = {
      {{{'l', 10}, {'l', 18}}, ""},
      {{{'l', 10}, {'`', 12}, {'l', 18}}, "l`l"},
  };
  for (const Case& c : cases) {
    PictureFace source(glyphs);
    OverlapReader reader(source);
    const OverlapFace face{0, kSize, 2, true};
    const std::optional<OverlapExplanation> e = reader.explain(lineOf(c.placed, glyphs), {&face, 1});
    EXPECT_EQ(e ? textOf(*e) : "", c.text);
  }
}

// A line of one colour made of the given runs, as the line builder makes it.
QArline arlineOf(std::vector<QRun> runs) {
  QArline line;
  line.colour = 0xFFFFFF;
  line.x0 = line.y0 = INT32_MAX;
  line.x1 = line.y1 = INT32_MIN;
  for (const QRun& r : runs) {
    line.x0 = std::min(line.x0, r.x), line.x1 = std::max(line.x1, r.x + 1);
    line.y0 = std::min(line.y0, r.y), line.y1 = std::max(line.y1, r.y + r.length);
  }
  const QArle arle = QArle::fromRuns(std::move(runs));
  line.bytes.assign(arle.begin(), arle.end());
  line.originX = arle.originX();
  line.originY = arle.originY();
  return line;
}

TEST(OverlapReaderWords, OnlyWordsBesideTextTheSearchReadAreReadAgain) {
  // A white check box's interior and a hollow box, on a line where the search read nothing,
  // beside white text of the face in `others` elsewhere in the picture: nothing is read in them,
  // even where the face's glyphs could explain the ink ("jvo" drawn in the face). The same "jvo"
  // beside a word the search read on the line (in a face of its own, font 1) reads in the
  // borrowed face; far along the line from that word (beyond two text heights of blank), it
  // is something else on the same row and reads in no face.
  const std::vector<Glyph> glyphs = faceGlyphs();
  std::vector<QRun> solid, hollow;
  for (int x = 40; x < 46; ++x) solid.push_back({x, 3, 6});
  for (int x = 60; x < 66; ++x)
    if (x == 60 || x == 65)
      hollow.push_back({x, 3, 6});
    else
      hollow.push_back({x, 3, 1}), hollow.push_back({x, 8, 1});
  const std::vector<QRun> text = runsOf({{'j', 10}, {'v', 12}, {'o', 15}}, glyphs);
  const OverlapFace borrowed{0, kSize, 0, false};

  struct Case {
    bool boxes;
    int readAt;  // column of the word the search read, -1 for none
    std::string read;
  };
  const std::vector<Case> cases = {
      {true, -1, ""}, {true, 4, "Ijvo"}, {false, 30, "jvoI"}, {false, 60, "I"}};
  for (const Case& c : cases) {
    std::vector<QRun> runs = text;
    std::vector<PlacedUnit> units;
    std::vector<LineWord> words = {{10, c.boxes ? 40 : c.readAt, 0, 20, 0, 0, false}};
    if (c.boxes) {
      runs.insert(runs.end(), solid.begin(), solid.end());
      runs.insert(runs.end(), hollow.begin(), hollow.end());
      words.push_back({40, 60, 20, 40, 0, 0, false});
      words.push_back({60, 70, 40, 60, 0, 0, false});
    }
    if (c.readAt >= 0) {
      // The read word: one unit of font 1, which draws nothing.
      runs.push_back({c.readAt, 3, 6});
      PlacedUnit u;
      u.unit.font = 1;
      u.unit.size = kSize;
      u.unit.character = 'I';
      u.unit.sizeX = 2;
      u.x = c.readAt;
      u.y = 3;
      units.push_back(u);
      const LineWord read{c.readAt, c.readAt + 6, 100, 110, 0, 1, true};
      if (c.readAt < 10)
        words.insert(words.begin(), read);
      else
        words.push_back(read);
    }
    const QArline line = arlineOf(runs);
    PictureFace source(glyphs, 2);
    OverlapReader reader(source);
    readWords(reader, line, words, {}, {&borrowed, 1}, units);
    std::string read;
    for (const PlacedUnit& u : units) read += char(u.unit.character);
    EXPECT_EQ(read, c.read) << c.readAt;
  }
}

}  // namespace
