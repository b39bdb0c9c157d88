#include "capture/recognition/ambiguity.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "capture/general/format.h"
#include "capture/patterns/colour.h"
#include "capture/recognition/recognition_channels.h"
#include "capture/patterns/font_table.h"
#include "capture/patterns/patterns_error.h"

namespace {

// The values index ScoreTable, and il1ByTrash tests for `<= kPunct`, so blank and punctuation must
// stay the two lowest.
constexpr int kBlank = 0, kPunct = 1, kDigit = 2, kUpper = 3, kLower = 4;

using ScoreTable = std::array<std::array<std::array<int, 5>, 5>, 5>;  // [previous][current][next]

ScoreTable makeScoreTable() {
  ScoreTable t;
  // Starting from 1 leaves no combination at zero, which il1BySyntax relies on when it asserts a
  // positive score.
  for (auto& a : t)
    for (auto& b : a) b.fill(1);
  for (int x : {kPunct, kDigit, kUpper, kLower}) t[x][x][x] = 8;
  for (int x : {kPunct, kDigit, kUpper, kLower}) {
    t[kBlank][x][x] = 8;
    t[x][x][kBlank] = 8;
  }
  t[kUpper][kUpper][kBlank] = 4;
  t[kUpper][kLower][kBlank] = 4;
  t[kBlank][kUpper][kLower] = 4;
  t[kBlank][kLower][kLower] = 2;
  t[kBlank][kDigit][kBlank] = 16;
  t[kBlank][kUpper][kBlank] = 8;
  t[kBlank][kPunct][kBlank] = 4;
  t[kBlank][kLower][kBlank] = 2;
  return t;
}

const ScoreTable& scoreTable() {
  static const ScoreTable table = makeScoreTable();
  return table;
}

// Consecutive units whose glyph views start at the same byte: [begin, end) index pairs.
struct Group {
  std::size_t begin, end;
  std::size_t size() const { return end - begin; }
};
// Compares neighbours only, so alternatives must lie side by side. Starts of 10, 10, 25 give the
// groups [0,2) and [2,3). No group is empty, and together they cover the vector.
std::vector<Group> glyphGroups(const std::vector<PlacedUnit>& units) {
  std::vector<Group> groups;
  groups.reserve(units.size());
  for (std::size_t i = 0; i < units.size();) {
    std::size_t j = i + 1;
    while (j < units.size() && units[j].viewBegin == units[i].viewBegin) ++j;
    groups.push_back({i, j});
    i = j;
  }
  return groups;
}

// Overwrites the size but leaves the unit in its place, so indices stay valid until compact. The
// old size is lost, so a mark cannot be taken back.
void markDeleted(PlacedUnit& u) {
  u.unit.size = kDeletedSize;
}

// Pair resolution of neighbouring groups P and C. Returns 0 (nothing done), 1 (one p, several
// c's), 2 (several p's, one c) or 3 (one of each).
int resolvePair(std::vector<PlacedUnit>& units, Group p, Group c, const QFontTable& fonts) {
  constexpr std::size_t kNone = SIZE_MAX;
  std::size_t onlyP = kNone, onlyC = kNone;
  bool severalP = false, severalC = false;
  for (std::size_t i = p.begin; i < p.end; ++i)
    for (std::size_t j = c.begin; j < c.end; ++j) {
      // Marked units never fit, so losers of an earlier pair take no part here.
      if (!spacingFits(units[i], units[j], fonts)) continue;
      if (onlyP == kNone)
        onlyP = i;
      else if (onlyP != i)
        severalP = true;
      if (onlyC == kNone)
        onlyC = j;
      else if (onlyC != j)
        severalC = true;
      // Several candidates on both sides mean that spacing cannot decide. Nothing has been marked
      // yet, so both groups stay as they were.
      if (severalP && severalC) return 0;
    }
  if (onlyP == kNone) return 0;
  if (!severalP && !severalC) {
    for (std::size_t i = p.begin; i < p.end; ++i)
      if (i != onlyP) markDeleted(units[i]);
    for (std::size_t j = c.begin; j < c.end; ++j)
      if (j != onlyC) markDeleted(units[j]);
    return 3;
  }
  // One p goes with several c's. If it fits c0 and c1 but not c2, then c2 and the other p's are
  // marked, and c0 and c1 remain for another rule.
  if (!severalP) {
    for (std::size_t j = c.begin; j < c.end; ++j)
      if (!spacingFits(units[onlyP], units[j], fonts)) markDeleted(units[j]);
    for (std::size_t i = p.begin; i < p.end; ++i)
      if (i != onlyP) markDeleted(units[i]);
    return 1;
  }
  // The early return has ruled out several on both sides, so exactly one c fits here.
  QLET_ASSERT(!severalC);
  for (std::size_t i = p.begin; i < p.end; ++i)
    if (!spacingFits(units[i], units[onlyC], fonts)) markDeleted(units[i]);
  for (std::size_t j = c.begin; j < c.end; ++j)
    if (j != onlyC) markDeleted(units[j]);
  return 2;
}

bool isIl1(int code) {
  return code == 'I' || code == 'l' || code == '1';
}
// One bit for each of I, l and 1, none for anything else.
int il1Bit(int code) {
  return code == 'I' ? 1 : code == 'l' ? 2 : code == '1' ? 4 : 0;
}

bool sameFontAndSize(const PlacedUnit& a, const PlacedUnit& b) {
  return a.unit.font == b.unit.font && a.unit.size == b.unit.size;
}

// The gaps of one or two pixels between neighbouring letters or digits that have no
// alternatives and share font, size and reference row (text placed exactly shows none), and how many such
// neighbours the line has.
struct LooseGaps {
  int widest = 0;
  int count = 0;
  int ones = 0;  // of them a single pixel wide and not the glyph's own advance (below)
  int pairs = 0;
};

// Calls `visit(u, gap)` for each neighbouring pair that tells the row's spacing, u the left one.
template <typename Visit>
void forSpacingPairs(std::span<const PlacedUnit> units, Visit visit) {
  for (std::size_t i = 0; i + 1 < units.size(); ++i) {
    const PlacedUnit& u = units[i];
    const PlacedUnit& v = units[i + 1];
    if (u.viewBegin == v.viewBegin || (i > 0 && units[i - 1].viewBegin == u.viewBegin) ||
        (i + 2 < units.size() && units[i + 2].viewBegin == v.viewBegin))
      continue;
    if (!sameFontAndSize(u, v) || u.ay() != v.ay()) continue;
    // Quotes and other marks stand apart by their own side bearings, not the row's spacing.
    if (characterClass(u.unit.character) == kPunct || characterClass(v.unit.character) == kPunct) continue;
    visit(u, v.bx() - (u.bx() + u.advance()));
  }
}

// A program that draws at its own whole-pixel advances (GDI's TextOut) puts each character at
// one gap after the hinted advance of the one before, a pixel either way, wherever it stands on
// the row. Where every pair after a character within a pixel of its advance, at least two, stands
// one pixel apart, that pixel is the character's drawn advance, not the row's spacing. Text laid
// out at fractional advances or letter spacing varies such gaps along the row.
class DrawnAdvances {
 public:
  void add(const PlacedUnit& u, int gap) {
    if (gap < -1 || gap > 1) return;
    Seen& s = seen_[u.unit.character];
    if (s.pairs == 0) {
      s.font = u.unit.font;
      s.size = u.unit.size;
    } else if (s.font != u.unit.font || s.size != u.unit.size) {
      s.mixed = true;
    }
    ++s.pairs;
    s.ones += gap == 1;
  }
  bool oneWider(const PlacedUnit& u) const {
    const Seen& s = seen_[u.unit.character];
    return !s.mixed && s.pairs >= 2 && s.ones == s.pairs;
  }

 private:
  struct Seen {
    int pairs = 0, ones = 0;
    std::uint16_t font = 0;
    std::uint8_t size = 0;
    bool mixed = false;
  };
  std::array<Seen, 256> seen_{};
};

LooseGaps looseGaps(std::span<const PlacedUnit> units, const DrawnOffsets* offsets) {
  const auto measured = [offsets](const PlacedUnit& u, int gap) {
    return offsets ? gap - offsets->after(u) : gap;
  };
  DrawnAdvances drawn;
  forSpacingPairs(units, [&](const PlacedUnit& u, int gap) { drawn.add(u, measured(u, gap)); });
  LooseGaps gaps;
  forSpacingPairs(units, [&](const PlacedUnit& u, int raw) {
    const int gap = measured(u, raw);
    ++gaps.pairs;
    if (gap >= 1 && gap <= 2) {
      ++gaps.count;
      if (gap == 1 && !drawn.oneWider(u)) ++gaps.ones;
      gaps.widest = std::max(gaps.widest, gap);
    }
  });
  return gaps;
}

// A character of one font and size: its face (font and size) is the key shifted by 8.
std::uint32_t drawnKey(const PlacedUnit& u) {
  return std::uint32_t(u.unit.font) << 16 | std::uint32_t(u.unit.size) << 8 |
         std::uint32_t(u.unit.character & 0xFF);
}

// What the word rule knows of a glyph position.
enum class Kind { kOther, kAmbiguous, kPunctuation, kDigits, kCapital, kSmall };

Kind kindOf(const std::vector<PlacedUnit>& units, Group g) {
  const int first = units[g.begin].unit.character;
  bool sameClass = true;
  int il1 = 0;  // which of I, l, 1 the alternatives offer, one bit each
  for (std::size_t i = g.begin; i < g.end; ++i) {
    const int c = units[i].unit.character;
    sameClass &= characterClass(c) == characterClass(first);
    il1 |= il1Bit(c);
  }
  if (il1 != 0 && (il1 & (il1 - 1)) != 0) return Kind::kAmbiguous;
  if (!sameClass) return Kind::kOther;
  switch (characterClass(first)) {
    case kDigit:
      return Kind::kDigits;
    case kUpper:
      return Kind::kCapital;
    case kLower:
      return Kind::kSmall;
    default:
      return Kind::kPunctuation;
  }
}

bool isAlnum(Kind k) {
  return k == Kind::kDigits || k == Kind::kCapital || k == Kind::kSmall;
}

// The choice for the ambiguous position k of the word [begin, end), 0 when the word does not
// tell.
int wordChoice(const std::vector<PlacedUnit>& units, const std::vector<Group>& groups,
               const std::vector<Kind>& kinds, std::size_t begin, std::size_t end, std::size_t k) {
  int digits = 0, uppers = 0, lowers = 0;
  for (std::size_t g = begin; g < end; ++g) {
    digits += kinds[g] == Kind::kDigits;
    uppers += kinds[g] == Kind::kCapital;
    lowers += kinds[g] == Kind::kSmall;
  }
  // Without a settled letter or digit in the word there is nothing to judge by.
  if (digits + uppers + lowers == 0) return 0;
  const bool digitBefore = k > begin && kinds[k - 1] == Kind::kDigits;
  const bool digitAfter = k + 1 < end && kinds[k + 1] == Kind::kDigits;
  // A digit directly beside the glyph decides at once, as does a word that has digits but no
  // letters.
  if (digitBefore || digitAfter || uppers + lowers == 0) return '1';

  // An ordinal: digits (or more of these glyphs) up to a suffix of two lower-case letters.
  std::size_t after = k + 1;
  while (after < end && (kinds[after] == Kind::kDigits || kinds[after] == Kind::kAmbiguous)) ++after;
  // Ambiguous glyphs before k count as possible digits, so several in a row can still form an
  // ordinal.
  bool onlyDigitsBefore = true;
  for (std::size_t g = begin; g < k; ++g)
    onlyDigitsBefore &= kinds[g] == Kind::kDigits || kinds[g] == Kind::kAmbiguous;
  // For ?st with k = 0, `after` is 1 and `end` is 3, so the suffix matches and the glyph becomes
  // 1. ?sts has one letter too many and goes on to the letter rules.
  if (onlyDigitsBefore && after + 2 == end && kinds[after] == Kind::kSmall &&
      kinds[after + 1] == Kind::kSmall) {
    const std::string suffix{char(units[groups[after].begin].unit.character),
                             char(units[groups[after + 1].begin].unit.character)};
    if (suffix == "st" || suffix == "nd" || suffix == "rd" || suffix == "th") return '1';
  }

  // Letters exist at this point, so without small ones the word is in capitals.
  if (lowers == 0) return 'I';
  bool first = true;
  // Punctuation in front, such as an opening quote, does not stop the glyph from being the first
  // of its word.
  for (std::size_t g = begin; g < k; ++g) first &= !isAlnum(kinds[g]) && kinds[g] != Kind::kAmbiguous;
  if (first) {
    // Few words begin with a capital I before a vowel or with a small l before a consonant.
    const bool vowelNext = k + 1 < end && kinds[k + 1] == Kind::kSmall &&
                           std::string_view("aeiouy").find(char(units[groups[k + 1].begin].unit.character)) !=
                               std::string_view::npos;
    // So ?t becomes It and ?et becomes let. With no settled small letter next to it, the glyph is
    // taken as I.
    return vowelNext ? 'l' : 'I';
  }
  const bool upperBefore = kinds[k - 1] == Kind::kCapital;
  const bool upperAfter = k + 1 < end && kinds[k + 1] == Kind::kCapital;
  return upperBefore && upperAfter ? 'I' : 'l';
}

std::string describeUnit(const char* label, const PlacedUnit& u, const QFontTable& fonts) {
  return qlet::Format("%s At %d/%d Arle %.6X+%-2d Clr %06X %s\n", label, u.bx(), u.ay(), +u.viewBegin,
                      int(u.viewLength()), +u.colour, u.unit.text(&fonts));
}

}  // namespace

DrawnOffsets::DrawnOffsets(std::span<const std::vector<PlacedUnit>> rows, const QFontTable& fonts) {
  constexpr int kMaxOffset = 2;
  constexpr int kMinFaceEvidence = 3;
  struct Pair {
    std::uint32_t key;
    int gap;
  };
  std::vector<Pair> pairs;
  for (const std::vector<PlacedUnit>& row : rows)
    forSpacingPairs(row, [&](const PlacedUnit& u, int gap) { pairs.push_back({drawnKey(u), gap}); });
  std::sort(pairs.begin(), pairs.end(),
            [](Pair a, Pair b) { return a.key != b.key ? a.key < b.key : a.gap < b.gap; });

  // Per character: the gap inside words when its pairs split into that one gap and blanks, and
  // the space drawn after it (its narrowest blank less that gap).
  struct Split {
    std::uint32_t key;
    int offset, space;
  };
  std::vector<Split> splits;
  for (std::size_t begin = 0; begin < pairs.size();) {
    std::size_t end = begin;
    while (end < pairs.size() && pairs[end].key == pairs[begin].key) ++end;
    const std::uint32_t key = pairs[begin].key;
    const int lowest = pairs[begin].gap;
    const int spaceWidth = fonts.spaceWidthOf(key >> 16, QSize(key >> 8 & 0xFF));
    std::size_t inside = begin;
    while (inside < end && pairs[inside].gap == lowest) ++inside;
    const bool split = std::abs(lowest) <= kMaxOffset && spaceWidth > 0 && inside < end &&
                       pairs[inside].gap - lowest >= std::max(2, spaceWidth - 1);
    if (split) splits.push_back({key, lowest, pairs[inside].gap - lowest});
    begin = end;
  }

  // Per face: the drawn space most of its split characters agree on.
  for (std::size_t begin = 0; begin < splits.size();) {
    std::size_t end = begin;
    while (end < splits.size() && splits[end].key >> 8 == splits[begin].key >> 8) ++end;
    std::map<int, int> votes;
    for (std::size_t i = begin; i < end; ++i) ++votes[splits[i].space];
    const auto agreed = std::max_element(votes.begin(), votes.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    if (agreed->second >= kMinFaceEvidence && 2 * agreed->second > int(end - begin))
      for (std::size_t i = begin; i < end; ++i)
        if (splits[i].space == agreed->first && splits[i].offset != 0)
          learned_.push_back({splits[i].key, splits[i].offset});
    begin = end;
  }
}

int DrawnOffsets::after(const PlacedUnit& u) const {
  if (learned_.empty()) return 0;
  const std::uint32_t key = drawnKey(u);
  const auto it = std::lower_bound(learned_.begin(), learned_.end(), key,
                                   [](const Learned& l, std::uint32_t k) { return l.key < k; });
  return it != learned_.end() && it->key == key ? it->offset : 0;
}

void compact(std::vector<PlacedUnit>& units) {
  // The order of the remaining units is kept but they move up, so earlier groups, indices and
  // pointers into the vector no longer hold.
  std::erase_if(units, [](const PlacedUnit& u) { return isDeleted(u); });
}

// Only ASCII letters and digits have classes of their own; accented letters and other codes count
// as punctuation.
int characterClass(int code) {
  if (code == ' ' || code == '\t') return kBlank;
  if (code >= '0' && code <= '9') return kDigit;
  if (code >= 'A' && code <= 'Z') return kUpper;
  if (code >= 'a' && code <= 'z') return kLower;
  return kPunct;
}

int syntaxScore(int previousCode, int code, int nextCode) {
  return scoreTable()[std::size_t(characterClass(previousCode))][std::size_t(characterClass(code))]
                     [std::size_t(characterClass(nextCode))];
}

bool spacingFits(const PlacedUnit& u, const PlacedUnit& v, const QFontTable& fonts) {
  // u must be the left unit. With u at 10 and an advance of 6, v fits at 16, or at 20 if the space
  // is 4 wide, but not at 17. An overlap never fits, whatever space width the font reports.
  if (isDeleted(u) || isDeleted(v) || u.ay() != v.ay()) return false;
  const int gap = v.bx() - (u.bx() + u.advance());
  const bool fits = gap == 0 || (gap > 0 && gap == fonts.spaceWidthOf(u.unit.font, u.unit.size));
  qlet::channels::il1Proper.Print("%c %d+%d=%d ... %c %d\n", char(u.unit.character), u.bx(), u.advance(),
                                  u.bx() + u.advance(), char(v.unit.character), v.bx());
  return fits;
}

void il1ByTrash(std::vector<PlacedUnit>& units) {
  // A single letter, digit or longer view keeps the whole line.
  const bool noise = std::all_of(units.begin(), units.end(), [](const PlacedUnit& u) {
    return characterClass(u.unit.character) <= kPunct && u.viewLength() <= 5;
  });
  if (noise) units.clear();
}

void il1BySpacing(std::vector<PlacedUnit>& units, const QFontTable& fonts) {
  std::vector<Group> groups = glyphGroups(units);
  bool flag = true;
  for (std::size_t g = 1; g < groups.size(); ++g) {
    // `flag` says that the left group needs no further narrowing; a single unit to its right then
    // has nothing to settle. After a 0 or 1 the next pair is tried even if its right group is
    // single.
    if (flag && groups[g].size() <= 1) continue;
    const int result = resolvePair(units, groups[g - 1], groups[g], fonts);
    flag = result == 2 || result == 3;
  }
  compact(units);
  // The erasure has moved the units, and the size tests of the way back must count only the
  // alternatives that are left.
  groups = glyphGroups(units);
  flag = true;
  // Runs from the last group down to 1, so four groups give 3, 2, 1. Going backwards carries a
  // settled right group to the left, which the first pass could not do.
  for (std::size_t g = groups.size(); g-- > 1;) {
    if (flag && groups[g - 1].size() <= 1) continue;
    const int result = resolvePair(units, groups[g - 1], groups[g], fonts);
    flag = result == 1 || result == 3;
  }
  compact(units);
}

void il1BySyntax(std::vector<PlacedUnit>& units, const QFontTable& fonts) {
  const std::vector<Group> groups = glyphGroups(units);
  // May point into `units` because nothing is erased before the final compact.
  const PlacedUnit* chosen = nullptr;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const Group group = groups[g];
    if (group.size() == 1) {
      chosen = &units[group.begin];
      continue;
    }
    const Group* following = g + 1 < groups.size() ? &groups[g + 1] : nullptr;
    std::size_t winner = SIZE_MAX;
    int best = 0;
    for (std::size_t i = group.begin; i < group.end; ++i) {
      const PlacedUnit& c = units[i];
      const auto sameFont = [&c](const PlacedUnit& o) {
        return o.unit.font == c.unit.font && o.unit.size == c.unit.size;
      };
      // A neighbour in another font or at an unfitting distance counts as a blank.
      const int previous =
          chosen && sameFont(*chosen) && spacingFits(*chosen, c, fonts) ? chosen->unit.character : ' ';
      int score = 0;
      if (!following) {
        score = syntaxScore(previous, c.unit.character, ' ');
      } else {
        for (std::size_t j = following->begin; j < following->end; ++j) {
          const PlacedUnit& n = units[j];
          const int next = sameFont(n) && spacingFits(c, n, fonts) ? n.unit.character : ' ';
          score += syntaxScore(previous, c.unit.character, next);
        }
      }
      QLET_ASSERT(score > 0);
      // On equal scores the earlier alternative wins, so the order within the group matters.
      if (score > best) {
        best = score;
        winner = i;
      }
    }
    QLET_ASSERT(winner != SIZE_MAX);
    for (std::size_t i = group.begin; i < group.end; ++i)
      if (i != winner) markDeleted(units[i]);
    chosen = &units[winner];
  }
  compact(units);
}

int looseGap(std::span<const PlacedUnit> units, bool* letterSpaced, const DrawnOffsets* drawn) {
  const LooseGaps gaps = looseGaps(units, drawn);
  if (letterSpaced) *letterSpaced = gaps.count >= 2 && 2 * gaps.count > gaps.pairs;
  // Letter spacing shows between most neighbours, fractional advances as gaps of a single
  // pixel here and there. Where only a few gaps are two pixels wide they are word gaps of a
  // font with a narrow space, set closer by kerning: blanks.
  const bool loose = gaps.count >= 2 && (2 * gaps.count > gaps.pairs || gaps.ones >= 2);
  return loose ? gaps.widest : 0;
}

bool startsWordByCase(std::span<const PlacedUnit> units, std::size_t i) {
  const auto classAt = [&](std::size_t j) {
    return j < units.size() ? characterClass(units[j].unit.character) : kBlank;
  };
  // Position 0 is no break, as nothing comes before it.
  if (i == 0 || classAt(i) != kUpper) return false;
  const int before = classAt(i - 1);
  if (before == kLower) return true;
  // The last capital of a run starts a word if a small letter follows: in HTMLPage it is the P.
  // Two capitals must precede it, so the B of ABc does not count.
  return before == kUpper && i >= 2 && classAt(i - 2) == kUpper && classAt(i + 1) == kLower;
}

// Glyphs of one word drawn a pixel or two off their advances.
constexpr int kNeighbourSlack = 2;

void faceByNeighbours(std::vector<PlacedUnit>& units, const QFontTable& fonts) {
  const auto alternative = [](const PlacedUnit& a, const PlacedUnit& b) {
    return a.viewBegin == b.viewBegin;
  };
  // Without alternatives on the line there is nothing to choose, and the grouping is spared.
  if (std::adjacent_find(units.begin(), units.end(), alternative) == units.end()) return;
  const std::vector<Group> groups = glyphGroups(units);
  bool changed = false;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const Group group = groups[g];
    if (group.size() < 2) continue;
    // A neighbour counts once one alternative is left of it (this rule may have chosen it).
    const auto single = [&](const Group n) -> const PlacedUnit* {
      const PlacedUnit* only = nullptr;
      for (std::size_t i = n.begin; i < n.end; ++i) {
        if (isDeleted(units[i])) continue;
        if (only) return nullptr;
        only = &units[i];
      }
      return only;
    };
    const PlacedUnit* before = g > 0 ? single(groups[g - 1]) : nullptr;
    const PlacedUnit* after = g + 1 < groups.size() ? single(groups[g + 1]) : nullptr;
    if (!before && !after) continue;
    bool spaced = false;
    for (std::size_t i = group.begin; i < group.end; ++i)
      spaced |= (before && spacingFits(*before, units[i], fonts)) ||
                (after && spacingFits(units[i], *after, fonts));
    if (spaced) continue;  // the spacing rule decides
    const auto near = [](const PlacedUnit& u, const PlacedUnit& v) {
      return sameFontAndSize(u, v) && u.ay() == v.ay() &&
             std::abs(v.bx() - (u.bx() + u.advance())) <= kNeighbourSlack;
    };
    std::vector<bool> keep(group.size(), false);
    std::size_t kept = 0;
    for (std::size_t i = group.begin; i < group.end; ++i) {
      // One neighbour is enough: an alternative stays if it shares that neighbour's font, size and
      // row and lies within the slack.
      keep[i - group.begin] = (before && near(*before, units[i])) || (after && near(units[i], *after));
      kept += keep[i - group.begin];
    }
    // If all or none are near, the neighbours do not tell the alternatives apart; marking all of
    // them would lose the position.
    if (kept == 0 || kept == group.size()) continue;
    for (std::size_t i = group.begin; i < group.end; ++i)
      if (!keep[i - group.begin]) markDeleted(units[i]);
    changed = true;
  }
  if (changed) compact(units);
}

void il1ByWords(std::vector<PlacedUnit>& units, const QFontTable& fonts) {
  // Must come before the grouping, because it may erase units, and a position it settles counts as
  // known in the word.
  faceByNeighbours(units, fonts);
  const std::vector<Group> groups = glyphGroups(units);
  std::vector<Kind> kinds;
  kinds.reserve(groups.size());
  bool any = false;
  for (const Group g : groups) {
    kinds.push_back(kindOf(units, g));
    any |= kinds.back() == Kind::kAmbiguous;
  }
  if (!any) return;
  bool spaced = false;
  const int loose = looseGap(units, &spaced);

  // A position's alternatives span from the leftmost origin to the farthest advance.
  const auto left = [&](Group g) {
    int x = INT32_MAX;
    for (std::size_t i = g.begin; i < g.end; ++i) x = std::min(x, units[i].bx());
    return x;
  };
  const auto right = [&](Group g) {
    int x = INT32_MIN;
    for (std::size_t i = g.begin; i < g.end; ++i) x = std::max(x, units[i].bx() + units[i].advance());
    return x;
  };
  // Neighbours of one word have alternatives on one reference row and no blank between them.
  const auto sameWord = [&](std::size_t g) {
    // A row shared by any two alternatives is enough, since it is still open which of them will
    // remain. The space width is that of the right group's first alternative.
    const Group a = groups[g - 1], b = groups[g];
    bool sameRow = false;
    for (std::size_t i = a.begin; i < a.end; ++i)
      for (std::size_t j = b.begin; j < b.end; ++j) sameRow |= units[i].ay() == units[j].ay();
    const PlacedUnit& v = units[b.begin];
    return sameRow &&
           !isBlankGap(left(b) - right(a), fonts.spaceWidthOf(v.unit.font, v.unit.size), loose, spaced);
  };
  for (std::size_t begin = 0; begin < groups.size();) {
    std::size_t end = begin + 1;
    while (end < groups.size() && sameWord(end)) ++end;
    for (std::size_t k = begin; k < end; ++k) {
      // `kinds` is not updated as choices are made, so one choice does not sway the next within
      // the word.
      if (kinds[k] != Kind::kAmbiguous) continue;
      const int choice = wordChoice(units, groups, kinds, begin, end, k);
      const Group g = groups[k];
      // A choice that is not among the alternatives is dropped, or the position would lose its I,
      // l and 1 altogether.
      if (choice == 0 ||
          std::none_of(units.begin() + std::ptrdiff_t(g.begin), units.begin() + std::ptrdiff_t(g.end),
                       [choice](const PlacedUnit& u) { return u.unit.character == choice; }))
        continue;
      // Only the rejected ones of I, l and 1 go. Other characters stay, and so does the chosen one
      // in several fonts.
      for (std::size_t i = g.begin; i < g.end; ++i)
        if (isIl1(units[i].unit.character) && units[i].unit.character != choice) markDeleted(units[i]);
    }
    begin = end;
  }
  compact(units);
}

void resolveClashes(std::vector<PlacedUnit>& units, const QFontTable& fonts) {
  using qlet::channels::il1Font;
  std::stable_sort(units.begin(), units.end(),
                   [](const PlacedUnit& a, const PlacedUnit& b) { return a.bx() < b.bx(); });
  std::map<int, long> weight;
  for (std::size_t i = 0; i < units.size();) {
    std::size_t j = i + 1;
    while (j < units.size() && units[j].bx() == units[i].bx()) ++j;
    const long share = 1000 / long(j - i);
    for (std::size_t k = i; k < j; ++k) weight[units[k].unit.font] += share;
    i = j;
  }
  const bool tracing = il1Font.level() >= qlet::kLogSummary;
  std::vector<PlacedUnit> accepted;
  accepted.reserve(units.size());
  for (const PlacedUnit& r : units) {
    for (;;) {
      if (accepted.empty()) {
        if (tracing) qlet::WriteLog(il1Font, "Left -\n" + describeUnit("Right", r, fonts) + "No clash\n");
        accepted.push_back(r);
        break;
      }
      const PlacedUnit& l = accepted.back();
      const bool sameColour = sameZoneColour(std::uint32_t(l.colour), std::uint32_t(r.colour));
      const bool clash =
          sameColour ? l.viewBegin < r.viewEnd && r.viewBegin < l.viewEnd : l.bx() + l.advance() > r.bx();
      if (!clash) {
        if (tracing)
          qlet::WriteLog(il1Font,
                         describeUnit("Left ", l, fonts) + describeUnit("Right", r, fonts) + "No clash\n");
        accepted.push_back(r);
        break;
      }
      long delta = long(r.viewLength()) - long(l.viewLength());
      if (delta == 0) delta = weight[r.unit.font] - weight[l.unit.font];
      if (delta == 0) delta = long(l.unit.font) - long(r.unit.font);
      if (tracing)
        qlet::WriteLog(il1Font,
                       describeUnit("Left ", l, fonts) + describeUnit("Right", r, fonts) +
                           qlet::Format("Delete %s, delta %ld\n", delta < 0 ? "Right" : "Left ", delta));
      if (delta < 0) break;
      accepted.pop_back();
    }
  }
  units = std::move(accepted);
}
