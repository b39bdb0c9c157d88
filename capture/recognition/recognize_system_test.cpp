// End to end on this platform's font system (FreeType natively, GDI under Wine): pictures drawn
// with the fonts of the default filter are recognised back exactly, characters and attributes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "capture/general/format.h"
#include "capture/patterns/bitmap.h"
#include "capture/patterns/db_build.h"
#include "capture/patterns/font_table.h"
#include "capture/patterns/pat_file.h"
#include "capture/recognition/arline.h"
#include "capture/recognition/ars_set.h"
#include "capture/patterns/cut_processor.h"
#include "capture/recognition/out_text.h"
#include "capture/recognition/recognize.h"
#include "capture/recognition/tegra.h"

namespace {

// The fonts of the default filter and a database built from them, shared by every test.
class Engine {
 public:
  // The default filter's faces, and faces that both font systems have.
  static constexpr char kTestFaces[] =
      "MS Sans Serif,Arial*,Courier*,Terminal,Tahoma,DejaVu Sans,Liberation Serif";

  // One engine per face list, built at its first use.
  static Engine& get(const std::string& faces = kTestFaces) {
    static std::map<std::string, std::unique_ptr<Engine>> engines;
    std::unique_ptr<Engine>& engine = engines[faces];
    if (!engine) engine.reset(new Engine(faces));
    return *engine;
  }
  ~Engine() {
    database_.close();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  FontSystem& fonts() { return *fonts_; }
  const QFontTable& table() const { return database_.fontTable(); }
  GlyphSource& source() { return *source_; }
  const QPatBase& database() const { return database_; }
  // One number per distinct font record, with the sizes it was built at.
  const std::vector<std::pair<std::uint16_t, std::vector<QSize>>>& faces() const { return faces_; }
  // The first font whose face name is `name`.
  std::uint16_t font(const std::string& name) const {
    for (const auto& [number, sizes] : faces_)
      if (table().record(number).desc.name() == name) return number;
    ADD_FAILURE() << "no font " << name;
    return 0;
  }

 private:
  explicit Engine(const std::string& faces) {
    addFontDirectory("/usr/share/wine/fonts");
    fonts_ = openFontSystem();
    // Test cases run as processes of their own, side by side: each builds its own file.
    path_ = (std::filesystem::temp_directory_path() /
             ("qlet_recognize_system_" + std::to_string(std::random_device{}()) + ".Pat"))
                .string();
    const std::string& path = path_;
    QFilter filter = QFilter::defaults();
    filter.include[0] = parseFaceList(faces);
    const QFontTable built = QFontTable::build(*fonts_, filter);
    QFlex flex;
    for (std::size_t n = 0; n < built.count(); ++n) {
      if (n > 0 && built.offsetOf(n) == built.offsetOf(n - 1)) continue;
      const QFontRecord record = built.record(n);
      addFont(flex, *fonts_, built, record, {});
      std::vector<QSize> sizes;
      for (unsigned s = 1; s < 256; ++s)
        if (record.sizes.has(s)) sizes.push_back(QSize(s));
      faces_.emplace_back(std::uint16_t(n), sizes);
    }
    QPatBuild writer;
    flex.writeTo(writer, path, built);
    database_.load(path, true);
    source_ = std::make_unique<DatabaseGlyphSource>(database_, *fonts_);
  }

  std::string path_;
  std::unique_ptr<FontSystem> fonts_;
  QPatBase database_;
  std::unique_ptr<DatabaseGlyphSource> source_;
  std::vector<std::pair<std::uint16_t, std::vector<QSize>>> faces_;
};

struct Text {
  std::uint16_t font;
  QSize size;
  std::uint32_t colour;
  int x, y;  // top-left of the character cell
  std::string text;
};
struct Fill {
  int x0, y0, x1, y1;
  std::uint32_t colour;
};

QBitmap draw(int width, int height, std::uint32_t paper, const std::vector<Fill>& fills,
             const std::vector<Text>& texts, Engine& engine = Engine::get()) {
  QBitmap bitmap;
  bitmap.create(3, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.setColour(x, y, paper);
  for (const Fill& f : fills)
    for (int y = f.y0; y < f.y1; ++y)
      for (int x = f.x0; x < f.x1; ++x) bitmap.setColour(x, y, f.colour);
  for (const Text& t : texts) {
    InkMask mask(width, height);
    selectFontAt(engine.fonts(), engine.table().record(t.font).desc, t.size);
    engine.fonts().drawText(t.text, t.x, t.y, mask);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (mask.at(x, y)) bitmap.setColour(x, y, t.colour);
  }
  return bitmap;
}

int cellHeight(std::uint16_t font, QSize size, Engine& engine = Engine::get()) {
  selectFontAt(engine.fonts(), engine.table().record(font).desc, size);
  return engine.fonts().textExtent("Xg").cy;
}

// Two fonts that draw a text identically cannot be told apart: either answer is right.
bool drawAlike(std::uint16_t a, std::uint16_t b, QSize size, const std::string& text) {
  if (a == b) return true;
  const auto picture = [&](std::uint16_t font) {
    const QBitmap bitmap =
        draw(8 * int(text.size()) * 4 + 16, 64, 0xFFFFFF, {}, {{font, size, 0, 2, 0, text}});
    return cutGlyph(bitmap);
  };
  const QArle pa = picture(a), pb = picture(b);
  return pa.equals(pb) && pa.originX() == pb.originX() && pa.originY() == pb.originY();
}

// A recognition with statistics of its own.
std::vector<QOutChar> recognise(GlyphSource& source, const QBitmap& bitmap,
                                const RecognitionSettings& settings, RecognitionTotals* totals = nullptr) {
  RecognitionStatistics statistics;
  return recognizeBitmap(source, bitmap, settings, statistics, totals);
}

std::vector<QOutChar> recognise(const QBitmap& bitmap, RecognitionSettings settings = {}) {
  return recognise(Engine::get().source(), bitmap, settings);
}

std::string describe(const std::vector<QOutChar>& records) {
  std::string out;
  for (const QOutChar& r : records)
    out += r.isCharacter() ? qlet::Format("'%c' %d/%d f%d s%d %06X\n", char(r.code), +r.x, +r.y,
                                          int(r.fontNumber), int(r.sizeCode), +r.colour)
                           : qlet::Format("code %d at %d/%d w%d breaks %d flags %d\n", int(r.code), +r.x,
                                          +r.y, int(r.width), int(r.breaks), int(r.flags));
  return out;
}

// Every character of the row drawn by `t` has its font (or one drawn alike), size and colour.
void expectAttributes(const std::vector<QOutChar>& records, const Text& t, int rowTop, int rowBottom) {
  for (const QOutChar& r : records) {
    if (!r.isCharacter() || r.y < rowTop || r.y >= rowBottom) continue;
    EXPECT_EQ(r.sizeCode, t.size) << char(r.code);
    EXPECT_EQ(+r.colour, t.colour) << char(r.code);
    EXPECT_TRUE(drawAlike(r.fontNumber, t.font, t.size, t.text))
        << char(r.code) << " read in " << Engine::get().table().record(r.fontNumber).desc.name()
        << ", drawn in " << Engine::get().table().record(t.font).desc.name();
  }
}

TEST(RecognizeSystem, DefaultFilterHasFontsToTest) {
  for (const auto& [number, sizes] : Engine::get().faces())
    std::printf("font %d: %s, %d sizes\n", int(number),
                Engine::get().table().record(number).desc.name().c_str(), int(sizes.size()));
  ASSERT_GE(Engine::get().faces().size(), 2u);
}

// The reading of overlapping glyphs draws whole fonts; an engine keeps them between
// recognitions, and what it hands out again must be what the font system draws.
TEST(RecognizeSystem, FontsKeptForLaterRecognitionsAreTheFontsDrawn) {
  Engine& engine = Engine::get();
  RenderedFontCache kept;
  DatabaseGlyphSource first(engine.database(), engine.fonts(), {}, &kept);
  DatabaseGlyphSource later(engine.database(), engine.fonts(), {}, &kept);
  for (const auto& [font, sizes] : engine.faces()) {
    const QSize size = sizes.front();
    const std::vector<RenderedGlyph> drawn = engine.source().renderFont(font, size);
    ASSERT_FALSE(drawn.empty());
    first.renderFont(font, size);
    const std::vector<RenderedGlyph> again = later.renderFont(font, size);
    ASSERT_EQ(again.size(), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_TRUE(again[i].unit == drawn[i].unit) << i;
      EXPECT_TRUE(again[i].arle.equals(drawn[i].arle)) << i;
      EXPECT_EQ(again[i].arle.originX(), drawn[i].arle.originX());
      EXPECT_EQ(again[i].arle.originY(), drawn[i].arle.originY());
    }
  }
  EXPECT_GT(kept.bytes(), 0u);
}

// Every font of the default filter at each of its sizes.
TEST(RecognizeSystem, EveryFontAtEverySizeReadsBack) {
  const std::vector<std::string> lines = {"The quick brown fox jumps", "over the lazy dog 0123456789",
                                          "Pack my box with five dozen jugs"};
  for (const auto& [font, sizes] : Engine::get().faces()) {
    for (QSize size : sizes) {
      const int h = cellHeight(font, size);
      std::vector<Text> texts;
      for (std::size_t i = 0; i < lines.size(); ++i)
        texts.push_back({font, size, 0x000000, 4, 4 + int(i) * h, lines[i]});
      const QBitmap bitmap = draw(640, 8 + 3 * h + 4, 0xFFFFFF, {}, texts);
      const std::vector<QOutChar> records = recognise(bitmap);
      const std::string name = Engine::get().table().record(font).desc.name();
      EXPECT_EQ(RecordsToText(records, "\n"), lines[0] + "\n" + lines[1] + "\n" + lines[2])
          << name << " size " << int(size) << "\n"
          << describe(records);
      for (std::size_t i = 0; i < texts.size(); ++i)
        expectAttributes(records, texts[i], texts[i].y - 4, texts[i].y + h);
    }
  }
}

}  // namespace

namespace {

struct Scene {
  std::uint16_t font;
  QSize size;
  int h;      // cell height
  int space;  // advance of a blank
  std::string face;
};
Scene tahoma8() {
  Engine& engine = Engine::get();
  const std::uint16_t font = engine.font("Tahoma");
  const QSize size = 8;
  selectFontAt(engine.fonts(), engine.table().record(font).desc, size);
  const int space = engine.fonts().textExtent("a b").cx - engine.fonts().textExtent("ab").cx;
  return {font, size, cellHeight(font, size), space, "Tahoma"};
}
int advance(const Scene& s, const std::string& text) {
  Engine& engine = Engine::get();
  selectFontAt(engine.fonts(), engine.table().record(s.font).desc, s.size);
  return engine.fonts().textExtent(text).cx;
}

TEST(RecognizeSystem, ColoursOnBackgroundsAndBoxes) {
  const Scene s = tahoma8();
  const int row = s.h + 8;
  const std::vector<Text> texts = {{s.font, s.size, 0x0000FF, 6, 4, "Blue text on white"},
                                   {s.font, s.size, 0xC00000, 6, 4 + row, "Red text on yellow"},
                                   {s.font, s.size, 0xFFFFFF, 6, 4 + 2 * row, "White text on a dark box"},
                                   {s.font, s.size, 0x008000, 6, 4 + 3 * row, "Green on grey"}};
  const std::vector<Fill> fills = {{0, row, 300, 2 * row, 0xFFFF00},
                                   {0, 2 * row, 300, 3 * row, 0x202060},
                                   {0, 3 * row, 300, 4 * row, 0xC0C0C0}};
  const std::vector<QOutChar> records = recognise(draw(300, 4 * row, 0xFFFFFF, fills, texts));
  EXPECT_EQ(RecordsToText(records, "\n"),
            "Blue text on white\nRed text on yellow\nWhite text on a dark box\nGreen on grey")
      << describe(records);
  for (const Text& t : texts) expectAttributes(records, t, t.y - 4, t.y + s.h);
}

TEST(RecognizeSystem, TwoColoursOnOneRowAreOneRowMergedByPosition) {
  const Scene s = tahoma8();
  const std::vector<Text> texts = {{s.font, s.size, 0xC00000, 4, 4, "Red"},
                                   {s.font, s.size, 0x0000C0, 4 + advance(s, "Red "), 4, "Blue"},
                                   {s.font, s.size, 0xC00000, 4 + advance(s, "Red Blue  "), 4, "again"}};
  const std::vector<QOutChar> records = recognise(draw(200, s.h + 8, 0xFFFFFF, {}, texts));
  EXPECT_EQ(RecordsToText(records, "\n"), "Red Blue  again") << describe(records);
  const int blueFrom = 4 + advance(s, "Red "), blueTo = 4 + advance(s, "Red Blue");
  for (const QOutChar& r : records) {
    if (!r.isCharacter()) continue;
    EXPECT_EQ(+r.colour, r.x >= blueFrom && r.x < blueTo ? 0x0000C0u : 0xC00000u) << char(r.code);
  }
}

TEST(RecognizeSystem, IndentationEmptyLinesAndSpaces) {
  const Scene s = tahoma8();
  const std::vector<Text> texts = {{s.font, s.size, 0, 4, 4, "First line of text"},
                                   {s.font, s.size, 0, 4 + 2 * s.space, 4 + s.h, "indented by two"},
                                   {s.font, s.size, 0, 4, 4 + 4 * s.h, "after two empty lines"},
                                   {s.font, s.size, 0, 4, 4 + 5 * s.h, "one two   three    four"}};
  const std::vector<QOutChar> records = recognise(draw(300, 8 + 6 * s.h, 0xFFFFFF, {}, texts));
  EXPECT_EQ(RecordsToText(records, "\n"),
            "First line of text\n  indented by two\n\n\nafter two empty lines\none two   three    four")
      << describe(records);
  for (const QOutChar& r : records) {
    if (r.isBlank()) {
      EXPECT_EQ(r.flags, 1) << "whole spaces only";
    }
  }
}

// Capital I, small l and digit 1: Liberation Sans draws I and l alike, and the rules pick by
// the neighbours (small l between small letters, capital I before a word at a line start); the
// other faces draw them apart and must not be misled by the rules.
TEST(RecognizeSystem, IlAnd1AreToldApartByTheirNeighbours) {
  const std::vector<std::string> lines = {"all ill hill", "1 10 111", "Illinois Ill", "I am still 11"};
  const std::string expected = "all ill hill\n1 10 111\nIllinois Ill\nI am still 11";
  for (const std::string face : {"Liberation Sans", "Tahoma", "DejaVu Sans", "Liberation Serif"}) {
    Engine& engine = Engine::get(face);
    const std::uint16_t font = engine.font(face);
    const int h = cellHeight(font, 8, engine);
    std::vector<Text> texts;
    for (std::size_t i = 0; i < lines.size(); ++i) texts.push_back({font, 8, 0, 4, 4 + int(i) * h, lines[i]});
    const QBitmap bitmap = draw(300, 8 + int(lines.size()) * h, 0xFFFFFF, {}, texts, engine);
    EXPECT_EQ(RecordsToText(recognise(engine.source(), bitmap, {}), "\n"), expected) << face;
    if (face == "Liberation Sans") {
      RecognitionSettings raw;
      raw.il1BySpacing = raw.il1BySyntax = raw.il1ByFontAndColor = false;
      EXPECT_NE(RecordsToText(recognise(engine.source(), bitmap, raw), "\n"), expected)
          << "without the rules every alternative comes out";
    }
  }
}

// The statistics of a recognition go only to the statistics it is given, and add up there: two
// engines each keep their own.
TEST(RecognizeSystem, StatisticsAddUpInTheOnesGivenOnly) {
  const Scene s = tahoma8();
  const QBitmap bitmap =
      draw(300, 8 + s.h, 0xFFFFFF, {}, {{s.font, s.size, 0, 4, 4, "Statistics of one engine"}});
  const auto searches = [](const RecognitionStatistics& statistics) {
    long n = 0;
    for (const auto& byDepth : statistics.search.counts)
      for (long count : byDepth) n += count;
    return n;
  };
  RecognitionStatistics first, second;
  EXPECT_EQ(RecordsToText(recognizeBitmap(Engine::get().source(), bitmap, {}, first), "\n"),
            "Statistics of one engine");
  const RecognitionStatistics once = first;
  EXPECT_GT(once.flyLookedUpBytes, 0u);
  EXPECT_GT(searches(once), 0);
  EXPECT_EQ(second.flyLookedUpBytes, 0u);
  EXPECT_EQ(searches(second), 0);

  recognizeBitmap(Engine::get().source(), bitmap, {}, first);
  EXPECT_EQ(first.flyLookedUpBytes, 2 * once.flyLookedUpBytes);
  EXPECT_EQ(searches(first), 2 * searches(once));
  recognizeBitmap(Engine::get().source(), bitmap, {}, second);
  EXPECT_EQ(second.flyLookedUpBytes, once.flyLookedUpBytes);
  EXPECT_EQ(second.search.counts, once.search.counts);
}

TEST(RecognizeSystem, PatternsAndUnknownSymbolsAreSkipped) {
  const Scene s = tahoma8();
  // A dashed rule between two lines of text, and a symbol that no font of the database draws at
  // the start of the second line, one space before its text.
  const int textX = 4 + 6 * s.space;
  QBitmap bitmap = draw(
      300, 8 + 4 * s.h, 0xFFFFFF, {},
      {{s.font, s.size, 0, 4, 4, "Above the rule"}, {s.font, s.size, 0, textX, 4 + 3 * s.h, "Hello there"}});
  const int ruleY = 4 + s.h + s.h / 2 + 2;
  for (int x = 4; x + 24 < 296; x += 28)
    for (int k = 0; k < 24; ++k) bitmap.setColour(x + k, ruleY, 0), bitmap.setColour(x + k, ruleY + 1, 0);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x)
      if ((x + y) % 2 == 0) bitmap.setColour(textX - s.space - 8 + x, 4 + 3 * s.h + 2 + y, 0);
  const std::string expected = "Above the rule\n\n\n      Hello there";
  RecognitionTotals totals;
  EXPECT_EQ(RecordsToText(recognise(Engine::get().source(), bitmap, {}, &totals), "\n"), expected);
  EXPECT_EQ(totals.skipped, 0);
  RecognitionSettings all;
  all.skipBadLines = false;
  EXPECT_EQ(RecordsToText(recognise(Engine::get().source(), bitmap, all, &totals), "\n"), expected);
  EXPECT_GT(totals.skipped, 0) << "the rule was searched though it fails the repetition test";
}

// Noise of thousands of colours on the rows of a text: more colours than a line is searched in.
// The text reads as on a clean picture and the noise reads as nothing.
TEST(RecognizeSystem, TextBesideNoiseReadsAsWithoutIt) {
  const Scene s = tahoma8();
  const std::vector<Text> texts = {{s.font, s.size, 0, 4, 4, "Text beside the noise"},
                                   {s.font, s.size, 0x0000C0, 4, 4 + s.h, "and a row below it"}};
  const QBitmap clean = draw(400, 8 + 2 * s.h, 0xFFFFFF, {}, texts);
  QBitmap noisy = draw(400, 8 + 2 * s.h, 0xFFFFFF, {}, texts);
  std::mt19937 random(19);
  for (int y = 0; y < noisy.height(); ++y)
    for (int x = 200; x < 400; ++x) noisy.setColour(x, y, random() & 0xFFFFFF);
  const std::string expected = "Text beside the noise\nand a row below it";
  EXPECT_EQ(RecordsToText(recognise(clean), "\n"), expected);
  const std::vector<QOutChar> records = recognise(noisy);
  EXPECT_EQ(RecordsToText(records, "\n"), expected) << describe(records);
}

}  // namespace

namespace {

// Text laid out by other programs: glyphs drawn one by one at chosen columns, closer than their
// advances so that their inks touch or share columns, and a caret across a glyph. The words
// around the case give the line its faces; each character must come back at the column where
// it was drawn.
struct PlacedText {
  std::string word;
  std::vector<int> closer;  // pixels each glyph after the first is set closer than its advance
};

// Draws `t` glyph by glyph from x, returning each glyph's cell column.
std::vector<int> drawPlaced(QBitmap& bitmap, const Scene& s, int x, int y, const PlacedText& t,
                            std::uint32_t colour = 0) {
  Engine& engine = Engine::get();
  InkMask mask(bitmap.width(), bitmap.height());
  std::vector<int> at;
  for (std::size_t i = 0; i < t.word.size(); ++i) {
    if (i > 0) x += advance(s, t.word.substr(i - 1, 1)) - (i - 1 < t.closer.size() ? t.closer[i - 1] : 0);
    at.push_back(x);
    selectFontAt(engine.fonts(), engine.table().record(s.font).desc, s.size);
    engine.fonts().drawText(t.word.substr(i, 1), x, y, mask);
  }
  for (int yy = 0; yy < bitmap.height(); ++yy)
    for (int xx = 0; xx < bitmap.width(); ++xx)
      if (mask.at(xx, yy)) bitmap.setColour(xx, yy, colour);
  return at;
}

Scene sceneOf(const std::string& face, QSize size) {
  Engine& engine = Engine::get();
  const std::uint16_t font = engine.font(face);
  selectFontAt(engine.fonts(), engine.table().record(font).desc, size);
  const int space = engine.fonts().textExtent("a b").cx - engine.fonts().textExtent("ab").cx;
  return {font, size, cellHeight(font, size), space, face};
}

// "before WORD after" with WORD placed glyph by glyph; the records and the columns of WORD.
struct PlacedLine {
  QBitmap bitmap;
  std::vector<int> columns;
  int y = 4;
};
PlacedLine placedLine(const Scene& s, const PlacedText& t, const std::string& before = "Here",
                      const std::string& after = "there") {
  PlacedLine line;
  const int width = 24 + advance(s, before + "  " + after) + advance(s, t.word) + 8;
  line.bitmap = draw(width, s.h + 8, 0xFFFFFF, {}, {{s.font, s.size, 0, 4, line.y, before}});
  line.columns = drawPlaced(line.bitmap, s, 4 + advance(s, before + " "), line.y, t);
  // One blank after the word's last advance.
  const int afterX = line.columns.back() + advance(s, t.word.substr(t.word.size() - 1) + " ");
  selectFontAt(Engine::get().fonts(), Engine::get().table().record(s.font).desc, s.size);
  InkMask mask(width, s.h + 8);
  Engine::get().fonts().drawText(after, afterX, line.y, mask);
  for (int y = 0; y < s.h + 8; ++y)
    for (int x = 0; x < width; ++x)
      if (mask.at(x, y)) line.bitmap.setColour(x, y, 0);
  return line;
}

void expectColumns(const std::vector<QOutChar>& records, const std::string& word, const std::vector<int>& columns) {
  std::vector<int> read;
  std::string text;
  for (const QOutChar& r : records)
    if (r.isCharacter()) text += char(r.code), read.push_back(int(r.x));
  const std::size_t at = text.find(word);
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(std::vector<int>(read.begin() + std::ptrdiff_t(at), read.begin() + std::ptrdiff_t(at + word.size())),
            columns)
      << word;
}

TEST(RecognizeSystem, GlyphsCloserThanTheirAdvanceReadBackWhereTheyWereDrawn) {
  struct Case {
    std::string face;
    QSize size;
    PlacedText text;
  };
  const std::vector<Case> cases = {
      // kerned pairs that touch
      {"Tahoma", 8, {"Town", {2, 1, 0}}},
      {"Tahoma", 8, {"Apple", {1, 0, 0, 0}}},
      {"DejaVu Sans", 10, {"fine", {1, 0, 0}}},
      {"Liberation Serif", 10, {"follow", {0, 0, 0, 1, 1}}},
      // inks sharing columns
      {"Tahoma", 8, {"WARNING", {3}}},
      {"DejaVu Sans", 10, {"DejaVu", {0, 0, 0, 3, 2}}},
      {"Liberation Serif", 10, {"fjord", {2, 0, 0, 0}}},
      {"DejaVu Sans", 10, {"Taj", {2, 3}}},
      // touching punctuation, in both orders (one pixel closer, the ticks of both orders would be
      // evenly spaced and the two readings the same picture)
      {"Tahoma", 8, {"'\"", {2}}},
      {"Tahoma", 8, {"\"'", {2}}},
  };
  for (const Case& c : cases) {
    const Scene s = sceneOf(c.face, c.size);
    const PlacedLine line = placedLine(s, c.text);
    const std::vector<QOutChar> records = recognise(line.bitmap);
    EXPECT_EQ(RecordsToText(records, "\n"), "Here " + c.text.word + " there")
        << c.face << " " << int(c.size) << "\n" << describe(records);
    expectColumns(records, c.text.word, line.columns);
  }
}

TEST(RecognizeSystem, ACaretAcrossAGlyphIsLeftOut) {
  struct Case {
    std::string face;
    QSize size;
    bool inverted;
    int glyph;   // the glyph the caret crosses
    int column;  // the caret's column inside that glyph's cell
  };
  const std::vector<Case> cases = {
      {"Tahoma", 8, false, 0, 2},       {"Tahoma", 8, true, 0, 2},      {"Tahoma", 8, true, 2, 1},
      {"DejaVu Sans", 10, true, 0, 3},  {"DejaVu Sans", 10, false, 1, 2}, {"Liberation Serif", 10, true, 0, 4},
  };
  for (const Case& c : cases) {
    const Scene s = sceneOf(c.face, c.size);
    const std::string word = "Hello";
    PlacedLine line;
    line.bitmap = draw(200, s.h + 8, 0xFFFFFF, {}, {{s.font, s.size, 0, 4, line.y, word + " world"}});
    const int x = 4 + advance(s, word.substr(0, std::size_t(c.glyph))) + c.column;
    for (int y = line.y; y < line.y + s.h; ++y) {
      const bool ink = line.bitmap.colour(x, y) == 0;
      line.bitmap.setColour(x, y, c.inverted && ink ? 0xFFFFFF : 0);
    }
    const std::vector<QOutChar> records = recognise(line.bitmap);
    EXPECT_EQ(RecordsToText(records, "\n"), "Hello world")
        << c.face << " glyph " << c.glyph << (c.inverted ? " inverted" : "") << "\n" << describe(records);
    std::vector<int> columns;
    for (std::size_t i = 0; i < word.size(); ++i) columns.push_back(4 + advance(s, word.substr(0, i)));
    expectColumns(records, word, columns);
  }
}

}  // namespace
