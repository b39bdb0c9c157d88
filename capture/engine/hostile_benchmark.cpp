// Cost of the whole recognition on big and hostile pictures, bitmap in, text out, through the
// engine facade as `qlet recognize` drives it: a 7680 x 4320 screen of text, and at 1920 x 1080
// a photograph, uniform random noise, one-pixel and two-pixel checkerboards and a picture of
// one colour. Goals: text at 30 Mpixel/s or faster; every other picture 150 ms per megapixel
// or faster; a peak of less than 40 bytes per pixel.
//
// Counters: Mpx_per_s and ms_per_Mpx from the wall time of one recognition; peak_B_per_px is
// the highest number of bytes the recognition held at once, the picture itself included, per
// pixel (every operator new of the program is counted here; FreeType's own mallocs are not);
// chars is the number of characters read and text_hash a hash of the text, to compare the
// text read by two builds. faults_per_Mpx counts the page faults of one recognition (fresh
// memory the system hands out): on a virtual machine each costs microseconds, and in its slow
// spells they are a large part of the wall time of the pictures that are not text.
//
// QLET_BENCH_SAVE=DIR writes the pictures as DIR/NAME.bmp; QLET_BENCH_SIZE=WxH draws the
// pictures other than text at that size instead (smaller pictures for a profiler).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "capture/engine/engine_settings.h"
#include "capture/engine/qkle.h"
#include "capture/general/settings.h"
#include "capture/platform/portable/profile_store_portable.h"
#include "capture/patterns/bitmap.h"
#include "capture/patterns/db_build.h"
#include "capture/patterns/font_table.h"
#include "capture/patterns/pat_file.h"
#include "capture/recognition/bench_faces.h"
#include "capture/recognition/out_text.h"

// Every block of the program carries its size in front, so that the live bytes and their peak
// are known at any moment. The recognition allocates from one thread, so the counters are kept
// with plain loads and stores: a locked add and a compare-exchange on each of a photograph's
// million allocations cost a few per cent of the time that the figures are meant to show.
namespace {
constexpr std::size_t kHeader = 16;
std::atomic<std::int64_t> gLive{0};
std::atomic<std::int64_t> gPeak{0};

void* countedAllocate(std::size_t bytes) {
  auto* block = static_cast<unsigned char*>(std::malloc(bytes + kHeader));
  if (!block) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = bytes;
  const std::int64_t live = gLive.load(std::memory_order_relaxed) + std::int64_t(bytes);
  gLive.store(live, std::memory_order_relaxed);
  if (live > gPeak.load(std::memory_order_relaxed)) gPeak.store(live, std::memory_order_relaxed);
  return block + kHeader;
}

void countedRelease(void* p) noexcept {
  if (!p) return;
  auto* block = static_cast<unsigned char*>(p) - kHeader;
  gLive.store(gLive.load(std::memory_order_relaxed) - std::int64_t(*reinterpret_cast<std::size_t*>(block)),
              std::memory_order_relaxed);
  std::free(block);
}
}  // namespace

void* operator new(std::size_t bytes) {
  return countedAllocate(bytes);
}
void* operator new[](std::size_t bytes) {
  return countedAllocate(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return countedAllocate(bytes);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return countedAllocate(bytes);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept {
  countedRelease(p);
}
void operator delete[](void* p) noexcept {
  countedRelease(p);
}
void operator delete(void* p, std::size_t) noexcept {
  countedRelease(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  countedRelease(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  countedRelease(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  countedRelease(p);
}

namespace {

// The engine at level 5 with a database of the default faces, built once into a temporary
// file and read whole. The recognition settings are read from a settings file in the
// temporary folder that does not exist, so they are the defaults.
QKle& engine() {
  static QKle* made = [] {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    static qlet::PortableProfileBackend store(temp, temp / "qlet_hostile_bench.reg");
    qlet::SetProfileBackend(&store);
    qlet::PushBase("|" + (temp / "qlet_hostile_bench_absent.Ini").string() + "|%s");
    QKle::Environment env;
    env.loadFilter = [](const std::string&) { return benchFilter(); };
    env.preload = [](const std::string&) { return true; };
    env.showError = [](std::exception_ptr error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "hostile_benchmark: %s\n", e.what());
      } catch (...) {
        std::fprintf(stderr, "hostile_benchmark: the engine failed\n");
      }
      std::exit(1);
    };
    env.openFonts = [] { return openFontSystem(); };
    env.recognitionSettings = [] { return recognitionSettings(); };
    auto* kle = new QKle(env);
    const std::string path = (std::filesystem::temp_directory_path() / "qlet_hostile_bench.Pat").string();
    kle->setPaths(path, "Bench");
    kle->setLevel(QKle::kFiltered);
    writeBenchDatabase(kle->fonts(), QFontTable::build(kle->fonts(), kle->filter()), path);
    kle->setLevel(QKle::kLoaded);
    std::filesystem::remove(path);
    return kle;
  }();
  return *made;
}

void fill(QBitmap& bitmap, int x0, int y0, int x1, int y1, std::uint32_t colour) {
  for (int y = std::max(y0, 0); y < std::min(y1, bitmap.height()); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, bitmap.width()); ++x) bitmap.setColour(x, y, colour);
}

// Draws `text` with its top left corner at (x, y); returns the cell height, or 0 when the
// text does not fit left of `right`.
int drawText(QBitmap& bitmap, const char* face, int size, int x, int y, int right, const std::string& text,
             std::uint32_t ink, std::uint32_t box) {
  QKle& e = engine();
  selectFontAt(e.fonts(), benchFace(e.fontTable(), face, "hostile_benchmark"), QSize(size));
  const TextExtent extent = e.fonts().textExtent(text);
  if (x + extent.cx + 4 > right) return 0;
  InkMask mask(extent.cx + 4, extent.cy);
  e.fonts().drawText(text, 2, 0, mask);
  if (box != 0xFFFFFFFF) fill(bitmap, x - 4, y - 2, x + extent.cx + 4, y + extent.cy + 2, box);
  for (int my = 0; my < mask.height; ++my)
    for (int mx = 0; mx < mask.width; ++mx)
      if (mask.at(mx, my)) bitmap.setColour(x - 2 + mx, y + my, ink);
  return extent.cy;
}

// 7680 x 4320: sixteen 1920 x 1080 windows, each a grey frame with a blue title bar and a white
// document of rows of prose, figures and code in six faces at two sizes and several colours.
// Each window starts at another style and sentence, so that no two are alike.
QBitmap textScreen() {
  const char* sentences[] = {
      "The quick red fox jumps over the lazy dog and keeps running along the river bank",
      "Quarterly report: revenue rose by 12 percent to 4,385 units, costs fell to 1,920 units",
      "Please send the signed forms to the office before Friday, 18 March, at noon",
      "It was a bright cold day in April, and the clocks were striking thirteen again",
      "Chapter 7 describes the harbour, the old lighthouse and the keeper's daily round",
      "int main(int argc, char* argv[]) { return run(argc, argv); }",
      "total = price * quantity + shipping - discount;  // 1024 bytes",
      "Meeting notes: review the budget, plan the release, update the customer list",
      "Orders placed before 3 pm are shipped the same day from our central store",
      "for (size_t i = 0; i < rows.size(); ++i) print(rows[i]);",
      "A good plan today is better than a perfect plan tomorrow, said the general",
  };
  struct Style {
    const char* face;
    int size;
    std::uint32_t ink;
    std::uint32_t box;
  };
  const Style styles[] = {
      {"DejaVu Sans", 8, 0x000000, 0xFFFFFFFF},      {"Liberation Serif", 10, 0x000000, 0xFFFFFFFF},
      {"Liberation Sans", 10, 0x0000C0, 0xFFFFFFFF}, {"DejaVu Serif", 8, 0x000000, 0xFFFFFFFF},
      {"Liberation Mono", 10, 0x006000, 0xFFFFFFFF}, {"Liberation Sans", 8, 0x000000, 0xFFFF99},
      {"DejaVu Sans", 10, 0xC00000, 0xFFFFFFFF},     {"DejaVu Sans Mono", 8, 0xFFFFFF, 0x203060},
      {"Liberation Serif", 8, 0x000000, 0xFFFFFFFF},
  };
  QBitmap bitmap;
  bitmap.create(3, 7680, 4320);
  int window = 0;
  for (int top = 0; top < 4320; top += 1080)
    for (int left = 0; left < 7680; left += 1920, ++window) {
      fill(bitmap, left, top, left + 1920, top + 1080, 0xECE9D8);
      fill(bitmap, left, top, left + 1920, top + 26, 0x2050A0);
      drawText(bitmap, "DejaVu Sans", 8, left + 12, top + 8, left + 1900,
               "Document " + std::to_string(window + 1), 0xFFFFFF, 0xFFFFFFFF);
      fill(bitmap, left + 8, top + 34, left + 1912, top + 1072, 0xFFFFFF);
      int y = top + 44;
      for (int row = 0;; ++row) {
        const Style& s = styles[std::size_t(row + window) % std::size(styles)];
        const std::string text =
            std::string(sentences[std::size_t(row + 3 * window) % std::size(sentences)]) + "  " +
            sentences[std::size_t(row + 5 * window + 1) % std::size(sentences)];
        if (y + 20 > top + 1068) break;
        const int height = drawText(bitmap, s.face, s.size, left + 24 + (row % 5 == 4 ? 40 : 0), y,
                                    left + 1908, text, s.ink, s.box);
        y += (height ? height : 14) + 5;
      }
    }
  return bitmap;
}

int gWidth = 1920, gHeight = 1080;

// A deterministic stand-in for a photograph: a sky gradient over a darker ground, soft-edged
// blobs of colour with their own shading, fine texture of several frequencies and sensor noise
// of a few levels on every channel.
QBitmap photograph() {
  const int width = gWidth, height = gHeight;
  std::mt19937 random(20261213);
  const auto uniform = [&random](double lo, double hi) {
    return lo + (hi - lo) * double(random()) / 4294967296.0;
  };
  struct Blob {
    double cx, cy, rx, ry, r, g, b, softness;
  };
  std::vector<Blob> blobs;
  for (int i = 0; i < 40; ++i)
    blobs.push_back({uniform(0, width), uniform(0, height), uniform(20, 300), uniform(20, 200),
                     uniform(0, 255), uniform(0, 255), uniform(0, 255), uniform(0.05, 0.4)});
  QBitmap bitmap;
  bitmap.create(3, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double v = double(y) / height;
      double r = v < 0.55 ? 90 + 120 * v : 70 + 60 * (1 - v);
      double g = v < 0.55 ? 140 + 90 * v : 90 + 40 * (1 - v);
      double b = v < 0.55 ? 230 - 60 * v : 50 + 30 * (1 - v);
      for (const Blob& blob : blobs) {
        const double dx = (x - blob.cx) / blob.rx, dy = (y - blob.cy) / blob.ry;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d >= 1 + blob.softness) continue;
        const double a = d <= 1 - blob.softness ? 1.0 : (1 + blob.softness - d) / (2 * blob.softness);
        const double shade = 0.75 + 0.25 * (1 - dy) / 2;
        r = r * (1 - a) + blob.r * shade * a;
        g = g * (1 - a) + blob.g * shade * a;
        b = b * (1 - a) + blob.b * shade * a;
      }
      const double texture = 10 * std::sin(x * 0.31 + 3 * std::sin(y * 0.05)) * std::sin(y * 0.23) +
                             6 * std::sin(x * 1.7 + y * 1.3) + 4 * std::sin(x * 0.07 - y * 0.11);
      const auto channel = [&](double c) {
        const double noisy = c + texture + uniform(-6, 6);
        return std::uint32_t(std::clamp(noisy, 0.0, 255.0));
      };
      bitmap.setColour(x, y, channel(r) << 16 | channel(g) << 8 | channel(b));
    }
  return bitmap;
}

QBitmap noise() {
  QBitmap bitmap;
  bitmap.create(3, gWidth, gHeight);
  std::mt19937 random(7);
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) bitmap.setColour(x, y, random() & 0xFFFFFF);
  return bitmap;
}

QBitmap checkerboard(int cell, std::uint32_t a, std::uint32_t b) {
  QBitmap bitmap;
  bitmap.create(3, gWidth, gHeight);
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) bitmap.setColour(x, y, (x / cell + y / cell) % 2 ? a : b);
  return bitmap;
}

QBitmap oneColour() {
  QBitmap bitmap;
  bitmap.create(3, gWidth, gHeight);
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) bitmap.setColour(x, y, 0x3A6EA5);
  return bitmap;
}

std::uint32_t hashOf(const std::string& text) {
  std::uint32_t h = 2166136261u;
  for (const char c : text) h = (h ^ std::uint8_t(c)) * 16777619u;
  return h;
}

void runPicture(benchmark::State& state, const QBitmap& picture, const char* name) {
  QKle& e = engine();
  if (const char* dir = std::getenv("QLET_BENCH_SAVE"))
    picture.saveBmp(std::string(dir) + "/" + name + ".bmp");
  const double megapixels = double(picture.width()) * picture.height() / 1e6;
  const std::int64_t pictureBytes = std::int64_t(picture.stride()) * picture.height();
  double seconds = 0, cpuSeconds = 0;
  std::int64_t peak = 0;
  std::string text;
  std::size_t characters = 0;
  long faults = 0;
  const auto faultsSoFar = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
  };
  for (auto _ : state) {
    const long faults0 = faultsSoFar();
    const std::int64_t before = gLive.load();
    gPeak = before;
    const auto t0 = std::chrono::steady_clock::now();
    const std::clock_t c0 = std::clock();
    const std::vector<QOutChar> records = e.recognize(picture);
    text = RecordsToText(records, "\r\n");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpuSeconds += double(std::clock() - c0) / CLOCKS_PER_SEC;
    faults += faultsSoFar() - faults0;
    peak = std::max(peak, gPeak.load() - before);
    characters = std::size_t(
        std::count_if(records.begin(), records.end(), [](const QOutChar& c) { return c.isCharacter(); }));
    benchmark::DoNotOptimize(text.data());
  }
  const double n = double(state.iterations());
  state.counters["width"] = picture.width();
  state.counters["height"] = picture.height();
  state.counters["Mpx"] = megapixels;
  state.counters["Mpx_per_s"] = megapixels * n / seconds;
  state.counters["ms_per_Mpx"] = 1000 * seconds / n / megapixels;
  state.counters["cpu_ms_per_Mpx"] = 1000 * cpuSeconds / n / megapixels;
  state.counters["peak_B_per_px"] = double(peak + pictureBytes) / (megapixels * 1e6);
  state.counters["faults_per_Mpx"] = double(faults) / n / megapixels;
  state.counters["chars"] = double(characters);
  state.counters["text_hash"] = double(hashOf(text));
}

// The pictures are made once, on first use, outside the timed loop.
#define HOSTILE_CASE(Name, make)            \
  void BM_##Name(benchmark::State& state) { \
    static const QBitmap picture = make;    \
    runPicture(state, picture, #Name);      \
  }                                         \
  BENCHMARK(BM_##Name)->Unit(benchmark::kMillisecond)->UseRealTime()

HOSTILE_CASE(Text8K, textScreen());
HOSTILE_CASE(Photograph, photograph());
HOSTILE_CASE(Noise, noise());
HOSTILE_CASE(Checker1, checkerboard(1, 0x000000, 0xFFFFFF));
HOSTILE_CASE(Checker2, checkerboard(2, 0x1030C0, 0xF0E060));
HOSTILE_CASE(OneColour, oneColour());

}  // namespace

int main(int argc, char** argv) {
  if (const char* size = std::getenv("QLET_BENCH_SIZE")) std::sscanf(size, "%dx%d", &gWidth, &gHeight);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
