// Speed of the whole recognition, bitmap in, output records out, on text drawn in real fonts:
// a 1024 x 768 screen full of text and a 600 x 150 capture. The glyph fly cache belongs to
// one recognition, so every iteration resolves every glyph image again (database look-ups and
// verification by rendering included). Goals: <= 30 ms for the screen, <= 5 ms for the capture.
//
// The setup builds a pattern database of the tool's default faces (DejaVu and Liberation at
// sizes 8 and 10) into a temporary file once, and draws both pictures through the same font
// system. The counters say how many text rows were drawn and how many read back exactly, and
// per recognition the database look-ups, the verification renders (with the distinct units
// they drew) and the time spent rendering.
//
// QLET_BENCH_SHOW=1 prints the rows that did not read back; QLET_BENCH_SAVE=DIR writes the
// pictures as DIR/screen.bmp and DIR/capture.bmp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "capture/patterns/bitmap.h"
#include "capture/patterns/db_build.h"
#include "capture/patterns/font_table.h"
#include "capture/patterns/side_patterns.h"
#include "capture/patterns/smooth_drawing.h"
#include "capture/patterns/pat_file.h"
#include "capture/recognition/bench_faces.h"
#include "capture/recognition/recognised_rows.h"
#include "capture/recognition/recognize.h"
#include "capture/recognition/side_pattern_set.h"
#include "capture/recognition/smooth_text.h"
#include "capture/recognition/tegra.h"

namespace {

// The loaded database, a side pattern set of every smoothing the font system draws, and the font
// system that built them, made once for all benchmarks.
struct Engine {
  std::unique_ptr<FontSystem> fonts;
  QPatBase database;
  std::vector<std::unique_ptr<SidePatternSet>> sets;
  std::vector<const SidePatternSet*> setList;
};

Engine& engine() {
  static Engine* made = [] {
    auto* e = new Engine;
    e->fonts = openFontSystem();
    const QFontTable table = QFontTable::build(*e->fonts, benchFilter());
    const std::string path = (std::filesystem::temp_directory_path() / "qlet_recognize_bench.Pat").string();
    std::vector<SidePatternBuild> sides;
    for (const Smoothing& smoothing : e->fonts->smoothings()) sides.emplace_back(smoothing);
    writeBenchDatabase(*e->fonts, table, path, sides);
    e->database.load(path, true);
    std::filesystem::remove(path);
    for (const SidePatternBuild& side : sides) {
      SidePatterns patterns;
      if (patterns.loadImage(side.fileImage(fontTableTag(table)), fontTableTag(e->database.fontTable())) !=
          SidePatterns::Status::kLoaded)
        continue;
      e->sets.push_back(std::make_unique<SidePatternSet>(std::move(patterns)));
      if (!e->sets.back()->glyphs().empty()) e->setList.push_back(e->sets.back().get());
    }
    return e;
  }();
  return *made;
}

// One text row of a picture: what is drawn where, in which font, size and colours. A row with
// a box colour gets a filled box behind it, a few pixels larger than the text.
struct TextRow {
  const char* face;
  int size;
  int x;
  const char* text;
  std::uint32_t ink = 0x000000;
  std::uint32_t box = kNoBox;
  static constexpr std::uint32_t kNoBox = 0xFFFFFFFF;
};

struct Picture {
  QBitmap bitmap;
  std::vector<std::string> rows;  // the text of each row, top to bottom
};

// Draws the rows from `top` down, each one cell height plus `gap` below the one before, on a
// picture of the given size and paper; `area` (x0, y0, x1, y1) is filled white first when set.
// The second row starts at `secondTop` at the earliest (below a title bar).
Picture drawPicture(int width, int height, std::uint32_t paper, const int* area, int top, int gap,
                    const std::vector<TextRow>& rows, int secondTop = 0, bool smooth = false) {
  Engine& e = engine();
  const QFontTable& table = e.database.fontTable();
  Picture picture;
  QBitmap& bitmap = picture.bitmap;
  bitmap.create(3, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.setColour(x, y, paper);
  if (area)
    for (int y = area[1]; y < area[3]; ++y)
      for (int x = area[0]; x < area[2]; ++x) bitmap.setColour(x, y, 0xFFFFFF);
  int y = top;
  for (const TextRow& row : rows) {
    selectFontAt(*e.fonts, benchFace(table, row.face, "recognize_benchmark"), QSize(row.size));
    const TextExtent extent = e.fonts->textExtent(row.text);
    if (y + extent.cy + 2 > (area ? area[3] : height)) break;
    // Ink may reach past the advance of the last glyph: the mask has room on both sides.
    InkMask mask(extent.cx + 4, extent.cy);
    e.fonts->drawText(row.text, 2, 0, mask);
    if (row.box != TextRow::kNoBox)
      for (int by = y - 2; by < y + extent.cy + 2; ++by)
        for (int bx = row.x - 4; bx < std::min(width, row.x + extent.cx + 4); ++bx)
          bitmap.setColour(bx, by, row.box);
    if (smooth)
      drawSmoothText(*e.fonts, row.text, row.x, y, row.ink, bitmap);
    else
      for (int my = 0; my < mask.height; ++my)
        for (int mx = 0; mx < mask.width && row.x - 2 + mx < width; ++mx)
          if (mask.at(mx, my)) bitmap.setColour(row.x - 2 + mx, y + my, row.ink);
    picture.rows.push_back(row.text);
    y += extent.cy + gap;
    if (picture.rows.size() == 1) y = std::max(y, secondTop);
  }
  return picture;
}

// 1024 x 768: a grey window with a blue title bar, a white document area and rows of prose,
// figures and code in six faces at two sizes, in black, blue, red and green, a highlighted row
// and a light text on a dark box.
const Picture& screen() {
  static const Picture picture = [] {
    const char* sans[] = {
        "The quick red fox jumps over the lazy dog and keeps running along the river bank",
        "Quarterly report: revenue rose by 12 percent to 4,385 units, costs fell to 1,920 units",
        "Please send the signed forms to the office before Friday, 18 March, at noon",
        "Meeting notes: review the budget, plan the release, update the customer list",
        "Temperatures reached 31 degrees at noon, and the evening stayed mild and dry",
    };
    const char* serif[] = {
        "It was a bright cold day in April, and the clocks were striking thirteen again",
        "Chapter 7 describes the harbour, the old lighthouse and the keeper's daily round",
        "Orders placed before 3 pm are shipped the same day from our central store",
        "A good plan today is better than a perfect plan tomorrow, said the general",
    };
    const char* mono[] = {
        "int main(int argc, char* argv[]) { return run(argc, argv); }",
        "total = price * quantity + shipping - discount;  // 1024 bytes",
        "for (size_t i = 0; i < rows.size(); ++i) print(rows[i]);",
    };
    struct Style {
      const char* face;
      int size;
      std::uint32_t ink;
      std::uint32_t box;
    };
    const Style styles[] = {
        {"DejaVu Sans", 8, 0x000000, TextRow::kNoBox},
        {"Liberation Serif", 10, 0x000000, TextRow::kNoBox},
        {"Liberation Sans", 10, 0x0000C0, TextRow::kNoBox},
        {"DejaVu Serif", 8, 0x000000, TextRow::kNoBox},
        {"Liberation Mono", 10, 0x006000, TextRow::kNoBox},
        {"Liberation Sans", 8, 0x000000, 0xFFFF99},
        {"DejaVu Sans", 10, 0xC00000, TextRow::kNoBox},
        {"DejaVu Sans Mono", 8, 0xFFFFFF, 0x203060},
        {"Liberation Serif", 8, 0x000000, TextRow::kNoBox},
    };
    std::vector<TextRow> rows;
    rows.push_back({"DejaVu Sans", 8, 12, "Quarterly report 2026 - Document Editor", 0xFFFFFF, 0x2050A0});
    std::size_t counts[3] = {};
    for (int i = 0; i < 60; ++i) {
      const Style& s = styles[std::size_t(i) % std::size(styles)];
      const bool isMono = std::string(s.face).find("Mono") != std::string::npos;
      const bool isSerif = !isMono && std::string(s.face).find("Serif") != std::string::npos;
      const char* text = isMono    ? mono[counts[2]++ % std::size(mono)]
                         : isSerif ? serif[counts[1]++ % std::size(serif)]
                                   : sans[counts[0]++ % std::size(sans)];
      rows.push_back({s.face, s.size, 24 + (i % 5 == 4 ? 40 : 0), text, s.ink, s.box});
    }
    const int area[] = {8, 30, 1016, 760};
    return drawPicture(1024, 768, 0xECE9D8, area, 8, 5, rows, 40);
  }();
  return picture;
}

// 600 x 150: a dialog's message, a few rows in three faces on the dialog's grey and one row in a
// white edit field.
Picture drawCapture(bool smooth) {
  {
    const std::vector<TextRow> rows = {
        {"DejaVu Sans", 8, 10, "The document has been changed since it was last saved."},
        {"DejaVu Sans", 8, 10, "Do you want to save the changes to report 2026.txt?"},
        {"Liberation Sans", 10, 10, "File name: C:\\Users\\Public\\Documents\\report 2026.txt", 0x000000,
         0xFFFFFF},
        {"Liberation Sans", 8, 10, "Size: 14,306 bytes, modified today at 10:42", 0x404040},
        {"Liberation Serif", 10, 10, "Choose Save to keep your work, or Cancel to go back.", 0x0000C0},
    };
    return drawPicture(600, 150, 0xECE9D8, nullptr, 12, 8, rows, 0, smooth);
  }
}

const Picture& capture() {
  static const Picture picture = drawCapture(false);
  return picture;
}

// The same capture drawn antialiased, as FreeType-based toolkits draw.
const Picture& smoothCapture() {
  static const Picture picture = drawCapture(true);
  return picture;
}

// Counts the database look-ups and the verification renders, and the time spent in them.
class CountingSource : public GlyphSource {
 public:
  explicit CountingSource(GlyphSource& inner) : inner_(inner) {}
  QPatLookup lookup(std::uint32_t crc) override {
    ++lookups;
    return inner_.lookup(crc);
  }
  QArle render(const QUnit& unit) override {
    ++renders;
    seen.insert((long(unit.font) << 16) | (long(unit.size) << 8) | unit.character);
    const auto t0 = std::chrono::steady_clock::now();
    QArle a = inner_.render(unit);
    renderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return a;
  }
  std::vector<RenderedGlyph> renderFont(std::uint16_t font, QSize size) override {
    ++fontRenders;
    return inner_.renderFont(font, size);
  }
  const QFontTable& fontTable() const override { return inner_.fontTable(); }
  std::span<const SidePatternSet* const> sidePatternSets() const override { return inner_.sidePatternSets(); }
  long lookups = 0, renders = 0, fontRenders = 0;
  std::set<long> seen;
  double renderSeconds = 0;

 private:
  GlyphSource& inner_;
};

void runRecognition(benchmark::State& state, const Picture& picture, const char* name, bool greyscale = false) {
  Engine& e = engine();
  DatabaseGlyphSource database(e.database, *e.fonts,
                               greyscale ? std::span<const SidePatternSet* const>(e.setList)
                                         : std::span<const SidePatternSet* const>());
  CountingSource source(database);
  const RecognitionSettings settings;
  RecognitionStatistics statistics;
  std::vector<QOutChar> records;
  for (auto _ : state) {
    records = recognizeBitmap(source, picture.bitmap, settings, statistics);
    benchmark::DoNotOptimize(records.data());
  }
  if (const char* dir = std::getenv("QLET_BENCH_SAVE"))
    picture.bitmap.saveBmp(std::string(dir) + "/" + name + ".bmp");
  const std::vector<std::string> rows = RecognisedRows(records);
  std::size_t exact = 0;
  for (std::size_t i = 0; i < picture.rows.size(); ++i) {
    if (i < rows.size() && rows[i] == picture.rows[i])
      ++exact;
    else if (state.thread_index() == 0 && std::getenv("QLET_BENCH_SHOW"))
      std::fprintf(stderr, "row %zu drawn:      %s\n       recognised: %s\n", i, picture.rows[i].c_str(),
                   i < rows.size() ? rows[i].c_str() : "(none)");
  }
  state.counters["rows"] = double(picture.rows.size());
  state.counters["rows_exact"] = double(exact);
  state.counters["records"] = double(records.size());
  const double n = double(state.iterations());
  state.counters["db_lookups"] = double(source.lookups) / n;
  state.counters["renders"] = double(source.renders) / n;
  state.counters["units_verified"] = double(source.seen.size());
  state.counters["render_ms"] = 1000 * source.renderSeconds / n;
  // Faces drawn whole for words the search left unread (none on text that it reads).
  state.counters["faces_drawn"] = double(source.fontRenders) / n;
}

void BM_RecognizeScreen(benchmark::State& state) {
  runRecognition(state, screen(), "screen");
}
BENCHMARK(BM_RecognizeScreen)->Unit(benchmark::kMillisecond);

void BM_RecognizeSmallCapture(benchmark::State& state) {
  runRecognition(state, capture(), "capture");
}
BENCHMARK(BM_RecognizeSmallCapture)->Unit(benchmark::kMillisecond);

// With every side pattern set: what reading smoothed text costs on pictures without any, and
// the capture drawn antialiased.
void BM_RecognizeScreenWithSidePatterns(benchmark::State& state) {
  runRecognition(state, screen(), "screen", true);
}
BENCHMARK(BM_RecognizeScreenWithSidePatterns)->Unit(benchmark::kMillisecond);

void BM_RecognizeSmallCaptureWithSidePatterns(benchmark::State& state) {
  runRecognition(state, capture(), "capture", true);
}
BENCHMARK(BM_RecognizeSmallCaptureWithSidePatterns)->Unit(benchmark::kMillisecond);

void BM_RecognizeSmoothCapture(benchmark::State& state) {
  runRecognition(state, smoothCapture(), "smooth-capture", true);
}
BENCHMARK(BM_RecognizeSmoothCapture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
