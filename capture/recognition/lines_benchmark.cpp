// Speed of the zone set and the line stage on a screen full of text: the scan that feeds the
// zone set, and the whole path from bitmap to line images.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "capture/patterns/bitmap.h"
#include "capture/recognition/ars_set.h"
#include "capture/recognition/arline.h"
#include "capture/patterns/cut_processor.h"

namespace {

// 1024 x 768: a grey window holding a white text area with 47 lines of glyph-like shapes, a few
// words in blue. 62 distinct glyph images, each a few vertical strokes 7 to 11 rows tall.
QBitmap textScreen(int width, int height) {
  QBitmap bitmap;
  bitmap.create(3, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.setColour(x, y, 0xECE9D8);
  for (int y = 8; y < height - 8; ++y)
    for (int x = 8; x < width - 8; ++x) bitmap.setColour(x, y, 0xFFFFFF);
  std::uint32_t seed = 12345;
  auto random = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int top = 12; top + 14 < height - 8; top += 16) {
    int x = 14;
    int word = 0;
    while (x + 10 < width - 14) {
      const std::uint32_t code = random(62);
      const int glyphWidth = 4 + int(code % 4);
      const int glyphHeight = 7 + int(code % 5);
      const std::uint32_t colour = word % 7 == 3 ? 0x0000C0 : 0x000000;
      for (int c = 0; c < glyphWidth; ++c) {
        // strokes on the first and last column and on every column the code picks
        if (c != 0 && c != glyphWidth - 1 && ((code >> c) & 1) == 0) {
          bitmap.setColour(x + c, top + 11 - glyphHeight, colour);
          continue;
        }
        for (int r = 11 - glyphHeight; r < 11; ++r) bitmap.setColour(x + c, top + r, colour);
      }
      x += glyphWidth + 1;
      if (random(6) == 0) {
        x += 4;
        ++word;
      }
    }
  }
  return bitmap;
}

void BM_ScanIntoZoneSet(benchmark::State& state) {
  const QBitmap bitmap = textScreen(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    QArsSet set(bitmap.width(), bitmap.height());
    CutProcessor::scan(bitmap, kAllPixels,
                       [&set](QArle& arle, std::uint32_t colour) { set.addZone(arle, colour); });
    benchmark::DoNotOptimize(set.zones().size());
  }
}

void BM_BitmapToLines(benchmark::State& state) {
  const QBitmap bitmap = textScreen(int(state.range(0)), int(state.range(1)));
  std::size_t lines = 0;
  for (auto _ : state) {
    QArsSet set(bitmap.width(), bitmap.height());
    CutProcessor::scan(bitmap, kAllPixels,
                       [&set](QArle& arle, std::uint32_t colour) { set.addZone(arle, colour); });
    buildLines(set);
    lines = set.arlines().size();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = double(lines);
}

BENCHMARK(BM_ScanIntoZoneSet)->Args({1024, 768})->Args({600, 150})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitmapToLines)->Args({1024, 768})->Args({600, 150})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
