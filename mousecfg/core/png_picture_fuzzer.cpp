// Fuzz target for TarnCfg's PNG pictures on the libpng path: any bytes give nothing or a
// bitmap whose header, colour table and rows agree with its shape, and never more pixel
// bytes than the decoder's limit, whatever size the picture's header claims. Each input is
// decoded as it is and again with the checksum of every chunk made right: mutated chunks
// nearly all fail their checksum, and the decoding behind it would go untried.
// Build and run: scripts/fuzz.sh png_picture [SECONDS]
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <zlib.h>

#include "mousecfg/core/png_picture.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

std::uint32_t read32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The input with the checksum of every whole chunk after the signature recomputed.
std::vector<std::uint8_t> withChunkChecksums(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out(data, data + size);
  for (std::size_t at = 8; at + 12 <= out.size();) {
    const std::size_t length = std::size_t(out[at]) << 24 | std::size_t(out[at + 1]) << 16 |
                               std::size_t(out[at + 2]) << 8 | std::size_t(out[at + 3]);
    if (length > out.size() - at - 12) break;
    const auto crc = std::uint32_t(crc32(0, out.data() + at + 4, uInt(4 + length)));
    for (int k = 0; k < 4; ++k) out[at + 8 + length + std::size_t(k)] = std::uint8_t(crc >> (24 - 8 * k));
    at += 12 + length;
  }
  return out;
}

void decodeAndCheck(const std::uint8_t* data, std::size_t size) {
  using namespace tarn;
  const std::optional<DecodedPicture> picture = decodePng(data, size);
  if (!picture) return;
  check(picture->width > 0 && picture->height > 0 && picture->width <= 65535 && picture->height <= 65535);
  const bool palette = picture->colourCount != 0;
  check(palette ? picture->bitCount <= 8 && picture->colourCount == 1 << picture->bitCount : picture->bitCount == 24);
  const std::size_t pixelBytes = picture->stride() * std::size_t(picture->height);
  check(pixelBytes <= kMaxPictureBytes);
  check(picture->bytes.size() == 40 + 4 * std::size_t(picture->colourCount) + pixelBytes);
  const unsigned char* header = picture->bytes.data();
  check(read32(header) == 40 && read32(header + 4) == std::uint32_t(picture->width) &&
        read32(header + 8) == std::uint32_t(picture->height) && read32(header + 20) == pixelBytes);
  // Every byte is readable (the sanitizer sees a short buffer); a colour entry's spare byte is 0.
  volatile std::uint64_t digest = fnv1a64(picture->bytes.data(), picture->bytes.size());
  (void)digest;
  for (int i = 0; i < picture->colourCount; ++i) check(picture->bytes[40 + 4 * std::size_t(i) + 3] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  decodeAndCheck(data, size);
  const std::vector<std::uint8_t> fixed = withChunkChecksums(data, size);
  if (!std::equal(fixed.begin(), fixed.end(), data)) decodeAndCheck(fixed.data(), fixed.size());
  return 0;
}
