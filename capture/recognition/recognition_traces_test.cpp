// The traces of the recognition: the fly caches' look-up total and the clashes of a text row.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "capture/general/format.h"
#include "capture/general/general_channels.h"
#include "capture/general/scratch_log_test.h"
#include "capture/recognition/ambiguity.h"
#include "capture/recognition/fly.h"
#include "capture/recognition/placed_units_test_util.h"
#include "capture/recognition/recognition_channels.h"

namespace {

using qlet::Format;
using test_units::placed;
namespace channels = qlet::channels;

// Hands the base class the two channels whose levels the tests below switch.
class RecognitionTraces : public qlet::testing::ScratchLogTest {
 protected:
  RecognitionTraces() : ScratchLogTest({&channels::timing, &channels::il1Font}) {}
};

// Caches given one total add to it and each traces it when destroyed; a cache given another
// total, or none, leaves it alone.
TEST_F(RecognitionTraces, FlyCachesAddToTheTotalTheyAreGivenThatEachDestroyedCacheTraces) {
  const std::uint8_t two[] = {0x01, 0x41}, three[] = {0x02, 0xC1, 0x02},
                     five[] = {0x01, 0x41, 0x01, 0x41, 0x01};
  for (const bool on : {false, true}) {
    channels::timing.reset();
    logLevels({on ? "Timing=Summary" : "Timing=Off"});
    std::uint64_t total = 0, otherTotal = 0;
    auto glyphs = std::make_unique<QFly>(&total);
    {
      QFly zones(&total);
      zones.find(three);
      glyphs->find(five);
    }
    glyphs->find(two);
    QFly other(&otherTotal);
    other.find(two);
    QFly own;
    own.find(five);
    glyphs.reset();
    EXPECT_EQ(total, 10u);
    EXPECT_EQ(otherTotal, 2u);
    EXPECT_EQ(own.lookedUpBytes(), 5u);
    EXPECT_EQ(logText(), on ? "TIMING FlyCrcTotalArleSize 8\nTIMING FlyCrcTotalArleSize 10\n" : "");
  }
}

TEST_F(RecognitionTraces, ClashesOfARowAtSummary) {
  // Two fonts, numbered 0 and 2, as the units below use them.
  const QFontTable fonts = test_units::spaceTable(2, 3);
  // 'r' and 'n' of two fonts read one glyph view ('n' reads it longer), 'i' follows, and a
  // dot of the first font overlaps the 'i' with a shorter view.
  const std::vector<PlacedUnit> row = {placed('r', 0, 0, 5, 0, 4, 0), placed('n', 0, 0, 6, 0, 8, 2),
                                       placed('i', 6, 0, 3, 8, 4, 0), placed('.', 6, 0, 2, 8, 2, 0)};
  const std::string r =
      "At 0/0 Arle 000000+4  Clr 000000 pitch 8, 'r'/72, tail 0, 'Test Sans'/0, size 5/10, offset 0/0\n";
  const std::string n =
      "At 0/0 Arle 000000+8  Clr 000000 pitch 8, 'n'/6E, tail 0, 'Test Serif'/2, size 6/10, offset 0/0\n";
  const std::string i =
      "At 6/0 Arle 000008+4  Clr 000000 pitch 8, 'i'/69, tail 0, 'Test Sans'/0, size 3/10, offset 0/0\n";
  const std::string dot =
      "At 6/0 Arle 000008+2  Clr 000000 pitch 8, '.'/2E, tail 0, 'Test Sans'/0, size 2/10, offset 0/0\n";
  // The longer view wins, delta being right length less left: 8 - 4 = 4 deletes the 'r', 2 - 4 =
  // -2 deletes the dot. After the 'r' goes, the 'n' is compared again with nothing on its left.
  // Views [0, 8) and [8, 12) only touch, so 'n' and 'i' do not clash.
  const std::string traced = "Il1FON Left -\nRight " + r + "No clash\n" +                      //
                             "Il1FON Left  " + r + "Right " + n + "Delete Left , delta 4\n" +  //
                             "Il1FON Left -\nRight " + n + "No clash\n" +                      //
                             "Il1FON Left  " + n + "Right " + i + "No clash\n" +               //
                             "Il1FON Left  " + i + "Right " + dot + "Delete Right, delta -2\n";
  for (const char* level : {"Off", "Summary"}) {
    channels::il1Font.reset();
    logLevels({std::string("Il1 Font=") + level});
    // The clashes are resolved in place, so each level needs a fresh copy of the row.
    std::vector<PlacedUnit> units = row;
    resolveClashes(units, fonts);
    // The 'n' and the 'i' remain, whether or not the steps are traced.
    EXPECT_EQ(units.size(), 2u);
    EXPECT_EQ(logText(), level == std::string("Off") ? "" : traced) << level;
  }
}

}  // namespace
