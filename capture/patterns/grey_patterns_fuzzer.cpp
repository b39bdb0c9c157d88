// libFuzzer target: a greyscale pattern file from outside. The file's own tag is taken as
// the expected one, so every input reaches the checks past it; a loaded file is read glyph
// by glyph and looked up by every glyph's key and by the keys of its bucket edges. Nothing
// may be read outside the file (the sanitizers see it), and every glyph found must carry
// the key it was looked up by.
#include <cstdint>
#include <vector>

#include "capture/patterns/grey_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> image(data, data + size);
  std::uint32_t tag = 0;
  if (size >= 36)
    tag = std::uint32_t(data[32]) | std::uint32_t(data[33]) << 8 | std::uint32_t(data[34]) << 16 |
          std::uint32_t(data[35]) << 24;
  GreyPatterns patterns;
  if (patterns.loadImage(std::move(image), tag) != GreyPatterns::Status::kLoaded) return 0;
  for (std::size_t i = 0; i < patterns.count() && i < 4096; ++i) {
    const GreyGlyph g = patterns.glyph(i);
    if (g.coverage.size() != std::size_t(g.width) * std::size_t(g.height)) __builtin_trap();
    const std::uint32_t key = greyKey(g.width, g.height, g.coverage);
    for (const GreyGlyph& found : patterns.lookup(key))
      if (greyKey(found.width, found.height, found.coverage) != key) __builtin_trap();
  }
  for (std::uint32_t key : {0u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) (void)patterns.lookup(key);
  return 0;
}
