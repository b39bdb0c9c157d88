#include "capture/recognition/evidence.h"

#include <algorithm>
#include <cstdlib>

#include "capture/patterns/bitmap.h"

namespace {

// Zones take colours that agree in the upper four bits of every channel as one.
constexpr std::uint32_t kSameColourMask = 0xF0F0F0;
// A blend may stray this far outside the range of the colours it lies between (rounding,
// gamma).
constexpr int kRangeTolerance = 8;
// Channels that differ by less than this tell nothing about a blend.
constexpr int kTellingSpread = 32;
// Text drawn without smoothing differs from its background by at least this much in some
// channel.
constexpr int kMinContrast = 40;
// Rings of more colours than this are pictures, not text on a background.
constexpr std::size_t kMaxRingColours = 32;

int channel(std::uint32_t colour, int shift) {
  return int(colour >> shift & 0xFF);
}

bool sameColour(std::uint32_t a, std::uint32_t b) {
  return ((a ^ b) & kSameColourMask) == 0;
}

}  // namespace

bool isBetween(std::uint32_t c, std::uint32_t a, std::uint32_t b) {
  bool inside = false;
  for (int shift : {16, 8, 0}) {
    const int ca = channel(a, shift), cb = channel(b, shift), cc = channel(c, shift);
    if (cc < std::min(ca, cb) - kRangeTolerance || cc > std::max(ca, cb) + kRangeTolerance) return false;
    const int spread = std::abs(ca - cb);
    if (spread >= kTellingSpread && std::min(std::abs(cc - ca), std::abs(cc - cb)) >= std::max(10, spread / 16))
      inside = true;
  }
  return inside;
}

RingEvidence ringOf(const QBitmap& bitmap, std::span<const QRun> runs, std::int32_t x0, std::int32_t x1,
                    std::uint32_t ink) {
  RingEvidence evidence;
  const auto first = std::lower_bound(runs.begin(), runs.end(), x0, [](const QRun& r, std::int32_t x) {
    return r.x < x;
  });
  const auto last = std::lower_bound(first, runs.end(), x1, [](const QRun& r, std::int32_t x) {
    return r.x < x;
  });
  // A ring pixel is counted once for every ink pixel it touches: a pixel of the ink's colour is
  // ink, of this line image or of another, so no mask of the ink is needed.
  std::vector<std::pair<std::uint32_t, int>> colours;  // ring colours with their counts
  std::size_t lastHit = 0;
  const auto visit = [&](std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0 || x >= bitmap.width() || y >= bitmap.height()) return;
    const std::uint32_t c = bitmap.colour(x, y);
    if (sameColour(c, ink)) return;
    ++evidence.pixels;
    if (lastHit < colours.size() && colours[lastHit].first == c) {
      ++colours[lastHit].second;
      return;
    }
    const auto known = std::find_if(colours.begin(), colours.end(), [&](const auto& k) { return k.first == c; });
    if (known != colours.end()) {
      ++known->second;
      lastHit = std::size_t(known - colours.begin());
    } else {
      lastHit = colours.size();
      colours.push_back({c, 1});
    }
  };
  for (auto r = first; r != last; ++r) {
    visit(r->x, r->y - 1);
    visit(r->x, r->y + r->length);
    for (std::int32_t y = r->y; y < r->y + r->length; ++y) {
      visit(r->x - 1, y);
      visit(r->x + 1, y);
    }
  }
  if (evidence.pixels == 0) return evidence;

  std::uint32_t background = 0;
  for (const auto& [c, n] : colours)
    if (n > evidence.background) evidence.background = n, background = c;
  bool inkIsShade = false;
  if (colours.size() > kMaxRingColours) {
    evidence.shaded = evidence.pixels;
  } else {
    for (const auto& [c, n] : colours)
      for (const auto& [o, m] : colours)
        if (o != c && isBetween(c, ink, o)) {
          evidence.shaded += n;
          break;
        }
    // The ink itself a shade between two colours that each hold a fair part of the ring: an
    // edge of a smoothed glyph between its core and the background.
    for (std::size_t i = 0; i < colours.size() && !inkIsShade; ++i)
      for (std::size_t k = i + 1; k < colours.size() && !inkIsShade; ++k)
        inkIsShade = 8 * std::min(colours[i].second, colours[k].second) >= evidence.pixels &&
                     isBetween(ink, colours[i].first, colours[k].first);
  }
  // Ink barely apart from its background is a faint shade of a smoothed edge: text drawn
  // without smoothing stands out from what it is drawn on.
  int contrast = 0;
  for (int shift : {16, 8, 0}) contrast = std::max(contrast, std::abs(channel(ink, shift) - channel(background, shift)));
  if (inkIsShade || 4 * evidence.shaded >= evidence.pixels || contrast < kMinContrast)
    evidence.kind = RingKind::kShaded;
  else if (evidence.background == evidence.pixels)
    evidence.kind = RingKind::kClean;
  else if (2 * evidence.background <= evidence.pixels)
    evidence.kind = RingKind::kEnclosed;
  else
    evidence.kind = RingKind::kTouched;
  return evidence;
}
