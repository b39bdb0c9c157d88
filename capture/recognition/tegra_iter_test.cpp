// The glyph look-up on a made-up font whose glyphs are filed exactly as the database build
// files real ones (whole glyphs, 8/4/2-column kernels with their tails).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "capture/patterns/bitmap.h"
#include "capture/patterns/db_build.h"
#include "capture/patterns/glyph_renderer.h"
#include "capture/recognition/arline.h"
#include "capture/patterns/cut_processor.h"
#include "capture/recognition/placed_units_test_util.h"
#include "capture/recognition/tegra.h"

namespace {

// Glyph pictures, '#' for ink, drawn with the cell's top-left at the renderer's reference point.
const std::map<char, std::vector<std::string>> kGlyphs = {
    {'o', {"####", "#..#", "#..#", "####"}},
    {'W', {"#........#", "#...##...#", "#..#..#..#", "##......##"}},  // 10 columns: kernel and tail
    {'L', {"#..", "#..", "#..", "###"}},                              // ends with a lone bottom run
    {'r', {"##", "#.", "..", ".."}},                                  // starts with a top run
};

// Everything outside the picture stays at 0xFF and only '#' pixels become 0. The character must
// have a picture, since at() throws for one that is not in the table.
QBitmap glyphBitmap(char c) {
  QBitmap b;
  b.create(3, QGlyphRenderer::kSide, QGlyphRenderer::kSide);
  b.clear(0xFF);
  const std::vector<std::string>& rows = kGlyphs.at(c);
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == '#')
        b.setColour(QGlyphRenderer::kReferenceX + int(x), QGlyphRenderer::kReferenceY + int(y), 0);
  return b;
}

class MadeUpFont : public GlyphSource {
 public:
  // Files every picture with addGlyph, then sorts the resulting entries by crc for lookup(). The
  // advance is one column more than the picture: 'o' is 4 columns wide and gets sizeX 5.
  MadeUpFont() : fonts_(test_units::spaceTable(1, 3)) {
    QFlex flex;
    for (const auto& [c, rows] : kGlyphs) {
      QUnit u;
      u.character = std::uint8_t(c);
      u.size = 8;
      u.sizeX = std::uint8_t(rows[0].size() + 1);
      u.sizeY = 10;
      addGlyph(flex, glyphBitmap(c), u);
    }
    // Entries with the same crc stay separate lists, because lookup() has to report where each of
    // them ends.
    flex.forEach([this](const QFlex::Entry& e) { groups_[e.crc].push_back(QFlex::finalUnits(e.units)); });
  }
  // Joins the groups of one crc into a single list with cumulative ends: groups of 2 and 1 units
  // give three units and the range ends 2 and 3. An unknown crc gives an empty result, as
  // operator[] makes an empty group list for it.
  QPatLookup lookup(std::uint32_t crc) override {
    QPatLookup found;
    for (const std::vector<QUnit>& group : groups_[crc]) {
      found.units.insert(found.units.end(), group.begin(), group.end());
      found.rangeEnds.push_back(found.units.size());
    }
    return found;
  }
  // Draws from the same bitmap that the constructor filed, so a rendered glyph agrees with its
  // database entries.
  QArle render(const QUnit& unit) override { return cutGlyph(glyphBitmap(char(unit.character))); }
  const QFontTable& fontTable() const override { return fonts_; }

 private:
  QFontTable fonts_;
  std::map<std::uint32_t, std::vector<std::vector<QUnit>>> groups_;
};

// A line image of glyphs placed at the given columns, on row 10.
QArline lineOf(const std::vector<std::pair<char, int>>& placed) {
  std::vector<QRun> runs;
  for (const auto& [c, x0] : placed) {
    const std::vector<std::string>& rows = kGlyphs.at(c);
    for (std::size_t x = 0; x < rows[0].size(); ++x)
      for (std::size_t y = 0; y < rows.size(); ++y) {
        // A run starts only at an ink pixel with no ink above it, so each vertical stretch is
        // taken once. Column 1 of 'o' gives two runs of length 1, on rows 10 and 13; its column 0
        // gives one run of length 4.
        if (rows[y][x] != '#' || (y > 0 && rows[y - 1][x] == '#')) continue;
        std::size_t end = y;
        while (end < rows.size() && rows[end][x] == '#') ++end;
        runs.push_back({x0 + int(x), 10 + int(y), int(end - y)});
      }
  }
  // Runs arrive glyph by glyph, not in row order: 'L' at 0 and 'r' at 2 list row 13 of column 2
  // before row 10 of that column.
  const QArle arle = QArle::fromRuns(std::move(runs));
  QArline line;
  line.bytes.assign(arle.begin(), arle.end());
  line.originX = arle.originX();
  line.originY = arle.originY();
  return line;
}

// What an iterator showed for one candidate, copied out because it changes with next().
struct Candidate {
  int state;
  std::string characters;
  std::size_t end;  // reader position after the candidate
};

// Collects every candidate at a reader that already stands on a glyph's first run. The line is not
// const since the iterator may rewrite its bytes while a crossed candidate is current. None is
// accepted here, so the bytes are as before on return.
std::vector<Candidate> candidatesAt(GlyphLookup& lookup, QArline& line, const QArleReader& at) {
  std::vector<Candidate> out;
  QTegraIter it(lookup, {line.bytes.data(), line.bytes.size()}, at);
  for (; it.valid(); it.next()) {
    std::string chars;
    for (const QUnit& u : it.units()) chars += char(u.character);
    out.push_back({it.state(), chars, it.reader().position()});
  }
  return out;
}

// The reader keeps pointers into line.bytes, so the line must outlive it and its vector must not
// be resized.
QArleReader startOf(QArline& line) {
  QArleReader r;
  r.open(line.bytes.data(), line.bytes.data() + line.bytes.size(), line.originX, line.originY);
  return r;
}

// Looks at the whole list, so the tests that use it do not depend on the order of candidates.
bool has(const std::vector<Candidate>& cs, int state, const std::string& chars) {
  for (const Candidate& c : cs)
    if (c.state == state && c.characters == chars) return true;
  return false;
}

TEST(GlyphLookup, NarrowGlyphsByTheirWidthAndWideOnesThroughKernelAndTail) {
  MadeUpFont font;
  GlyphLookup lookup(font, true);
  QArline line = lineOf({{'o', 0}, {'W', 6}});
  const std::vector<Candidate> first = candidatesAt(lookup, line, startOf(line));
  EXPECT_TRUE(has(first, 5, "o")) << "the standard prefix of four columns";

  // Walks over the four columns of 'o': the first skip leaves column 0, the loop passes columns 1
  // to 3, and the last readPosition crosses the gap to column 6, where 'W' begins.
  QArleReader at = startOf(line);
  at.skipColumn();
  for (int i = 0; i < 3; ++i) at.readPosition(), at.skipColumn();
  at.readPosition();
  const std::vector<Candidate> second = candidatesAt(lookup, line, at);
  ASSERT_FALSE(second.empty());
  // Taking front() also fixes the order: the reading as 8 kernel columns and 2 tail columns has to
  // be offered before any other.
  EXPECT_EQ(second.front().state, 1) << "the 8-column kernel extended by its tail";
  EXPECT_EQ(second.front().characters, "W");
  // The candidate must use up the line, tail included; stopping after the kernel would leave bytes
  // over.
  EXPECT_EQ(second.front().end, line.bytes.size());
  EXPECT_GT(lookup.counters().printOk, 0);
}

TEST(GlyphLookup, RepeatedImagesAreAnsweredByTheCache) {
  MadeUpFont font;
  GlyphLookup lookup(font, true);
  QArline line = lineOf({{'o', 0}, {'o', 6}});
  // This pass only fills the cache of the shared look-up; its candidates are not needed.
  candidatesAt(lookup, line, startOf(line));
  const TegraCounters afterFirst = lookup.counters();
  EXPECT_GT(afterFirst.database[1], 0) << "the first 'o' went to the database";
  QArleReader at = startOf(line);
  // Four rounds leave columns 0 to 3, and the last one lands on column 6, the second 'o'.
  for (int i = 0; i < 4; ++i) at.skipColumn(), at.readPosition();
  candidatesAt(lookup, line, at);
  // Compared with the counts after the first pass, not with zero, so that only the second pass is
  // judged.
  EXPECT_GT(lookup.counters().cached[1], afterFirst.cached[1]) << "the second 'o' is a cache hit";
  EXPECT_EQ(lookup.counters().database[1], afterFirst.database[1]);
  EXPECT_EQ(lookup.counters().printOk, afterFirst.printOk) << "no rendering for a known image";
}

// Column 2 holds two runs, the top of 'r' on rows 10 and 11 and the bar of 'L' on row 13. To read
// 'L' first, its lower run has to come before the upper one, which is what the flip does.
TEST(GlyphLookup, GlyphsSharingAColumnArePartedByTheCrossedTail) {
  MadeUpFont font;
  // 'r' starts in the last column of 'L', above its bottom bar.
  for (bool flips : {true, false}) {
    // A new look-up for each setting, so that neither counters nor cached images carry over from
    // the other.
    GlyphLookup lookup(font, flips);
    QArline line = lineOf({{'L', 0}, {'r', 2}});
    const std::vector<std::uint8_t> original = line.bytes;
    std::vector<Candidate> found;
    {
      // The iterator has a scope of its own: the bytes are compared after its destruction, which
      // must not undo an accepted flip.
      QTegraIter it(lookup, {line.bytes.data(), line.bytes.size()}, startOf(line));
      for (; it.valid(); it.next()) {
        std::string chars;
        for (const QUnit& u : it.units()) chars += char(u.character);
        found.push_back({it.state(), chars, it.reader().position()});
        if (it.state() != 2) continue;
        // Accepted, the line stays flipped and 'r' begins at the next run.
        it.accept();
        // The reader stands behind the bar of 'L', so one readPosition leads to the run of 'r' in
        // the same column.
        QArleReader next = it.reader();
        next.readPosition();
        EXPECT_TRUE(has(candidatesAt(lookup, line, next), 5, "r"));
        break;
      }
    }
    if (flips) {
      EXPECT_TRUE(has(found, 2, "L"));
      EXPECT_NE(line.bytes, original) << "the accepted crossed candidate keeps its flip";
    } else {
      // Without flips the loop never meets state 2 and runs through all candidates, leaving the
      // bytes untouched.
      EXPECT_FALSE(has(found, 2, "L"));
      EXPECT_EQ(lookup.counters().flipsMade, 0);
      EXPECT_EQ(line.bytes, original);
    }
  }
}

TEST(GlyphLookup, FlipsOfRejectedCandidatesAreUndone) {
  MadeUpFont font;
  GlyphLookup lookup(font, true);
  QArline line = lineOf({{'L', 0}, {'r', 2}});
  const std::vector<std::uint8_t> original = line.bytes;
  // Runs the iterator to its end, so the crossed candidate is left by next().
  const std::vector<Candidate> all = candidatesAt(lookup, line, startOf(line));
  EXPECT_TRUE(has(all, 2, "L"));
  EXPECT_EQ(line.bytes, original) << "moving on undoes the flip";
  {
    // A search that gives up while the crossed candidate is current never accepts it.
    QTegraIter it(lookup, {line.bytes.data(), line.bytes.size()}, startOf(line));
    while (it.valid() && it.state() != 2) it.next();
    // Makes sure the loop stopped on the crossed candidate and did not just run out of candidates,
    // which would make the next checks meaningless.
    ASSERT_TRUE(it.valid());
    EXPECT_NE(line.bytes, original);
  }
  EXPECT_EQ(line.bytes, original) << "destroying the iterator undoes the flip";
}

}  // namespace
