// Speed of the zone scanner and of the GIF writer on screen-sized pictures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "capture/patterns/gif.h"
#include "capture/patterns/cut_processor.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// A screen of text: dark glyph-like shapes of strokes in 7 x 13 cells, lines 18 pixels apart,
// on a light background with a few coloured bars, as in a document or a dialog.
QBitmap textScreen() {
  QBitmap bitmap;
  bitmap.create(3, kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) bitmap.setColour(x, y, y < 24 ? 0x0A246A : 0xFFFFFF);
  std::mt19937 rng(1);
  for (int line = 40; line + 13 < kHeight; line += 18) {
    const int length = 40 + int(rng() % 100);
    for (int c = 0; c < length && 8 + 8 * c + 7 < kWidth; ++c) {
      if (rng() % 7 == 0) continue;  // a blank
      const int left = 8 + 8 * c;
      const int strokes = 2 + int(rng() % 3);
      for (int s = 0; s < strokes; ++s) {
        if (rng() % 2) {  // vertical stroke
          const int x = left + int(rng() % 6), top = line + int(rng() % 5),
                    bottom = line + 9 + int(rng() % 4);
          for (int y = top; y < bottom; ++y) bitmap.setColour(x, y, 0x000000);
        } else {  // horizontal stroke
          const int y = line + int(rng() % 13), from = left + int(rng() % 3), to = left + 3 + int(rng() % 4);
          for (int x = from; x < to; ++x) bitmap.setColour(x, y, 0x000000);
        }
      }
    }
  }
  return bitmap;
}

// A photo-like picture: smooth gradients with noise, so that most pixels differ from the pixel
// above and zones are small.
QBitmap photo() {
  QBitmap bitmap;
  bitmap.create(3, kWidth, kHeight);
  std::mt19937 rng(2);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double v = 128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013);
      auto channel = [&](double base) {
        return std::uint32_t(std::clamp(base + int(rng() % 24) - 12, 0.0, 255.0));
      };
      bitmap.setColour(x, y, channel(v) << 16 | channel(255 - v) << 8 | channel(v * 0.5 + 60));
    }
  return bitmap;
}

void scanBenchmark(benchmark::State& state, const QBitmap& bitmap) {
  std::size_t zones = 0;
  for (auto _ : state) {
    zones = 0;
    CutProcessor::scan(bitmap, kAllPixels, [&](QArle&, std::uint32_t) { ++zones; });
  }
  state.counters["zones"] = double(zones);
  state.counters["Mpixel/s"] = benchmark::Counter(
      double(bitmap.width()) * bitmap.height() * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_ScanTextScreen(benchmark::State& state) {
  static const QBitmap bitmap = textScreen();
  scanBenchmark(state, bitmap);
}
BENCHMARK(BM_ScanTextScreen)->Unit(benchmark::kMillisecond);

void BM_ScanPhoto(benchmark::State& state) {
  static const QBitmap bitmap = photo();
  scanBenchmark(state, bitmap);
}
BENCHMARK(BM_ScanPhoto)->Unit(benchmark::kMillisecond);

void gifBenchmark(benchmark::State& state, const QBitmap& bitmap) {
  std::size_t bytes = 0;
  for (auto _ : state) bytes = encodeGif(bitmap).size();
  state.counters["bytes"] = double(bytes);
  state.counters["Mpixel/s"] = benchmark::Counter(
      double(bitmap.width()) * bitmap.height() * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_GifTextScreen(benchmark::State& state) {
  static const QBitmap bitmap = textScreen();
  gifBenchmark(state, bitmap);
}
BENCHMARK(BM_GifTextScreen)->Unit(benchmark::kMillisecond);

void BM_GifPhoto(benchmark::State& state) {
  static const QBitmap bitmap = photo();
  gifBenchmark(state, bitmap);
}
BENCHMARK(BM_GifPhoto)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
