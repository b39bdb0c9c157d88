#include "capture/recognition/evidence.h"

#include <algorithm>
#include <cstdlib>

#include "capture/patterns/bitmap.h"
#include "capture/patterns/colour.h"

namespace {

// A blend may stray this far outside the range of the colours it lies between (rounding,
// gamma).
constexpr int kRangeTolerance = 8;
// Channels that differ by less than this tell nothing about a blend.
constexpr int kTellingSpread = 32;
// Text drawn without smoothing differs from its background by at least this much in some
// channel.
constexpr int kMinContrast = 40;
// Rings of more colours than this are the shades of smoothed edges or pictures, not text on a
// background with now and then another flat colour touching it.
constexpr std::size_t kMaxRingColours = 12;

// A pixel's colour from its bytes (blue, green, red); rows hold a spare byte past their last
// pixel, as QBitmap::colour relies on too.
std::uint32_t colourAt(const std::uint8_t* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word & 0xFFFFFF;
}

// The colours met around the ink, with their counts. Most rings are one colour: the last one
// met is tried first.
struct RingTally {
  explicit RingTally(std::uint32_t inkColour) : ink(inkColour) {}
  void add(std::uint32_t c) {
    if (sameZoneColour(c, ink)) return;
    ++pixels;
    if (last < colours.size() && colours[last].first == c)
      ++colours[last].second;
    else
      addOther(c);
  }
  void addOther(std::uint32_t c) {
    for (last = 0; last < colours.size(); ++last)
      if (colours[last].first == c) {
        ++colours[last].second;
        return;
      }
    colours.push_back({c, 1});
  }

  std::uint32_t ink;
  int pixels = 0;
  std::vector<std::pair<std::uint32_t, int>> colours;
  std::size_t last = 0;
};

}  // namespace

bool isBetween(std::uint32_t c, std::uint32_t a, std::uint32_t b) {
  bool inside = false;
  for (int shift : {16, 8, 0}) {
    const int ca = colourChannel(a, shift), cb = colourChannel(b, shift), cc = colourChannel(c, shift);
    if (cc < std::min(ca, cb) - kRangeTolerance || cc > std::max(ca, cb) + kRangeTolerance) return false;
    const int spread = std::abs(ca - cb);
    if (spread >= kTellingSpread &&
        std::min(std::abs(cc - ca), std::abs(cc - cb)) >= std::max(10, spread / 16))
      inside = true;
  }
  return inside;
}

RingEvidence ringOf(const QBitmap& bitmap, std::span<const QRun> runs, std::int32_t x0, std::int32_t x1,
                    std::uint32_t ink) {
  RingEvidence evidence;
  const auto first =
      std::lower_bound(runs.begin(), runs.end(), x0, [](const QRun& r, std::int32_t x) { return r.x < x; });
  const auto last =
      std::lower_bound(first, runs.end(), x1, [](const QRun& r, std::int32_t x) { return r.x < x; });
  // A ring pixel is counted once for every ink pixel it touches: a pixel of the ink's colour is
  // ink, of this line image or of another, so no mask of the ink is needed.
  RingTally tally(ink);
  const std::int32_t width = bitmap.width(), height = bitmap.height();
  for (auto r = first; r != last; ++r) {
    if (r->x < 0 || r->x >= width) continue;
    const std::int32_t from = std::max(r->y, 0), to = std::min(r->y + r->length, height);
    if (from > 0) tally.add(bitmap.colour(r->x, from - 1));
    if (to < height) tally.add(bitmap.colour(r->x, to));
    const bool left = r->x > 0, right = r->x + 1 < width;
    for (std::int32_t y = from; y < to; ++y) {
      const std::uint8_t* pixel = bitmap.row(y) + 3 * std::size_t(r->x);
      if (left) tally.add(colourAt(pixel - 3));
      if (right) tally.add(colourAt(pixel + 3));
    }
  }
  evidence.pixels = tally.pixels;
  const std::vector<std::pair<std::uint32_t, int>>& colours = tally.colours;
  if (evidence.pixels == 0) return evidence;

  std::uint32_t background = 0;
  for (const auto& [c, n] : colours)
    if (n > evidence.background) evidence.background = n, background = c;
  // Enough shades make the ring shaded; the rest need not be counted.
  const auto shadedEnough = [&] { return 4 * evidence.shaded >= evidence.pixels; };
  bool inkIsShade = false;
  if (colours.size() > kMaxRingColours) {
    evidence.shaded = evidence.pixels;
  } else {
    for (const auto& [c, n] : colours) {
      if (shadedEnough()) break;
      for (const auto& [o, m] : colours)
        if (o != c && isBetween(c, ink, o)) {
          evidence.shaded += n;
          break;
        }
    }
    // The ink itself a shade between two colours that each hold a fair part of the ring: an
    // edge of a smoothed glyph between its core and the background.
    std::vector<std::uint32_t> fair;
    for (const auto& [c, n] : colours)
      if (8 * n >= evidence.pixels) fair.push_back(c);
    for (std::size_t i = 0; i < fair.size() && !inkIsShade && !shadedEnough(); ++i)
      for (std::size_t k = i + 1; k < fair.size() && !inkIsShade; ++k)
        inkIsShade = isBetween(ink, fair[i], fair[k]);
  }
  // Ink barely apart from its background is a faint shade of a smoothed edge: text drawn
  // without smoothing stands out from what it is drawn on.
  int contrast = 0;
  for (int shift : {16, 8, 0})
    contrast = std::max(contrast, std::abs(colourChannel(ink, shift) - colourChannel(background, shift)));
  if (inkIsShade || shadedEnough() || contrast < kMinContrast)
    evidence.kind = RingKind::kShaded;
  else if (evidence.background == evidence.pixels)
    evidence.kind = RingKind::kClean;
  else if (2 * evidence.background <= evidence.pixels)
    evidence.kind = RingKind::kEnclosed;
  else
    evidence.kind = RingKind::kTouched;
  return evidence;
}
