// The traces of the database build and file: what each channel writes at each level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/general/format.h"
#include "capture/general/general_channels.h"
#include "capture/general/perf_timer.h"
#include "capture/general/scratch_log_test.h"
#include "capture/patterns/arle_crc.h"
#include "capture/patterns/db_build.h"
#include "capture/patterns/patterns_channels.h"

namespace {

using qlet::Format;
namespace channels = qlet::channels;

// Every character 5 pixels apart and 12 high; 'l' is a bar of 8 rows from row 2, 'n' an arch
// of three columns from row 4 (wide enough for a kernel of two columns).
class BarAndArchFonts final : public FontSystem {
 public:
  int logPixelsY() const override { return logPixelsY_; }
  // A dpi of 0 falls back to 96, the value the member starts with.
  void setLogPixelsY(int dpi) override { logPixelsY_ = dpi ? dpi : 96; }
  int logPixelsY_ = 96;
  bool isNtPlatform() const override { return true; }
  std::vector<FontStyle> families(std::uint8_t) override { return {}; }
  std::vector<FontStyle> styles(const LogFont&) override { return {}; }
  // Answers with the face that was asked for, so no request ends in a substitute font.
  std::string selectFont(const LogFont& lf) override { return lf.face(); }
  // A single character measures 5 by 12, which is where "size 5/12" in the expected unit lines
  // comes from.
  TextExtent textExtent(std::string_view text) override { return {5 * int(text.size()), 12}; }
  // Ink goes straight to row * width + column with no clipping, so the caller's mask must reach at
  // least 2 columns right of x and 9 rows below y. Text other than exactly "l" or "n" leaves the
  // mask untouched.
  void drawText(std::string_view text, int x, int y, InkMask& mask) override {
    // Both end rows are inked: from 2 to 9 gives the 8 rows of the bar.
    auto ink = [&](int column, int from, int to) {
      for (int row = y + from; row <= y + to; ++row) mask.ink[std::size_t(row * mask.width + x + column)] = 1;
    };
    if (text == "l") ink(0, 2, 9);
    // Three vertical runs, hence "3 cuts" for the whole character; the first two columns alone
    // give the 2 cuts of the kernel.
    if (text == "n") {
      ink(0, 4, 9);
      ink(1, 4, 4);
      ink(2, 4, 9);
    }
  }
};

// One record with two characters and a single size, so a complete build logs one AddCube line and
// two Char lines. Face, height and weight reappear in kAddCube and must change together with it.
QFontTable madeUpTable() {
  QFontRecord r;
  r.desc.type = kTrueTypeFontType;
  r.desc.logFont.setFace("Made Up");
  r.desc.logFont.height = -11;
  r.desc.logFont.weight = 400;
  r.chars.add('l');
  r.chars.add('n');
  r.sizes.add(8);
  QFontTable table;
  table.add(r);
  table.pad();
  return table;
}

// Eight upper-case hex digits with leading zeros, the way the traces print a Crc.
std::string crcOf(std::vector<std::uint8_t> bytes) {
  return Format("%08lX", arleCrc(bytes));
}

// The arles of the build: 'l', the kernel of 'n' (its first two columns) and 'n'.
const std::string kBar = crcOf({0x08}), kKernel = crcOf({0x06, 0xA6, 0x01}),
                  kArch = crcOf({0x06, 0xA6, 0x01, 0xA1, 0x06});
// One text line per pixel row, with '!' at the first pixel and elsewhere the digit of the inked
// column. The bar has '!' plus seven '0' lines, 8 rows in all.
const std::string kBarPicture = "!\n0\n0\n0\n0\n0\n0\n0\n";
// The empty cells of the last column show as dots here, whereas the gap inside the arch below is
// blank.
const std::string kKernelPicture = "!1\n0.\n0.\n0.\n0.\n0.\n";
const std::string kArchPicture = "!12\n0 2\n0 2\n0 2\n0 2\n0 2\n";
// The offset is that of the first inked pixel within the character cell: row 2 for the bar, row 4
// for the arch and its kernel.
const std::string kBarUnit = "pitch 8, 'l'/6C, tail 0, 'Made Up'/0, size 5/12, offset 0/2";
const std::string kKernelUnit = "pitch 8, 'n'/6E, tail 2, 'Made Up'/0, size 5/12, offset 0/4";
const std::string kArchUnit = "pitch 8, 'n'/6E, tail 0, 'Made Up'/0, size 5/12, offset 0/4";
const std::string kAddCube = "DBUILD AddCube for Made Up, TTF, height -11, weight 400, charset 0\n";

class BuildTraces : public qlet::testing::ScratchLogTest {
 protected:
  BuildTraces()
      : ScratchLogTest({&channels::databaseBuild, &channels::flexIncludeSingle, &channels::deltaArle,
                        &channels::patDump, &channels::rearle, &channels::timing}) {}
};

// Each case builds the same font into a fresh QFlex and compares the entire log, so a surplus line
// fails as surely as a lost one.
TEST_F(BuildTraces, EachChannelOfTheGlyphStepAtEachLevel) {
  struct Case {
    const char* setting;
    bool cancel;  // the progress callback refuses the first size
    std::string log;
  };
  // The refusal comes before any Char line, and only Fast reports it: at Summary a cancelled build
  // logs the same as a complete one. The kernel of 'n' is traced ahead of 'n' itself. Rearle
  // offsets are 2 columns larger than those of the units, 2/2 against 0/2 for the bar.
  const Case cases[] = {
      {"Database Build=Off", false, ""},
      {"Database Build=Summary", false, kAddCube},
      {"Database Build=Fast", false,
       kAddCube + "DBUILD Char 'l'/108, size 8\nDBUILD Char 'n'/110, size 8\nDBUILD AddCube done\n"},
      {"Database Build=Summary", true, kAddCube},
      {"Database Build=Fast", true, kAddCube + "DBUILD AddCube aborted\n"},
      {"FlexIncludeSingle=Summary", false,
       "FINCL  " + kBarUnit + ", Color FF000000, 1 cuts, Crc " + kBar + "\n" +  //
           "FINCL  " + kKernelUnit + ", Color FF000000, 2 cuts, Crc " + kKernel + "\n" + "FINCL  " +
           kArchUnit + ", Color FF000000, 3 cuts, Crc " + kArch + "\n"},
      {"FlexIncludeSingle=Fast", false,
       "FINCL  " + kBarUnit + ", Color FF000000, 1 cuts, Crc " + kBar + "\n" + kBarPicture +  //
           "FINCL  " + kKernelUnit + ", Color FF000000, 2 cuts, Crc " + kKernel + "\n" + kKernelPicture +
           "FINCL  " + kArchUnit + ", Color FF000000, 3 cuts, Crc " + kArch + "\n" + kArchPicture},
      {"DeltaArle=Summary", false, ""},
      {"DeltaArle=Fast", false, "DEARLE Arle Color FF000000, 2 cuts, Crc " + kKernel + "\n" + kKernelPicture},
      {"Rearle=Summary", false, ""},
      {"Rearle=Fast", false,
       "REARLE Arle Offset 2/2, Color FF000000, 1 cuts, Crc " + kBar + "\n" + kBarPicture +
           "REARLE Arle Offset 2/4, Color FF000000, 3 cuts, Crc " + kArch + "\n" + kArchPicture},
  };
  for (const Case& c : cases) {
    // Puts the channels back so that a case does not depend on the setting of the one before it.
    for (qlet::LogChannel* channel :
         {&channels::databaseBuild, &channels::flexIncludeSingle, &channels::deltaArle, &channels::rearle})
      channel->reset();
    logLevels({c.setting});
    BarAndArchFonts fonts;
    const QFontTable table = madeUpTable();
    QFlex flex(QFlex::kBuckets, &table);
    // addFont returns false once the progress callback has refused, and true when the build ran
    // through.
    EXPECT_EQ(addFont(flex, fonts, table, table.record(0), [&](const std::string&) { return !c.cancel; }),
              !c.cancel);
    EXPECT_EQ(logText(), c.log) << c.setting << (c.cancel ? ", cancelled" : "");
  }
}

// Fields not set here keep their defaults, which the dumps show as offset 0/0. The size of 8 is
// printed as "pitch 8".
QUnit unit(char character, std::uint8_t tail) {
  QUnit u;
  u.character = std::uint8_t(character);
  u.size = 8;
  u.tail = tail;
  u.sizeX = 5;
  u.sizeY = 12;
  return u;
}

// Two arles: 0x1234 with a whole and a kernel unit, 0x89ABCDEF with one unit.
std::string writeTwoKeys(const std::string& path, const QFontTable& table) {
  QPatBuild writer;
  writer.open(path, 2, table);
  const QUnit first[] = {unit('n', 0), unit('n', 2)};
  const QUnit second[] = {unit('l', 0)};
  writer.addKey(first, 0x1234);
  writer.addKey(second, 0x89ABCDEF);
  // The file has to be finished before its path is handed back, because the timing test loads it
  // at once.
  writer.finish();
  return path;
}

TEST_F(BuildTraces, PatDumpListsEachKeyWithItsUnitsAtFast) {
  const QFontTable table = madeUpTable();
  logLevels({"PatDump=Summary"});
  writeTwoKeys(dir_ + "summary.Pat", table);
  EXPECT_EQ(logText(), "");

  channels::patDump.reset();
  logLevels({"PatDump=Fast"});
  writeTwoKeys(dir_ + "fast.Pat", table);
  // The key leads each line, padded to eight digits, and units follow in the order they were given
  // to addKey.
  EXPECT_EQ(logText(),
            "PDUMP  00001234 {\n"
            "PDUMP  00001234 pitch 8, 'n'/6E, tail 0, 'Made Up'/0, size 5/12, offset 0/0\n"
            "PDUMP  00001234 pitch 8, 'n'/6E, tail 2, 'Made Up'/0, size 5/12, offset 0/0\n"
            "PDUMP  89ABCDEF {\n"
            "PDUMP  89ABCDEF pitch 8, 'l'/6C, tail 0, 'Made Up'/0, size 5/12, offset 0/0\n");
}

TEST_F(BuildTraces, LookUpsAndPageReadsAreTimedWhenTimingRuns) {
  const QFontTable table = madeUpTable();
  QPatBase db;
  // Loaded before timing starts, so that the counts below cover the two look-ups alone.
  db.load(writeTwoKeys(dir_ + "timed.Pat", table), false);
  logLevels({"Timing=Summary"});
  ASSERT_TRUE(qlet::StartTiming());
  EXPECT_EQ(db.lookup(0x1234).units.size(), 2u);  // a key: its page is read
  EXPECT_TRUE(db.lookup(0xFFFFFFF0).empty());     // a bucket without keys: no page read
  const std::string report = qlet::TimingReport();
  // The number after the slash counts calls: two look-ups, but one page read, since the empty
  // bucket needs none.
  EXPECT_NE(report.find("QPatSeqSeq 0 msec / 2 = 0.000 msec\n"), std::string::npos) << report;
  EXPECT_NE(report.find("QPatReadUnitPage 0 msec / 1 = 0.000 msec\n"), std::string::npos) << report;

  // Timing off again for the tests that follow.
  channels::timing.reset();
  logLevels({"Timing=Off"});
  // With the channel off StartTiming returns false, which confirms that timing no longer runs.
  EXPECT_FALSE(qlet::StartTiming());
}

}  // namespace
