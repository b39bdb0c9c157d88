// libFuzzer target: a font file from outside, its cmap and GSUB tables read for ligatures.
//
// Nothing may be read outside the file (the sanitizers see it), and what comes back keeps the
// contract: two or more characters a ligature, ordered by characters, each sequence once.
#include <cstdint>
#include <span>
#include <vector>

#include "capture/patterns/font_ligatures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> font(data, size);
  const std::vector<FontLigature> ligatures =
      fontLigatures(sfntTable(font, sfntTag("cmap")), sfntTable(font, sfntTag("GSUB")));
  for (std::size_t i = 0; i < ligatures.size(); ++i) {
    if (ligatures[i].characters.size() < 2) __builtin_trap();
    if (i > 0 && !(ligatures[i - 1].characters < ligatures[i].characters)) __builtin_trap();
  }
  return 0;
}
