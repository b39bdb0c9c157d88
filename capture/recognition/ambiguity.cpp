#include "capture/recognition/ambiguity.h"

#include <algorithm>
#include <array>
#include <map>

#include "capture/general/format.h"
#include "capture/recognition/recognition_channels.h"
#include "capture/patterns/font_table.h"
#include "capture/patterns/patterns_error.h"

namespace {

constexpr int kBlank = 0, kPunct = 1, kDigit = 2, kUpper = 3, kLower = 4;

using ScoreTable = std::array<std::array<std::array<int, 5>, 5>, 5>;  // [previous][current][next]

ScoreTable makeScoreTable() {
  ScoreTable t;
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
std::vector<Group> glyphGroups(const std::vector<PlacedUnit>& units) {
  std::vector<Group> groups;
  for (std::size_t i = 0; i < units.size();) {
    std::size_t j = i + 1;
    while (j < units.size() && units[j].viewBegin == units[i].viewBegin) ++j;
    groups.push_back({i, j});
    i = j;
  }
  return groups;
}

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
      if (!spacingFits(units[i], units[j], fonts)) continue;
      if (onlyP == kNone)
        onlyP = i;
      else if (onlyP != i)
        severalP = true;
      if (onlyC == kNone)
        onlyC = j;
      else if (onlyC != j)
        severalC = true;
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
  if (!severalP) {
    for (std::size_t j = c.begin; j < c.end; ++j)
      if (!spacingFits(units[onlyP], units[j], fonts)) markDeleted(units[j]);
    for (std::size_t i = p.begin; i < p.end; ++i)
      if (i != onlyP) markDeleted(units[i]);
    return 1;
  }
  QLET_ASSERT(!severalC);
  for (std::size_t i = p.begin; i < p.end; ++i)
    if (!spacingFits(units[i], units[onlyC], fonts)) markDeleted(units[i]);
  for (std::size_t j = c.begin; j < c.end; ++j)
    if (j != onlyC) markDeleted(units[j]);
  return 2;
}

std::string describeUnit(const char* label, const PlacedUnit& u, const QFontTable& fonts) {
  return qlet::Format("%s At %d/%d Arle %.6X+%-2d Clr %06X %s\n", label, u.bx(), u.ay(), +u.viewBegin,
                      int(u.viewLength()), +u.colour, u.unit.text(&fonts));
}

}  // namespace

void compact(std::vector<PlacedUnit>& units) {
  std::erase_if(units, [](const PlacedUnit& u) { return isDeleted(u); });
}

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
  if (isDeleted(u) || isDeleted(v) || u.ay() != v.ay()) return false;
  const int gap = v.bx() - (u.bx() + u.advance());
  const bool fits = gap == 0 || (gap > 0 && gap == fonts.spaceWidthOf(u.unit.font, u.unit.size));
  qlet::channels::il1Proper.Print("%c %d+%d=%d ... %c %d\n", char(u.unit.character), u.bx(), u.advance(),
                                  u.bx() + u.advance(), char(v.unit.character), v.bx());
  return fits;
}

void il1ByTrash(std::vector<PlacedUnit>& units) {
  const bool noise = std::all_of(units.begin(), units.end(), [](const PlacedUnit& u) {
    return characterClass(u.unit.character) <= kPunct && u.viewLength() <= 5;
  });
  if (noise) units.clear();
}

void il1BySpacing(std::vector<PlacedUnit>& units, const QFontTable& fonts) {
  std::vector<Group> groups = glyphGroups(units);
  bool flag = true;
  for (std::size_t g = 1; g < groups.size(); ++g) {
    if (flag && groups[g].size() <= 1) continue;
    const int result = resolvePair(units, groups[g - 1], groups[g], fonts);
    flag = result == 2 || result == 3;
  }
  compact(units);
  groups = glyphGroups(units);
  flag = true;
  for (std::size_t g = groups.size(); g-- > 1;) {
    if (flag && groups[g - 1].size() <= 1) continue;
    const int result = resolvePair(units, groups[g - 1], groups[g], fonts);
    flag = result == 1 || result == 3;
  }
  compact(units);
}

void il1BySyntax(std::vector<PlacedUnit>& units, const QFontTable& fonts) {
  const std::vector<Group> groups = glyphGroups(units);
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
      const bool sameColour = ((std::uint32_t(l.colour) ^ std::uint32_t(r.colour)) & 0xF0F0F0) == 0;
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
