// libFuzzer target: a pattern database file from outside, loaded with and without the
// pages preloaded, then looked up in every bucket. Anything but a clean load or a named
// error (patterns::Error) is a finding.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "capture/patterns/pat_file.h"
#include "capture/patterns/patterns_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("qlet_patdb_fuzz_" + std::to_string(getpid()) + ".Pat")).string();
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  for (bool preload : {false, true}) {
    try {
      QPatBase db;
      db.load(path, preload);
      const QBucketing& b = db.bucketing();
      const std::uint32_t buckets = b.n < 64 ? b.n : 64;
      for (std::uint32_t bucket = 0; bucket < buckets; ++bucket)
        for (std::uint32_t key = 0; key < 4096; key += (b.n < 8 ? 1 : 97)) {
          const std::uint64_t crc = (std::uint64_t(bucket) << 12 | key) * b.divisor;
          if (crc <= 0xFFFFFFFFu) (void)db.lookup(std::uint32_t(crc));
        }
      (void)db.lookup(0xFFFFFFFFu);
    } catch (const patterns::Error&) {
    }
  }
  return 0;
}
