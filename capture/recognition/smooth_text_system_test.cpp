// Smoothed text end to end on this platform's font system (FreeType natively, GDI under Wine):
// a database and its greyscale side patterns built from real fonts, text drawn antialiased with
// their glyphs in several colour pairs, read back with font, size and colour.
#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "capture/general/format.h"
#include "capture/patterns/bitmap.h"
#include "capture/patterns/db_build.h"
#include "capture/patterns/font_table.h"
#include "capture/patterns/side_patterns.h"
#include "capture/patterns/pat_file.h"
#include "capture/patterns/smooth_drawing.h"
#include "capture/recognition/out_text.h"
#include "capture/recognition/recognize.h"
#include "capture/recognition/side_pattern_set.h"
#include "capture/recognition/smooth_text.h"

namespace {

// A database of a few faces that both font systems smooth, with a side set of every smoothing.
class SmoothEngine {
 public:
  static SmoothEngine& get() {
    static SmoothEngine engine;
    return engine;
  }
  ~SmoothEngine() {
    database_.close();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  FontSystem& fonts() { return *fonts_; }
  const QFontTable& table() const { return database_.fontTable(); }
  GlyphSource& smooth() { return *smooth_; }
  GlyphSource& monochrome() { return *monochrome_; }
  std::size_t greyCount() const { return sets_.front()->patterns().count(); }
  // Whether a set of this smoothing is loaded (the platform draws it).
  bool reads(Smoothing smoothing) const {
    return std::any_of(setList_.begin(), setList_.end(),
                       [&](const SidePatternSet* set) { return set->smoothing() == smoothing; });
  }
  // The font number of the regular style of a face.
  std::uint16_t font(const std::string& name) const {
    for (std::size_t n = 0; n < table().count(); ++n)
      if (table().record(n).desc.name() == name) return table().record(n).number;
    ADD_FAILURE() << "no font " << name;
    return 0;
  }

 private:
  SmoothEngine() {
    addFontDirectory("/usr/share/wine/fonts");
    fonts_ = openFontSystem();
    path_ = (std::filesystem::temp_directory_path() /
             ("qlet_smooth_text_" + std::to_string(std::random_device{}()) + ".Pat"))
                .string();
    QFilter filter = QFilter::defaults();
    filter.include[0] = parseFaceList("DejaVu Sans,Liberation Sans,Liberation Serif");
    const QFontTable built = QFontTable::build(*fonts_, filter);
    QFlex flex;
    // The desktop's greyscale first, then every smoothing the platform offers, as a build writes
    // them: each kind of text must read with all the sets loaded.
    std::vector<SidePatternBuild> sides = {SidePatternBuild(Smoothing{})};
    for (const Smoothing& smoothing : fonts_->smoothings())
      if (smoothing != Smoothing{}) sides.emplace_back(smoothing);
    for (std::size_t n = 0; n < built.count(); ++n) {
      if (n > 0 && built.offsetOf(n) == built.offsetOf(n - 1)) continue;
      addFont(flex, *fonts_, built, built.record(n), {}, sides);
    }
    QPatBuild writer;
    flex.writeTo(writer, path_, built);
    database_.load(path_, true);
    for (const SidePatternBuild& side : sides) {
      SidePatterns patterns;
      EXPECT_EQ(patterns.loadImage(side.fileImage(fontTableTag(built)), fontTableTag(database_.fontTable())),
                SidePatterns::Status::kLoaded);
      sets_.push_back(std::make_unique<SidePatternSet>(std::move(patterns)));
      // A set without a face drawn in its kind (GDI's ClearType where fontconfig assigns no
      // stripe order) is left out, as the engine leaves it out.
      if (!sets_.back()->glyphs().empty()) setList_.push_back(sets_.back().get());
    }
    smooth_ = std::make_unique<DatabaseGlyphSource>(database_, *fonts_, setList_);
    monochrome_ = std::make_unique<DatabaseGlyphSource>(database_, *fonts_);
  }

  std::string path_;
  std::unique_ptr<FontSystem> fonts_;
  QPatBase database_;
  std::vector<std::unique_ptr<SidePatternSet>> sets_;
  std::vector<const SidePatternSet*> setList_;
  std::unique_ptr<DatabaseGlyphSource> smooth_, monochrome_;
};

// The face must equal a table record's name exactly, and both colours are 0x00RRGGBB. An empty
// string in lines leaves a gap of one cell height.
struct SmoothCase {
  const char* face;
  QSize size;
  std::uint32_t text, paper;
  std::vector<std::string> lines;  // drawn from a left margin, one cell height apart
};

// The case's font selected; the picture's size for its lines, one cell height apart.
struct Layout {
  int cell, width, height;
};
// The selection outlives the call, and drawSmooth relies on it: drawSmoothText is told no face or
// size.
Layout layOut(const SmoothCase& c) {
  SmoothEngine& engine = SmoothEngine::get();
  selectFontAt(engine.fonts(), engine.table().record(engine.font(c.face)).desc, c.size);
  Layout layout{engine.fonts().textExtent("Xg").cy, 8, 0};
  // Text starts at x = 5, so the 12 extra pixels leave 7 to the right of the widest line.
  for (const std::string& line : c.lines)
    layout.width = std::max(layout.width, engine.fonts().textExtent(line).cx + 12);
  // Lines start at y = 4, so 8 extra rows leave 4 above and 4 below: two lines of a 16-pixel cell
  // take rows 4 to 35 of a picture 40 high.
  layout.height = layout.cell * int(c.lines.size()) + 8;
  return layout;
}

QBitmap drawSmooth(const SmoothCase& c, Smoothing smoothing = {}) {
  SmoothEngine& engine = SmoothEngine::get();
  const Layout layout = layOut(c);
  const int cell = layout.cell;
  QBitmap bitmap;
  bitmap.create(3, layout.width, layout.height);
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) bitmap.setColour(x, y, c.paper);
  for (std::size_t i = 0; i < c.lines.size(); ++i)
    drawSmoothText(engine.fonts(), c.lines[i], 5, 4 + cell * int(i), c.text, bitmap, smoothing);
  return bitmap;
}

// A recognition with statistics of its own.
std::vector<QOutChar> recognise(GlyphSource& source, const QBitmap& bitmap) {
  RecognitionStatistics statistics;
  return recognizeBitmap(source, bitmap, {}, statistics);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  // The break goes before each line but the first, so "a", "", "b" gives "a\n\nb" and an empty
  // line still counts in the comparison.
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

// The records hold the case's lines, every character in its face, size and colour.
void expectReadBack(const std::vector<QOutChar>& records, const SmoothCase& c) {
  SmoothEngine& engine = SmoothEngine::get();
  // With no records at all the loop below checks nothing, and this comparison is what fails.
  EXPECT_EQ(RecordsToText(records, "\n"), joined(c.lines));
  for (const QOutChar& r : records) {
    if (!r.isCharacter()) continue;
    EXPECT_EQ(engine.table().record(r.fontNumber).desc.name(), c.face) << char(r.code);
    EXPECT_EQ(int(r.sizeCode), int(c.size)) << char(r.code);
    // The unary plus makes a temporary value, so EXPECT_EQ binds its reference to that and not to
    // the record's field.
    EXPECT_EQ(+r.colour, c.text) << char(r.code);
  }
}

TEST(SmoothTextSystem, AntialiasedTextIsReadBackWithFontSizeAndColour) {
  SmoothEngine& engine = SmoothEngine::get();
  ASSERT_GT(engine.greyCount(), 0u);
  const std::vector<SmoothCase> cases = {
      {"DejaVu Sans",
       10,
       0x000000,
       0xFFFFFF,
       {"Hello, smoothed world!", "The quick brown fox jumps over 12 lazy dogs."}},
      {"DejaVu Sans", 8, 0x1040C0, 0xF0E8D0, {"Coloured text on paper: 3.14 % (and more)"}},
      {"Liberation Sans", 10, 0xF0F0F0, 0x202830, {"Light text on a dark panel", "Settings > Display"}},
      {"Liberation Serif", 8, 0xC00000, 0xFFFFFF, {"Red serif text, narrow: illumination 1/11"}},
      {"Liberation Serif",
       10,
       0x000000,
       0xFFFFFF,
       {"Kerning: AVATAR Yes WAVE fjord", "", "    indented after an empty line"}},
      // Dots standing apart over a line of short letters.
      {"DejaVu Sans", 10, 0x000000, 0xFFFFFF, {"pi pic ic mix", "Top"}},
  };
  for (const SmoothCase& c : cases) {
    SCOPED_TRACE(qlet::Format("%s %d: %s", c.face, int(c.size), c.lines.front()));
    const QBitmap bitmap = drawSmooth(c);
    const std::vector<QOutChar> records = recognise(engine.smooth(), bitmap);
    expectReadBack(records, c);
  }
}

// Subpixel text of either stripe order and greyscale text of every hinting the platform draws,
// each read with its own set among all the others: touching glyphs (the LCD filter widens every
// glyph by a pixel each side) and coloured text included.
TEST(SmoothTextSystem, EveryKindOfSmoothingIsReadWithItsOwnSet) {
  SmoothEngine& engine = SmoothEngine::get();
  const std::vector<SmoothCase> cases = {
      {"DejaVu Sans", 10, 0x000000, 0xFFFFFF, {"Effective staff shuffle files before noon.", "Top 12 sums"}},
      {"Liberation Sans", 8, 0xB41414, 0xFFFFFF, {"The office staff were efficient and affable."}},
      {"Liberation Serif", 10, 0x1040C0, 0xF0E8D0, {"Coloured text: waffles at five"}},
  };
  int kinds = 0;
  for (PixelModel model : {PixelModel::kGreyscale, PixelModel::kSubpixelRgb, PixelModel::kSubpixelBgr})
    for (Hinting hinting : {Hinting::kDesktop, Hinting::kNone, Hinting::kSlight, Hinting::kFull}) {
      const Smoothing smoothing{model, hinting};
      if (!engine.reads(smoothing)) continue;
      ++kinds;
      for (const SmoothCase& c : cases) {
        SCOPED_TRACE(qlet::Format("%s, %s %d: %s", smoothingName(smoothing), c.face, int(c.size), c.lines.front()));
        expectReadBack(recognise(engine.smooth(), drawSmooth(c, smoothing)), c);
      }
    }
  EXPECT_GE(kinds, 1);
}

// Shaped text: "office" drawn with the face's ffi ligature glyph reads as its characters, each
// with its share of the glyph's box.
TEST(SmoothTextSystem, LigatureGlyphsReadAsTheCharactersTheyStandFor) {
  SmoothEngine& engine = SmoothEngine::get();
  const std::uint16_t font = engine.font("DejaVu Sans");
  const QFontRecord& record = engine.table().record(font);
  selectFontAt(engine.fonts(), record.desc, 10);
  std::uint16_t ffi = 0;
  for (const FaceLigature& ligature : faceLigatures(engine.fonts(), record.chars))
    if (ligature.characters == "ffi") ffi = ligature.glyph;
  if (ffi == 0) GTEST_SKIP() << "this platform hands out no GSUB table of DejaVu Sans";
  QBitmap bitmap;
  bitmap.create(3, 120, 24);
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) bitmap.setColour(x, y, 0xFFFFFF);
  // "An office", the ffi drawn as one glyph at its own advance.
  int x = drawSmoothText(engine.fonts(), "An o", 4, 4, 0x000000, bitmap);
  const CoverageGlyph glyph = engine.fonts().glyphCoverage(ffi, {});
  ASSERT_GT(glyph.width, 0);
  for (int gy = 0; gy < glyph.height; ++gy)
    for (int gx = 0; gx < glyph.width; ++gx) {
      const int px = x + glyph.left + gx, py = 4 + glyph.top + gy;
      const std::uint8_t* coverage = glyph.coverage.data() + (std::size_t(gy) * std::size_t(glyph.width) + std::size_t(gx));
      if (*coverage) bitmap.setColour(px, py, blendCoverage(bitmap.colour(px, py), 0x000000, coverage, 1));
    }
  x += glyph.advance;
  drawSmoothText(engine.fonts(), "ce", x, 4, 0x000000, bitmap);
  const std::vector<QOutChar> records = recognise(engine.smooth(), bitmap);
  ASSERT_EQ(RecordsToText(records, "\n"), "An office");
  // The three characters of the ligature share its box, left to right.
  std::vector<int> lefts;
  for (const QOutChar& r : records)
    if (r.isCharacter() && (r.code == 'f' || r.code == 'i')) lefts.push_back(int(r.x));
  ASSERT_EQ(lefts.size(), 3u);
  EXPECT_LT(lefts[0], lefts[1]);
  EXPECT_LT(lefts[1], lefts[2]);
}

// Rows that a picture beside the text makes taller than a line: the text's columns are read on
// their own.
TEST(SmoothTextSystem, TextBesideATallPictureIsRead) {
  SmoothEngine& engine = SmoothEngine::get();
  const SmoothCase c{
      "DejaVu Sans", 10, 0x000000, 0xFFFFFF, {"Beside a picture", "three lines of text", "all read"}};
  QBitmap bitmap = drawSmooth(c);
  QBitmap wide;
  wide.create(3, bitmap.width() + 60, 140);
  for (int y = 0; y < wide.height(); ++y)
    for (int x = 0; x < wide.width(); ++x)
      wide.setColour(x, y,
                     x < 48                ? 0x204080 + std::uint32_t(y)
                     : y < bitmap.height() ? bitmap.colour(x - 60 < 0 ? 0 : x - 60, y)
                                           : 0xFFFFFF);
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 48; x < 60; ++x) wide.setColour(x, y, 0xFFFFFF);
  const std::vector<QOutChar> records = recognise(engine.smooth(), wide);
  EXPECT_EQ(RecordsToText(records, "\n"), joined(c.lines));
}

// Text drawn without smoothing reads exactly as it did without greyscale patterns.
TEST(SmoothTextSystem, TwoColouredTextTakesTheMonochromeReadingUnchanged) {
  SmoothEngine& engine = SmoothEngine::get();
  const std::uint16_t font = engine.font("Liberation Sans");
  selectFontAt(engine.fonts(), engine.table().record(font).desc, 10);
  InkMask mask(400, 40);
  engine.fonts().drawText("Plain text, drawn without smoothing 123", 4, 4, mask);
  engine.fonts().drawText("and a second line", 4, 20, mask);
  QBitmap bitmap;
  bitmap.create(3, mask.width, mask.height);
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) bitmap.setColour(x, y, mask.at(x, y) ? 0x004080 : 0xFFFFFF);
  const std::vector<QOutChar> plain = recognise(engine.monochrome(), bitmap);
  const std::vector<QOutChar> withGrey = recognise(engine.smooth(), bitmap);
  ASSERT_EQ(plain.size(), withGrey.size());
  EXPECT_EQ(0, std::memcmp(plain.data(), withGrey.data(), plain.size() * sizeof(QOutChar)));
  EXPECT_EQ(RecordsToText(withGrey, "\n"), "Plain text, drawn without smoothing 123\nand a second line");
}

#ifdef _WIN32
// Text as GDI itself draws it in antialiased quality: whole lines through TextOutA, in colour
// pairs, into a 32-bit picture.
QBitmap drawWithGdi(const SmoothCase& c) {
  SmoothEngine& engine = SmoothEngine::get();
  const QFontDesc& desc = engine.table().record(engine.font(c.face)).desc;
  const auto [cell, width, height] = layOut(c);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP picture = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  LogFont logFont = desc.logFont;
  int cellHeight = 0, averageWidth = 0;
  logFontSizeOf(c.size, engine.fonts().logPixelsY(), cellHeight, averageWidth);
  logFont.height = cellHeight;
  logFont.width = averageWidth;
  LOGFONTA lf;
  std::memcpy(&lf, &logFont, sizeof lf);
  lf.lfQuality = ANTIALIASED_QUALITY;
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ oldPicture = SelectObject(dc, picture);
  HGDIOBJ oldFont = SelectObject(dc, font);
  const auto rgb = [](std::uint32_t colour) {
    return RGB(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF);
  };
  HBRUSH paper = CreateSolidBrush(rgb(c.paper));
  RECT all{0, 0, width, height};
  FillRect(dc, &all, paper);
  SetTextColor(dc, rgb(c.text));
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < c.lines.size(); ++i)
    TextOutA(dc, 5, 4 + cell * int(i), c.lines[i].data(), int(c.lines[i].size()));
  GdiFlush();
  QBitmap bitmap;
  bitmap.create(3, width, height);
  const auto* words = static_cast<const std::uint32_t*>(bits);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.setColour(x, y, words[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFF);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPicture);
  DeleteObject(paper);
  DeleteObject(font);
  DeleteObject(picture);
  DeleteDC(dc);
  return bitmap;
}

// Under Wine, fonts that fontconfig supplies are drawn antialiased: DejaVu Sans at every size.
// On white, GDI's blend is the coverage itself; on other backgrounds it goes through GDI's own
// gamma, which the font system measures for the pair.
TEST(SmoothTextSystem, TextThatGdiDrawsAntialiasedIsReadBack) {
  SmoothEngine& engine = SmoothEngine::get();
  const std::vector<SmoothCase> cases = {
      {"DejaVu Sans",
       10,
       0x000000,
       0xFFFFFF,
       {"Hello, smoothed world!", "The quick brown fox jumps over 12 lazy dogs."}},
      {"DejaVu Sans", 8, 0x000000, 0xFFFFFF, {"Settings: Display, Sound (48 kHz) & Network"}},
      {"DejaVu Sans", 10, 0x000000, 0xFFFFFF, {"WAVE Tower: jiffy (x) 1,024"}},
      {"DejaVu Sans", 8, 0x1040C0, 0xFFFFFF, {"Second line: 12345 + 678"}},
      {"DejaVu Sans", 10, 0x000000, 0xFFFFFF, {"pi pic ic mix", "Top"}},
      {"DejaVu Sans", 10, 0x1040C0, 0xF0E8D0, {"Coloured text on paper: 3.14 %"}},
      {"DejaVu Sans", 8, 0xF0F0F0, 0x202830, {"Light text on a dark panel"}},
  };
  for (const SmoothCase& c : cases) {
    SCOPED_TRACE(
        qlet::Format("%s %d %06X on %06X: %s", c.face, int(c.size), c.text, c.paper, c.lines.front()));
    const QBitmap bitmap = drawWithGdi(c);
    const std::vector<QOutChar> records = recognise(engine.smooth(), bitmap);
    expectReadBack(records, c);
  }
}
#endif

// Monochrome text drawn into a white picture through ink masks, each run at its place.
struct FlatRun {
  std::string text;
  std::uint32_t colour;
  int x, y;
};
QBitmap drawFlat(const char* face, QSize size, const std::vector<FlatRun>& runs) {
  SmoothEngine& engine = SmoothEngine::get();
  selectFontAt(engine.fonts(), engine.table().record(engine.font(face)).desc, size);
  int width = 8, height = 8;
  for (const FlatRun& r : runs) {
    width = std::max(width, r.x + engine.fonts().textExtent(r.text).cx + 12);
    height = std::max(height, r.y + engine.fonts().textExtent(r.text).cy + 8);
  }
  QBitmap bitmap;
  bitmap.create(3, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.setColour(x, y, 0xFFFFFF);
  for (const FlatRun& r : runs) {
    InkMask mask(width, height);
    engine.fonts().drawText(r.text, r.x, r.y, mask);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (mask.at(x, y)) bitmap.setColour(x, y, r.colour);
  }
  return bitmap;
}

// Text of flat colours that touch in one band holds no blended pixel: with greyscale patterns
// it reads exactly as without them.
TEST(SmoothTextSystem, FlatColoursThatTouchAreNoSmoothedText) {
  SmoothEngine& engine = SmoothEngine::get();
  selectFontAt(engine.fonts(), engine.table().record(engine.font("Liberation Sans")).desc, 10);
  const int cell = engine.fonts().textExtent("Xg").cy;
  const int word = engine.fonts().textExtent("Disk full").cx;
  struct Case {
    const char* what;
    std::vector<FlatRun> runs;
    std::string text;
  } const cases[] = {
      // the descenders of the first line touch the capitals of the second
      {"a black line over a blue one",
       {{"gypsy jpg quay", 0x000000, 4, 4}, {"THE HARBOUR", 0x0000FF, 4, 4 + cell - 2}},
       "gypsy jpg quay\nTHE HARBOUR"},
      // a caret of another colour standing against a word is no character of its own
      {"a red word beside a black caret",
       {{"Disk full", 0xC00000, 4, 4}, {"|", 0x000000, 4 + word, 4}},
       "Disk full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QBitmap bitmap = drawFlat("Liberation Sans", 10, c.runs);
    const std::string plain = RecordsToText(recognise(engine.monochrome(), bitmap), "\n");
    const std::string withGrey = RecordsToText(recognise(engine.smooth(), bitmap), "\n");
    EXPECT_EQ(withGrey, plain);
    EXPECT_EQ(withGrey, c.text);
  }
}

// A monochrome run and a smoothed run on one row: each reader reads its own, and they make one
// row.
TEST(SmoothTextSystem, AFlatAndASmoothedRunOnOneRowAreBothRead) {
  SmoothEngine& engine = SmoothEngine::get();
  QBitmap bitmap = drawFlat("DejaVu Sans", 10, {{"Plain words", 0x000000, 4, 4}});
  QBitmap wide;
  wide.create(3, bitmap.width() + 200, bitmap.height());
  for (int y = 0; y < wide.height(); ++y)
    for (int x = 0; x < wide.width(); ++x)
      wide.setColour(x, y, x < bitmap.width() ? bitmap.colour(x, y) : 0xFFFFFF);
  selectFontAt(engine.fonts(), engine.table().record(engine.font("DejaVu Sans")).desc, 10);
  drawSmoothText(engine.fonts(), "and smoothed ones", 4 + engine.fonts().textExtent("Plain words ").cx, 4,
                 0x000000, wide);
  const std::vector<QOutChar> records = recognise(engine.smooth(), wide);
  EXPECT_EQ(RecordsToText(records, "\n"), "Plain words and smoothed ones");
}

// Smoothed text read without greyscale patterns: the monochrome reading sees only the cores and
// edges of its glyphs, and prints (almost) nothing of them. DejaVu Sans is smoothed by both font
// systems at these sizes (GDI draws the Liberation faces bi-level there).
TEST(SmoothTextSystem, SmoothedTextWithoutItsPatternsInventsAlmostNothing) {
  SmoothEngine& engine = SmoothEngine::get();
  const std::vector<SmoothCase> cases = {
      {"DejaVu Sans", 10, 0x000000, 0xFFFFFF, {"The quick brown fox jumps over 12 lazy dogs."}},
      {"DejaVu Sans", 8, 0x1040C0, 0xF0E8D0, {"Coloured text on paper: 3.14 % (and more)"}},
      {"DejaVu Sans", 10, 0xF0F0F0, 0x202830, {"Light text on a dark panel", "Settings > Display"}},
      {"DejaVu Sans", 8, 0xC00000, 0xFFFFFF, {"Red text, narrow: illumination 1/11"}},
      {"DejaVu Sans", 10, 0x000000, 0xFFFFFF, {"Kerning: AVATAR Yes WAVE fjord"}},
  };
  std::size_t drawn = 0, printed = 0;
  std::string read;
  for (const SmoothCase& c : cases) {
    for (const std::string& line : c.lines) drawn += line.size();
    const std::vector<QOutChar> records = recognise(engine.monochrome(), drawSmooth(c));
    printed += std::size_t(
        std::count_if(records.begin(), records.end(), [](const QOutChar& r) { return r.isCharacter(); }));
    read += RecordsToText(records, "/") + "|";
  }
  EXPECT_LE(100 * printed, drawn) << printed << " characters printed of " << drawn << " drawn: " << read;
}

// Patterns drawn on a desktop without smoothing are bi-level: they cannot tell smoothed text
// from monochrome text, so the smoothed reader takes none of them.
TEST(SmoothTextSystem, BiLevelPatternsAreNoSmoothedPatterns) {
  SmoothEngine& engine = SmoothEngine::get();
  const std::uint16_t font = engine.font("DejaVu Sans");
  selectFontAt(engine.fonts(), engine.table().record(font).desc, 10);
  SidePatternBuild flat(Smoothing{}), smooth(Smoothing{});
  for (unsigned char c : std::string("Plain")) {
    CoverageGlyph glyph = engine.fonts().coverageGlyph(c);
    smooth.add(font, c, 10, glyph);
    for (std::uint8_t& v : glyph.coverage) v = v >= 128 ? 255 : 0;
    flat.add(font, c, 10, glyph);
  }
  const std::uint32_t tag = fontTableTag(engine.table());
  SidePatterns flatPatterns, smoothPatterns;
  ASSERT_EQ(flatPatterns.loadImage(flat.fileImage(tag), tag), SidePatterns::Status::kLoaded);
  ASSERT_EQ(smoothPatterns.loadImage(smooth.fileImage(tag), tag), SidePatterns::Status::kLoaded);
  EXPECT_TRUE(SmoothGlyphIndex(flatPatterns).empty());
  EXPECT_FALSE(SmoothGlyphIndex(smoothPatterns).empty());
}

}  // namespace
