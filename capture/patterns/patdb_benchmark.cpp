// The database build of the tool's default fonts, loading the file with and without its
// pages, and look-ups. Goals: build <= 30 s, load <= 10 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <algorithm>
#include <random>

#include "capture/patterns/db_build.h"

namespace {

const std::string& databasePath() {
  static const std::string path = (std::filesystem::temp_directory_path() / "qlet_bench.Pat").string();
  return path;
}

// The filter of the tool's shipped settings file (tools/qlet/qlet.Ini).
QFilter nativeFilter() {
  QFilter f = QFilter::defaults();
  f.include[0] = parseFaceList(
      "DejaVu Sans,DejaVu Sans Mono,DejaVu Serif,Liberation Sans,Liberation Serif,Liberation Mono");
  return f;
}

// Builds the database once and keeps the CRCs of its arles, so that look-ups hit.
const std::vector<std::uint32_t>& storedCrcs() {
  static std::vector<std::uint32_t> crcs;
  if (!crcs.empty()) return crcs;
  auto fonts = openFontSystem();
  const QFontTable table = QFontTable::build(*fonts, nativeFilter());
  QFlex flex;
  for (std::size_t n = 0; n < table.count(); ++n)
    if (n == 0 || table.offsetOf(n) != table.offsetOf(n - 1))
      addFont(flex, *fonts, table, table.record(n), {});
  QPatBuild writer;
  flex.writeTo(writer, databasePath(), table);
  flex.forEach([](const QFlex::Entry& e) { crcs.push_back(e.crc); });
  std::shuffle(crcs.begin(), crcs.end(), std::mt19937(1));
  return crcs;
}

void ensureDatabase() {
  storedCrcs();
}

void BM_BuildDefaultNativeFilter(benchmark::State& state) {
  auto fonts = openFontSystem();
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    buildDatabase(*fonts, databasePath(), nativeFilter(), {}, {}, {});
    bytes = std::filesystem::file_size(databasePath());
  }
  state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_BuildDefaultNativeFilter)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Load(benchmark::State& state) {
  ensureDatabase();
  const bool preload = state.range(0) != 0;
  for (auto _ : state) {
    QPatBase db;
    db.load(databasePath(), preload);
    benchmark::DoNotOptimize(db.bucketing().n);
  }
}
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Lookup(benchmark::State& state) {
  ensureDatabase();
  QPatBase db;
  db.load(databasePath(), state.range(0) != 0);
  // Every other look-up is an arle of the database, the others mostly miss.
  std::mt19937 random(1);
  const std::vector<std::uint32_t>& stored = storedCrcs();
  std::vector<std::uint32_t> crcs;
  for (std::size_t i = 0; i < 4096; ++i)
    crcs.push_back(i % 2 ? std::uint32_t(random()) : stored[i % stored.size()]);
  std::size_t i = 0, found = 0;
  for (auto _ : state) found += db.lookup(crcs[i++ & 4095]).units.size();
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_Lookup)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
