#pragma once

// How smoothed (antialiased) text is blended into its background. For one pair of text and
// background colours, the colour that a pixel of each darkness takes (darkness as the
// side pattern sets hold it: how dark the pixel comes out black on white, 0..255), and back:
// the darknesses that a seen colour can stand for.
//
// FreeType-based toolkits blend every channel linearly; GDI blends through its own gamma
// tables, which the engine does not know: those are measured by drawing glyphs of known
// darkness in the pair through the font system.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// `under` moved towards `text` by darkness / 255 in every channel, rounded to the nearest
// (halves away from `under`): how FreeType-based toolkits blend a smoothed glyph, and how a
// second glyph's edge blends over the first where two glyphs meet.
std::uint32_t blendTowards(std::uint32_t under, std::uint32_t text, int darkness);

class SmoothBlend {
 public:
  // Every channel moves from the background towards the text colour by darkness / 255,
  // rounded to the nearest.
  static SmoothBlend linear(std::uint32_t text, std::uint32_t background);
  // What the platform drew: (darkness, colour) pairs seen for the pair of colours. A
  // darkness seen with two colours keeps the first; darknesses never seen stay unknown.
  static SmoothBlend measured(std::uint32_t text, std::uint32_t background,
                              std::span<const std::pair<std::uint8_t, std::uint32_t>> seen);

  std::uint32_t text() const { return text_; }
  std::uint32_t background() const { return background_; }

  // The colour of a pixel of this darkness, when known.
  std::optional<std::uint32_t> colourOf(std::uint8_t darkness) const;

  // The darknesses that draw `colour`: the lowest and the highest (every darkness between
  // them draws it too, the blend being monotonic); none for a colour the pair never draws.
  struct Range {
    std::uint8_t low = 0, high = 0;
    bool exact() const { return low == high; }
  };
  std::optional<Range> darknessOf(std::uint32_t colour) const;

 private:
  SmoothBlend(std::uint32_t text, std::uint32_t background) : text_(text), background_(background) {}
  // Sorts the known colours for darknessOf.
  void index();

  std::uint32_t text_;
  std::uint32_t background_;
  std::array<std::uint32_t, 256> colours_{};
  std::array<bool, 256> known_{};
  struct Drawn {
    std::uint32_t colour;
    Range darknesses;
  };
  std::vector<Drawn> byColour_;  // one entry a colour, in colour order
};
