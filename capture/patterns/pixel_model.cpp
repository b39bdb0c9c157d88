/*
 * Turns glyph coverage into pixel colours and back for the drawing models, and gives a smoothing
 * its words and file extension. The rest hangs on one layout: coverage is kept by colour channel,
 * red first, so the stripe order matters only while a FreeType triplet is being stored. The
 * functions keep no state, and those that take a channel count expect the value coverageChannels
 * gives for the model.
 */
#include "capture/patterns/pixel_model.h"

#include <algorithm>
#include <cstdlib>

#include "capture/patterns/colour.h"
#include "capture/patterns/smooth_blend.h"

int coverageChannels(PixelModel model) {
  return model == PixelModel::kSubpixelRgb || model == PixelModel::kSubpixelBgr ? 3 : 1;
}

namespace {

const char* modelName(PixelModel model) {
  switch (model) {
    case PixelModel::kMonochrome: return "monochrome";
    case PixelModel::kGreyscale: return "greyscale";
    case PixelModel::kSubpixelRgb: return "subpixel rgb";
    case PixelModel::kSubpixelBgr: return "subpixel bgr";
  }
  return "?";
}

// These words also end up in side pattern extensions, so changing one makes existing files go
// unfound.
const char* hintingName(Hinting hinting) {
  switch (hinting) {
    case Hinting::kDesktop: return "desktop";
    case Hinting::kNone: return "none";
    case Hinting::kSlight: return "slight";
    case Hinting::kFull: return "full";
  }
  return "?";
}

}  // namespace

std::string smoothingName(Smoothing smoothing) {
  return std::string(modelName(smoothing.model)) + ", " + hintingName(smoothing.hinting) + " hinting";
}

std::string sidePatternExtension(Smoothing smoothing) {
  std::string extension;
  switch (smoothing.model) {
    case PixelModel::kMonochrome: extension = ".Mono"; break;
    case PixelModel::kGreyscale: extension = ".Grey"; break;
    case PixelModel::kSubpixelRgb: extension = ".Rgb"; break;
    case PixelModel::kSubpixelBgr: extension = ".Bgr"; break;
  }
  // Desktop hinting adds no suffix: full hinting on kSubpixelRgb gives ".Rgb-full", desktop
  // hinting plain ".Rgb".
  if (smoothing.hinting != Hinting::kDesktop) extension += std::string("-") + hintingName(smoothing.hinting);
  return extension;
}

// Gives 3 models times 4 hintings, 12 smoothings; monochrome is left out because loadImage refuses
// it as a side set.
std::vector<Smoothing> everySmoothing() {
  std::vector<Smoothing> all;
  for (PixelModel model : {PixelModel::kGreyscale, PixelModel::kSubpixelRgb, PixelModel::kSubpixelBgr})
    for (Hinting hinting : {Hinting::kDesktop, Hinting::kNone, Hinting::kSlight, Hinting::kFull})
      all.push_back({model, hinting});
  return all;
}

std::optional<Hinting> hintingNamed(std::string_view word) {
  if (word == "desktop") return Hinting::kDesktop;
  if (word == "none") return Hinting::kNone;
  if (word == "slight" || word == "light") return Hinting::kSlight;
  if (word == "full" || word == "normal") return Hinting::kFull;
  return std::nullopt;
}

std::optional<PixelModel> subpixelOrderNamed(std::string_view word) {
  if (word == "rgb") return PixelModel::kSubpixelRgb;
  if (word == "bgr") return PixelModel::kSubpixelBgr;
  return std::nullopt;
}

std::uint8_t pixelCoverage(std::span<const std::uint8_t> coverage, int channels, std::size_t pixel) {
  if (channels == 1) return coverage[pixel];
  return std::max({coverage[pixel * 3], coverage[pixel * 3 + 1], coverage[pixel * 3 + 2]});
}

void coverageOfBlackOnWhite(PixelModel model, std::uint32_t pixel, std::uint8_t* out) {
  const int red = colourChannel(pixel, 16), green = colourChannel(pixel, 8), blue = colourChannel(pixel, 0);
  if (coverageChannels(model) == 1) {
    // The lowest channel is the darkest: 0x00C08040 has a minimum of 64 and gives 191.
    out[0] = std::uint8_t(255 - std::min({red, green, blue}));
    return;
  }
  out[0] = std::uint8_t(255 - red);
  out[1] = std::uint8_t(255 - green);
  out[2] = std::uint8_t(255 - blue);
}

// For blue-green-red stripes the leftmost value belongs to blue, so 10, 20, 30 is stored as 30,
// 20, 10. The two buffers must not overlap, or the last copy would read an overwritten byte.
void coverageOfLcdTriplet(PixelModel model, const std::uint8_t* triplet, std::uint8_t* out) {
  const bool reversed = model == PixelModel::kSubpixelBgr;
  for (int i = 0; i < 3; ++i) out[i] = triplet[reversed ? 2 - i : i];
}

std::uint32_t blendCoverage(std::uint32_t under, std::uint32_t text, const std::uint8_t* coverage, int channels) {
  if (channels == 1) return blendTowards(under, text, coverage[0]);
  std::uint32_t colour = 0;
  int channel = 0;
  for (int shift : {16, 8, 0}) {
    const int from = colourChannel(under, shift), to = colourChannel(text, shift);
    // Adding half the divisor rounds to nearest: from 200 to 0 at coverage 128 moves (51200 + 255)
    // / 510 = 100. Working on the distance rounds both directions alike, and coverage 255 lands
    // exactly on the text colour.
    const int moved = (std::abs(to - from) * coverage[channel++] * 2 + 255) / 510;
    colour |= std::uint32_t(to >= from ? from + moved : from - moved) << shift;
  }
  return colour;
}
