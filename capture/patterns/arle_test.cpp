/*
 * Checks the arle coder from both sides: exact bytes for known runs, then round trips of random
 * run lists through writer and reader. Most tests build their arle with write(), which drives a
 * QArleWriter through reserve, start, addRun, shrinkToFit and take. Expected bytes, boxes and
 * pictures are spelled out as literals, so a change in the byte code shows up as a mismatch. The
 * last two tests step a reader forward and back and compare the short-run table with the writer.
 */
#include "capture/patterns/arle.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "capture/general/expect_assertion.h"
#include "capture/patterns/bitmap.h"
#include "capture/patterns/patterns_error.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const QArle& arle) {
  return {arle.begin(), arle.end()};
}

// `runs` must hold at least one run and be in arle order: the first goes to start(), which sets
// the origin, and addRun() asserts when a column lies left of the last one.
QArle write(const std::vector<QRun>& runs) {
  QArleWriter writer;
  writer.reserve(int(runs.size()));
  writer.start(runs[0].x, runs[0].y, runs[0].length);
  for (std::size_t i = 1; i < runs.size(); ++i) writer.addRun(runs[i].x, runs[i].y, runs[i].length);
  writer.shrinkToFit();
  return writer.take();
}

TEST(ArleWriter, WorkedExample) {
  // Traced: 0x03 leaves y on row 3, 0x42 goes down 2 to row 5 and 0x02 leaves y on row 7. 0xA6
  // enters column 1 and goes up 6 to row 1, and 0x04 leaves y on row 5. 0x83 and 0x23 then go 3
  // right and 3 up to (4, 2).
  const QArle arle = write({{0, 0, 3}, {0, 5, 2}, {1, 1, 4}, {4, 2, 1}});
  EXPECT_EQ(bytesOf(arle), (Bytes{0x03, 0x42, 0x02, 0xA6, 0x04, 0x83, 0x23, 0x01}));
  EXPECT_EQ(arle.originX(), 0);
  EXPECT_EQ(arle.originY(), 0);
}

// A length closes with a piece below 31, so 31 itself needs a trailing 0x00 and 62 becomes 31 + 31
// + 0.
TEST(ArleWriter, RunLengths) {
  const struct {
    int length;
    Bytes bytes;
  } cases[] = {
      {1, {0x01}},
      {30, {0x1E}},
      {31, {0x1F, 0x00}},
      {32, {0x1F, 0x01}},
      {62, {0x1F, 0x1F, 0x00}},
      {93, {0x1F, 0x1F, 0x1F, 0x00}},
  };
  for (const auto& c : cases) EXPECT_EQ(bytesOf(write({{7, 9, c.length}})), c.bytes) << c.length;
}

// Each case: the second run after a first run of length 1 at (0, 0), which ends on row 1.
TEST(ArleWriter, PositionCodes) {
  // A step of 33 splits into 31 + 2, and because the 0x80 codes carry no row, a vertical code
  // follows even for a gap of 0. A step of 32 leaves one column over, which a 0xA0 or 0xC0 code
  // takes together with the row.
  const struct {
    QRun second;
    Bytes codes;  // bytes between the two length pieces
  } cases[] = {
      {{0, 1, 1}, {0x40}},         // same column, no gap
      {{1, 1, 1}, {0xC0}},         // next column, starts where the last run ended
      {{1, 0, 1}, {0xA1}},         // next column, one up
      {{2, 1, 1}, {0x82, 0x40}},   // step 2, plain vertical code
      {{2, 0, 1}, {0x82, 0x21}},   //
      {{31, 1, 1}, {0x9F, 0x40}},  // step 31 fits one byte
      {{32, 1, 1}, {0x9F, 0xC0}},  // step 32: the last column folds into the flag form
      {{32, 0, 1}, {0x9F, 0xA1}},  //
      {{33, 1, 1}, {0x9F, 0x82, 0x40}},
      {{63, 1, 1}, {0x9F, 0x9F, 0xC0}},
      {{0, 33, 1}, {0x5F, 0x41}},  // +32
      {{0, 32, 1}, {0x5F}},        // +31
      {{0, 64, 1}, {0x5F, 0x5F, 0x41}},
      {{0, -31, 1}, {0x3F, 0x21}},  // -32
      {{0, -30, 1}, {0x3F}},        // -31
      {{1, 33, 1}, {0xDF, 0x41}},   // next column and +32: the flag goes on the first piece
      {{1, -31, 1}, {0xBF, 0x21}},  // next column and -32
      {{1, 32, 1}, {0xDF}},         // next column and +31
  };
  for (const auto& c : cases) {
    Bytes expected{0x01};
    expected.insert(expected.end(), c.codes.begin(), c.codes.end());
    expected.push_back(0x01);
    EXPECT_EQ(bytesOf(write({{0, 0, 1}, c.second})), expected) << c.second.x << "," << c.second.y;
  }
}

TEST(ArleWriter, ReservesGrowsAndRefusesRunsToTheLeft) {
  QArleWriter writer;
  writer.reserve(0);
  EXPECT_EQ(writer.capacity(), 19u);
  // reserve() wants a writer without a block, so the first block has to go before the second
  // reserve.
  writer.release();
  writer.reserve(2);
  EXPECT_EQ(writer.capacity(), 3u);
  writer.start(0, 0, 100);  // 4 bytes: grows to 2 * 3 + 1
  EXPECT_EQ(writer.capacity(), 7u);
  // putPosition asserts before it puts a byte, so the four bytes of the first run are still intact
  // for the checks below.
  EXPECT_ASSERTION(writer.addRun(-1, 0, 1));
  writer.shrinkToFit();
  EXPECT_EQ(writer.capacity(), 4u);
  const QArle arle = writer.take();
  EXPECT_EQ(bytesOf(arle), (Bytes{0x1F, 0x1F, 0x1F, 0x07}));
  EXPECT_EQ(writer.size(), 0u);
}

std::vector<QRun> randomRuns(std::mt19937& rng) {
  // Non-overlapping runs: at most one run per 8-row band in each column.
  std::vector<QRun> runs;
  const int columns = 1 + int(rng() % 80);
  const int x0 = int(rng() % 200) - 100, y0 = int(rng() % 200) - 100;
  // The step is usually 1, but about one time in 40 it is 1 to 70 columns, which also reaches the
  // codes for steps beyond 31.
  for (int x = 0; x < columns; x += 1 + int(rng() % 40 == 0 ? rng() % 70 : 0)) {
    // A run starts 0 to 9 rows into its 80-row band and is at most 70 long, so the row below it is
    // at most 79 and it cannot touch the run of the next band.
    for (int band = 0; band < 20; ++band)
      if (rng() % 3 == 0) runs.push_back({x0 + x, y0 + band * 80 + int(rng() % 10), 1 + int(rng() % 70)});
  }
  // write() reads runs[0], so an empty list must not get out.
  if (runs.empty()) runs.push_back({x0, y0, 1});
  return runs;
}

TEST(Arle, RoundTripsAndIgnoresInputOrder) {
  // The fixed seed repeats the same sequence, so a failing round number can be run again.
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    const std::vector<QRun> runs = randomRuns(rng);  // already in column-then-row order
    const QArle arle = write(runs);
    std::vector<QRun> back;
    arle.toRuns(back);
    ASSERT_EQ(back, runs) << "round " << round;
    std::vector<QRun> shuffled = runs;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    const QArle rebuilt = QArle::fromRuns(shuffled);
    ASSERT_TRUE(rebuilt.equals(arle)) << "round " << round;
    EXPECT_EQ(rebuilt.originX(), runs[0].x);
    EXPECT_EQ(rebuilt.originY(), runs[0].y);
    // readPosition() stops at these two classes, so one such byte would break the run loop of a
    // reader.
    for (std::uint8_t b : bytesOf(arle)) {
      EXPECT_NE(b & 0xE0, 0x60);
      EXPECT_NE(b & 0xE0, 0xE0);
    }
  }
  EXPECT_TRUE(QArle::fromRuns({}).isEmpty());
}

TEST(Arle, CrcEqualsAndClone) {
  const QArle arle = write({{0, 0, 3}, {0, 5, 2}});
  const QArle copy = arle.clone();
  EXPECT_NE(copy.begin(), arle.begin());
  EXPECT_TRUE(copy.equals(arle));
  QArle moved = write({{5, 5, 3}, {5, 10, 2}});  // another origin, same bytes
  EXPECT_TRUE(moved.equals(arle));
  EXPECT_EQ(QArle().crc(), 0xFFFFFFFFu);
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  // These bytes are not a valid arle, but the CRC takes them as plain bytes and gives the known
  // value for "abc".
  EXPECT_EQ(QArle::copyOf(abc, 0, 0).crc(), 0xCADBBE3Du);
  QArle target = std::move(moved);
  EXPECT_TRUE(moved.isEmpty());
  EXPECT_FALSE(write({{0, 0, 3}}).equals(arle));
}

// In the second case the runs span rows -3 to 0, so the height is 4 and the origin lies 3 below
// the top. The last run ends at row -2, which is row 1 of the box.
TEST(Arle, Box) {
  const struct {
    std::vector<QRun> runs;
    QArleBox box;
  } cases[] = {
      {{{0, 0, 5}}, {1, 5, 0, 5}},
      {{{0, 0, 1}, {1, -3, 1}}, {2, 4, 3, 1}},
      {{{0, 0, 3}, {0, 5, 2}, {1, 1, 4}, {4, 2, 1}}, {5, 7, 0, 3}},
      {{{10, 20, 2}, {12, 25, 1}}, {3, 6, 0, 6}},  // measured from the origin
  };
  for (const auto& c : cases) {
    const QArleBox b = write(c.runs).box();
    EXPECT_EQ(b.width, c.box.width);
    EXPECT_EQ(b.height, c.box.height);
    EXPECT_EQ(b.originRow, c.box.originRow);
    EXPECT_EQ(b.finalRow, c.box.finalRow);
  }
}

TEST(Arle, PictureDescribeAndDump) {
  EXPECT_EQ(write({{0, 0, 2}}).picture(), "!\n0\n");
  EXPECT_EQ(QArle().picture(), "<arle is empty>\n");
  EXPECT_EQ(write({{0, 0, 1}, {1, -3, 1}}).picture(), " 1\n .\n .\n!.\n");
  EXPECT_EQ(write({{0, 0, 3}, {0, 5, 2}, {1, 1, 4}, {4, 2, 1}}).picture(),
            "!   .\n"
            "02  .\n"
            "02  3\n"
            " 2  .\n"
            " 2  .\n"
            "1   .\n"
            "1   .\n");
  // 35 runs: the symbols cycle after Z and skip G and H.
  std::vector<QRun> many;
  // There are 34 symbols, so the 35th run gets 0 again; the 0 of the first run is hidden by the
  // origin mark.
  for (int x = 0; x < 35; ++x) many.push_back({x, 0, 1});
  const std::string picture = write(many).picture();
  EXPECT_EQ(picture, "!123456789ABCDEFIJKLMNOPQRSTUVWXYZ0\n");
  // (width + 1) * height above 0x1554A is not drawn: width 1, height 87370 / 2 + 1.
  EXPECT_EQ(write({{0, 0, 43686}}).picture(), "<arle is too large>\n");
  // 43685 rows give 2 * 43685 = 87370, exactly the limit, and are still drawn.
  EXPECT_NE(write({{0, 0, 43685}}).picture(), "<arle is too large>\n");

  const QArle three = write({{0, 0, 1}, {1, 0, 1}, {2, 0, 1}});
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", three.crc());
  EXPECT_EQ(three.describe(0, 0, 0), std::string("Color 000000, 3 cuts, Crc ") + crc + "\n");
  // This colour and 0x7A0B0C0D leave out the Color part, while colour 0 above is printed as
  // 000000.
  EXPECT_EQ(three.describe(0, 0, 0x70000000), std::string("3 cuts, Crc ") + crc + "\n");
  EXPECT_EQ(three.describe(0, 0, 0x7A0B0C0D), std::string("3 cuts, Crc ") + crc + "\n");
  EXPECT_EQ(three.describe(3, -4, 0xFF8000),
            std::string("Offset 3/-4, Color FF8000, 3 cuts, Crc ") + crc + "\n");
  EXPECT_EQ(three.dump(0, 0, 0x70000000), three.describe(0, 0, 0x70000000) + "!12\n");
}

// The highest run top is row -3, so rows move down by 3: the origin lands on row 3 and the run at
// (3, -1) fills rows 2 and 3. Column 2 has no run and stays black.
TEST(Arle, Rasterize) {
  const QArle arle = write({{0, 0, 1}, {1, -3, 1}, {3, -1, 2}});
  QBitmap bitmap;
  arle.rasterize(bitmap);
  ASSERT_EQ(bitmap.width(), 4);
  ASSERT_EQ(bitmap.height(), 4);
  const std::set<std::pair<int, int>> white = {{0, 3}, {1, 0}, {3, 2}, {3, 3}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(bitmap.colour(x, y), white.count({x, y}) ? 0xFFFFFFu : 0u) << x << "," << y;
}

TEST(ArleReader, Navigation) {
  // Columns 0 (two runs), 1 (one run), 4 (one run).
  const QArle arle = write({{0, 0, 3}, {0, 5, 2}, {1, 1, 4}, {4, 2, 1}});
  QArleReader reader(arle, 0, 0);
  reader.skipColumn();
  EXPECT_EQ(reader.position(), 3u);  // on the 0xA6 that starts column 1
  reader.readColumnStart();
  EXPECT_EQ(reader.x(), 1);
  EXPECT_EQ(reader.y(), 1);
  // The prefix ends after the position code 0xA6, so it includes the move to the next run but not
  // that run's length.
  const QArle head = reader.prefix();
  EXPECT_EQ(bytesOf(head), (Bytes{0x03, 0x42, 0x02, 0xA6}));
  EXPECT_FALSE(head.ownsBytes());
  const std::size_t here = reader.position();
  reader.scanForward(reader.endPosition());
  EXPECT_EQ(reader.x(), 4);
  EXPECT_EQ(reader.y(), 3);
  reader.scanBackward(here);
  EXPECT_EQ(reader.x(), 1);
  EXPECT_EQ(reader.y(), 1);
  reader.scanBackward(0);
  EXPECT_EQ(reader.x(), 0);
  EXPECT_EQ(reader.y(), 0);

  reader.reset();
  // The run at column 4 is consumed as well, which is why the reader is at its end while the
  // result is 4 - 2.
  EXPECT_EQ(reader.advanceToColumn(2), 2);  // column 4 is the first at or after 2
  EXPECT_TRUE(reader.atEnd());
  reader.reset();
  EXPECT_EQ(reader.run(), (QRun{0, 0, 3}));
  EXPECT_TRUE(reader.readPosition());
  EXPECT_EQ(reader.run(), (QRun{0, 5, 2}));
  reader.readPosition();
  reader.readLength();
  reader.readPosition();
  reader.readLength();
  // This call moves the cursor one past the end; atEnd() compares with >=, so it stays true.
  EXPECT_FALSE(reader.readPosition());
  EXPECT_TRUE(reader.atEnd());
  reader.reset();
  reader.readLength();
  EXPECT_ASSERTION(reader.readLength());  // a position code, not a length
}

// The table of short runs gives the bytes the writer writes for a run alone.
TEST(ShortRunBytes, AreTheWritersBytesOfOneRun) {
  QArleWriter writer;
  for (int length = 1; length < kShortRunLimit; ++length) {
    writer.start(5, 7, length);
    // The view borrows the writer's block, and the next start() overwrites those bytes, so the
    // comparison has to come first.
    const QArle written = writer.view();
    const std::span<const std::uint8_t> table = shortRunBytes(length);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), written.bytes().begin(), written.bytes().end()))
        << length;
  }
}

}  // namespace
