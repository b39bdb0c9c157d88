// Fuzz target for the GIF writer: the input makes a small bitmap (its first bytes give width,
// height and the number of colours, the next ones the colours, the rest picks each pixel's
// colour), the writer encodes it and giflib, an independent decoder, reads it back. The file
// decodes to one image of the bitmap's size whose every pixel shows the palette colour
// nearest to the bitmap's (each channel to the nearest of 0, 51, ..., 255).
// Build and run: scripts/fuzz.sh gif_roundtrip [SECONDS]
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "capture/patterns/bitmap.h"
#include "capture/patterns/gif.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

struct Memory {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
  Memory* memory = static_cast<Memory*>(gif->UserData);
  const std::size_t n = std::min(std::size_t(length), memory->bytes->size() - memory->at);
  std::memcpy(buffer, memory->bytes->data() + memory->at, n);
  memory->at += n;
  return int(n);
}

int level(std::uint32_t channel) { return 51 * ((int(channel) + 25) / 51); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // Up to 300 x 300: wide enough for rows longer than the LZW code table, small enough to be fast.
  const int width = 1 + (data[0] | (data[1] & 1) << 8) % 300;
  const int height = 1 + (data[2] | (data[1] >> 1 & 1) << 8) % 300;
  const std::size_t colourCount = 1 + data[3];
  data += 4;
  size -= 4;
  std::vector<std::uint32_t> colours(colourCount);
  for (std::size_t i = 0; i < colourCount; ++i) {
    std::uint32_t colour = 0;
    for (int c = 0; c < 3; ++c) colour = colour << 8 | (size ? data[(3 * i + c) % size] : std::uint8_t(i * 97 + c));
    colours[i] = colour;
  }
  const std::size_t used = std::min(size, 3 * colourCount);
  const std::uint8_t* picks = data + used;
  const std::size_t pickCount = size - used;

  QBitmap bitmap;
  bitmap.create(3, width, height);
  std::size_t n = 0;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap.row(y);
    for (int x = 0; x < width; ++x, ++n) {
      const std::uint32_t colour = colours[(pickCount ? picks[n % pickCount] + n / pickCount : n) % colourCount];
      row[3 * x] = std::uint8_t(colour);
      row[3 * x + 1] = std::uint8_t(colour >> 8);
      row[3 * x + 2] = std::uint8_t(colour >> 16);
    }
  }

  const std::vector<std::uint8_t> file = encodeGif(bitmap);
  Memory memory{&file};
  int error = 0;
  GifFileType* gif = DGifOpen(&memory, readFromMemory, &error);
  check(gif != nullptr);
  check(DGifSlurp(gif) == GIF_OK);
  check(gif->ImageCount == 1 && gif->SWidth == width && gif->SHeight == height);
  const SavedImage& image = gif->SavedImages[0];
  check(image.ImageDesc.Width == width && image.ImageDesc.Height == height);
  const ColorMapObject* palette = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
  check(palette != nullptr);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int index = image.RasterBits[std::size_t(y) * std::size_t(width) + std::size_t(x)];
      check(index < palette->ColorCount);
      const GifColorType shown = palette->Colors[index];
      const std::uint32_t colour = bitmap.colour(x, y);
      check(shown.Red == level(colour >> 16 & 255) && shown.Green == level(colour >> 8 & 255) &&
            shown.Blue == level(colour & 255));
    }
  }
  DGifCloseFile(gif, &error);
  return 0;
}
