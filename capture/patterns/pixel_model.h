#pragma once

// The kinds of drawing that the engine reads, each a pixel model: how a glyph's coverage turns
// into the colours of the pixels it touches.
//
// - monochrome: a pixel is ink or not (the pattern database's own glyphs);
// - greyscale: one coverage a pixel, every colour channel moved by it alike;
// - subpixel (ClearType, FreeType's LCD rendering): one coverage a colour channel, the stripes
//   of the screen's pixels in red-green-blue or blue-green-red order; the LCD filter spreads
//   each stem into the neighbouring pixels, so glyphs come about a pixel wider each side.
//
// A smoothed glyph's coverage is kept as it comes out drawn black on white: how dark each
// channel gets, 0 (untouched) to 255 (black), `coverageChannels` bytes a pixel, red first.
// The stripe order is a property of the drawing only: once the coverage is kept by colour
// channel, reading does not depend on it.
//
// Together with the hinting that shaped the outlines, the model names a side pattern set of
// the build (a `Smoothing`). Glyphs placed at fractions of a pixel will be one more key of a
// glyph (its phase), not another kind of set.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class PixelModel : std::uint8_t { kMonochrome = 0, kGreyscale = 1, kSubpixelRgb = 2, kSubpixelBgr = 3 };

// How the outlines were hinted before they were smoothed. kDesktop: as the desktop hints its
// smoothed text (fontconfig's hintstyle natively; GDI's own under Windows).
enum class Hinting : std::uint8_t { kDesktop = 0, kNone = 1, kSlight = 2, kFull = 3 };

struct Smoothing {
  PixelModel model = PixelModel::kGreyscale;
  Hinting hinting = Hinting::kDesktop;
  auto operator<=>(const Smoothing&) const = default;
};

// Coverage bytes a pixel: 3 for subpixel drawing, 1 otherwise.
int coverageChannels(PixelModel model);

// "greyscale", "subpixel rgb" and so on, with the hinting: "greyscale, slight hinting".
std::string smoothingName(Smoothing smoothing);

// The extension of a smoothing's side pattern file: ".Grey" for greyscale with the desktop's
// hinting, ".Grey-none", ".Rgb-full", ".Bgr" and so on.
std::string sidePatternExtension(Smoothing smoothing);

// Every smoothing a build may write, in a fixed order (the order a list of sets is loaded in).
std::vector<Smoothing> everySmoothing();

// "none", "slight", "full", "desktop" (also "light" and "normal", FreeType's names for slight and
// full); nothing for another word.
std::optional<Hinting> hintingNamed(std::string_view word);
// "rgb", "bgr"; nothing for another word.
std::optional<PixelModel> subpixelOrderNamed(std::string_view word);

// The coverage of channel `channel` (0 red, 1 green, 2 blue) of pixel `pixel` of a coverage box
// of `channels` bytes a pixel.
inline std::uint8_t channelCoverage(std::span<const std::uint8_t> coverage, int channels, std::size_t pixel,
                                    int channel) {
  return channels == 1 ? coverage[pixel] : coverage[pixel * 3 + std::size_t(channel)];
}

// The highest coverage of a pixel, over its channels.
std::uint8_t pixelCoverage(std::span<const std::uint8_t> coverage, int channels, std::size_t pixel);

// The coverage that a pixel drawn black on white (0x00RRGGBB) shows in `model`: one byte (the
// darkest channel) for greyscale and monochrome, three (red, green, blue) for subpixel.
void coverageOfBlackOnWhite(PixelModel model, std::uint32_t pixel, std::uint8_t* out);

// The coverage of a pixel of FreeType's LCD rendering, whose three values run left to right
// over the subpixels, for a screen of stripe order `model` (red first for kSubpixelRgb).
void coverageOfLcdTriplet(PixelModel model, const std::uint8_t* triplet, std::uint8_t* out);

// Every channel of `under` moved towards `text` by its coverage / 255, rounded to the nearest:
// how FreeType-based toolkits blend a smoothed glyph in either model.
std::uint32_t blendCoverage(std::uint32_t under, std::uint32_t text, const std::uint8_t* coverage, int channels);
