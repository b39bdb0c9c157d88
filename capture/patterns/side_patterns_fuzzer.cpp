// libFuzzer target: a side pattern file from outside, in two forms.
//
// An input that starts like the file ("Q") is a file image: its own tag is taken as the
// expected one, so every input reaches the checks past it; a loaded file is read glyph by glyph
// and looked up by every glyph's key and by the keys of its bucket edges. Nothing may be read
// outside the file (the sanitizers see it), and every glyph found must carry the key it was
// looked up by.
//
// Any other input describes glyphs, which a build writes into a file: that file must load, and
// every glyph must come back by its key with its fields and coverage. Then one byte of the
// written file, chosen by the input's last bytes, is changed and the file loaded again: a file
// one byte off a good one reaches every check of the loader, where mutated bytes alone would
// mostly fail the first key check.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "capture/patterns/font_system.h"
#include "capture/patterns/side_patterns.h"

namespace {

// Every glyph of a loaded file must be found by its own key, by no other.
void readBack(const SidePatterns& patterns) {
  const int channels = patterns.channels();
  for (std::size_t i = 0; i < patterns.count() && i < 4096; ++i) {
    const SmoothGlyph g = patterns.glyph(i);
    if (g.coverage.size() != std::size_t(g.width) * std::size_t(g.height) * std::size_t(channels)) __builtin_trap();
    if (g.length() < 1 || g.length() > kMaxLigatureLength) __builtin_trap();
    const std::uint32_t key = coverageKey(g.width, g.height, channels, g.coverage);
    for (const SmoothGlyph& found : patterns.lookup(key))
      if (coverageKey(found.width, found.height, channels, found.coverage) != key) __builtin_trap();
  }
  for (std::uint32_t key : {0u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) (void)patterns.lookup(key);
}

std::uint32_t tagOf(std::span<const std::uint8_t> image) {
  if (image.size() < 36) return 0;
  return std::uint32_t(image[32]) | std::uint32_t(image[33]) << 8 | std::uint32_t(image[34]) << 16 |
         std::uint32_t(image[35]) << 24;
}

struct Added {
  std::uint16_t font;
  std::uint8_t character, size;
  CoverageGlyph glyph;
};

void buildAndLoad(std::span<const std::uint8_t> input) {
  // The last three bytes: where one byte of the written file changes, and how.
  std::uint32_t flipAt = 0;
  std::uint8_t flipBy = 0;
  if (input.size() >= 3) {
    flipAt = std::uint32_t(input[input.size() - 3]) | std::uint32_t(input[input.size() - 2]) << 8;
    flipBy = input[input.size() - 1];
    input = input.first(input.size() - 3);
  }
  const int levels = input.empty() ? 64 : 1 + input[0] % 255;
  // The first byte's low bit chooses the model too: one coverage a pixel, or three.
  const Smoothing smoothing{input.empty() || input[0] % 2 == 0 ? PixelModel::kGreyscale : PixelModel::kSubpixelRgb,
                            Hinting::kFull};
  const int channels = coverageChannels(smoothing.model);
  SidePatternBuild build(smoothing, levels);
  std::vector<Added> added;
  for (std::size_t at = input.empty() ? 0 : 1; at + 8 <= input.size();) {
    Added a{std::uint16_t(input[at]), input[at + 1], input[at + 2], {}};
    a.glyph.left = std::int8_t(input[at + 3]);
    a.glyph.top = std::int8_t(input[at + 4]);
    a.glyph.width = 1 + input[at + 5] % 16;
    a.glyph.height = 1 + input[at + 6] % 16;
    a.glyph.advance = input[at + 7];
    a.glyph.levels = levels;
    a.glyph.channels = channels;
    at += 8;
    const std::size_t pixels = std::size_t(a.glyph.width) * std::size_t(a.glyph.height) * std::size_t(channels);
    const std::size_t take = std::min(pixels, input.size() - at);
    a.glyph.coverage.assign(input.begin() + std::ptrdiff_t(at), input.begin() + std::ptrdiff_t(at + take));
    a.glyph.coverage.resize(pixels, 0);
    at += take;
    if (build.add(a.font, a.character, a.size, a.glyph, a.glyph.height)) added.push_back(std::move(a));
  }
  constexpr std::uint32_t kTag = 0x5EED1234;
  std::vector<std::uint8_t> image = build.fileImage(kTag);

  SidePatterns patterns;
  if (patterns.loadImage(image, kTag) != SidePatterns::Status::kLoaded) __builtin_trap();
  if (patterns.count() != added.size() || patterns.levels() != levels || patterns.smoothing() != smoothing)
    __builtin_trap();
  for (const Added& a : added) {
    const std::vector<SmoothGlyph> found =
        patterns.lookup(coverageKey(a.glyph.width, a.glyph.height, channels, a.glyph.coverage));
    const bool back = std::any_of(found.begin(), found.end(), [&](const SmoothGlyph& g) {
      return g.font == a.font && g.character == a.character && g.size == a.size && g.left == a.glyph.left &&
             g.top == a.glyph.top && g.width == a.glyph.width && g.height == a.glyph.height &&
             g.advance == a.glyph.advance && g.textHeight == a.glyph.height &&
             std::equal(g.coverage.begin(), g.coverage.end(), a.glyph.coverage.begin(), a.glyph.coverage.end());
    });
    if (!back) __builtin_trap();
  }
  readBack(patterns);

  if (image.empty() || flipBy == 0) return;
  image[flipAt % image.size()] ^= flipBy;
  SidePatterns changed;
  if (changed.loadImage(std::move(image), kTag) == SidePatterns::Status::kLoaded) readBack(changed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  if (size > 0 && data[0] != 'Q') {
    buildAndLoad(input);
    return 0;
  }
  std::vector<std::uint8_t> image(data, data + size);
  SidePatterns patterns;
  if (patterns.loadImage(std::move(image), tagOf(input)) != SidePatterns::Status::kLoaded) return 0;
  readBack(patterns);
  return 0;
}
