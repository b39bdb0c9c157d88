// libFuzzer target for BMP loading: any byte string either loads or raises a patterns::Error;
// a loaded bitmap's own file image loads back to the same pixels.
// Build and run: scripts/fuzz.sh bmp [SECONDS]
#include <cstdint>
#include <vector>

#include "capture/patterns/bitmap.h"
#include "capture/patterns/patterns_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QBitmap bitmap;
  try {
    bitmap.loadBmpImage(std::vector<std::uint8_t>(data, data + size));
  } catch (const patterns::Error&) {
    return 0;
  }
  std::uint32_t sum = 0;
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) sum += bitmap.colour(x, y);
  const std::span<const std::uint8_t> image = bitmap.fileImage();
  QBitmap again;
  again.loadBmpImage(std::vector<std::uint8_t>(image.begin(), image.end()));
  if (!again.equals(bitmap)) __builtin_trap();
  return int(sum & 0);
}
