// The traces of the recognition: the fly caches' look-up total.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "capture/general/format.h"
#include "capture/general/general_channels.h"
#include "capture/general/scratch_log_test.h"
#include "capture/recognition/fly.h"

namespace {

using qlet::Format;
namespace channels = qlet::channels;

class RecognitionTraces : public qlet::testing::ScratchLogTest {
 protected:
  RecognitionTraces() : ScratchLogTest({&channels::timing}) {}
};

TEST_F(RecognitionTraces, EveryFlyCacheAddsToOneTotalThatEachDestroyedCacheTraces) {
  const std::uint8_t two[] = {0x01, 0x41}, three[] = {0x02, 0xC1, 0x02},
                     five[] = {0x01, 0x41, 0x01, 0x41, 0x01};
  for (const bool on : {false, true}) {
    channels::timing.reset();
    logLevels({on ? "Timing=Summary" : "Timing=Off"});
    const std::uint64_t before = QFly::totalLookedUpBytes();
    auto glyphs = std::make_unique<QFly>();
    {
      QFly zones;
      zones.find(three);
      glyphs->find(five);
    }
    glyphs->find(two);
    glyphs.reset();
    EXPECT_EQ(QFly::totalLookedUpBytes(), before + 10);
    EXPECT_EQ(logText(), on ? Format("TIMING FlyCrcTotalArleSize %ld\nTIMING FlyCrcTotalArleSize %ld\n",
                                     before + 8, before + 10)
                            : "");
  }
}

}  // namespace
