/*
 * Checks the smoothing journal and the switch against an in-memory desktop, with the settings
 * store pointed at the fixture's own ini file. The fake desktop keeps the journal's text with
 * every change, so a test can prove the order of the steps as well as the end state. Killed runs
 * are imitated by writing the journal entry directly, with no switch object alive.
 */
#include "capture/app/smoothing_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/general/scratch_log_test.h"
#include "capture/general/settings.h"

namespace {

using qlet::app::FontSmoothing;
using qlet::app::JournalText;
using qlet::app::ParseJournal;
using qlet::app::RestoreFromJournal;
using qlet::app::SmoothingSetting;
using qlet::app::SmoothingSwitch;

constexpr FontSmoothing kClearType{true, 2, 1400};
// Differs from kClearType in the flag alone: switching off must keep the type and contrast.
constexpr FontSmoothing kOff{false, 2, 1400};

std::string journal() { return qlet::ReadString("?Run|Font Smoothing|"); }

// The desktop's setting in memory; each change is kept with the journal as it stood then.
class FakeSmoothing : public SmoothingSetting {
 public:
  explicit FakeSmoothing(FontSmoothing now) : now_(now) {}
  FontSmoothing current() override { return now_; }
  void apply(const FontSmoothing& smoothing) override {
    now_ = smoothing;
    // The journal is read during the call, before the code under test can go on to clear it.
    changes.push_back({smoothing, journal()});
  }
  struct Change {
    FontSmoothing to;
    std::string journal;
  };
  std::vector<Change> changes;

 private:
  FontSmoothing now_;
};

TEST(SmoothingJournalText, ReadsWhatItWritesAndNothingDamaged) {
  EXPECT_EQ(JournalText(kClearType), "1 2 1400");
  EXPECT_EQ(ParseJournal("1 2 1400"), kClearType);
  EXPECT_EQ(ParseJournal(" 1  1 1000 "), (FontSmoothing{true, 1, 1000}));
  EXPECT_EQ(ParseJournal("0 0 0"), (FontSmoothing{}));
  // Each text breaks one rule: too few or too many fields, a flag above 1, a type above 2, a
  // contrast above 2200, a character that is no digit or blank, or a number too large for 32 bits.
  for (const char* damaged : {"", "1 2", "1 2 1400 7", "2 2 1400", "1 3 1400", "1 2 2201", "x 2 1400", "1 -2 1400",
                              "1 2 1400x", "1,2,1400", "1 2 99999999999"})
    EXPECT_FALSE(ParseJournal(damaged)) << '"' << damaged << '"';
}

class SmoothingJournal : public qlet::testing::ScratchLogTest {
 protected:
  SmoothingJournal() : ScratchLogTest({}) {}
  void SetUp() override {
    ScratchLogTest::SetUp();
    qlet::SetStoreFile(ini(), false);
  }
  // What a run killed during a selection leaves in the settings file.
  void leaveJournal(const std::string& text) { qlet::WriteString("Run|Font Smoothing", text); }
};

TEST_F(SmoothingJournal, TheJournalIsWrittenBeforeSwitchingAndClearedAfterRestoring) {
  FakeSmoothing desktop(kClearType);
  {
    // The inner block ends the object's life, so the destructor's restore is over before the
    // changes are counted.
    SmoothingSwitch off(desktop);
    EXPECT_TRUE(off.switched());
    EXPECT_EQ(desktop.current(), kOff);
    EXPECT_EQ(journal(), "1 2 1400") << "a kill now would leave nothing to restore from";
  }
  ASSERT_EQ(desktop.changes.size(), 2u);
  EXPECT_EQ(desktop.changes[0].to, kOff);
  EXPECT_EQ(desktop.changes[0].journal, "1 2 1400");
  EXPECT_EQ(desktop.changes[1].to, kClearType);
  EXPECT_EQ(desktop.changes[1].journal, "1 2 1400") << "the journal was cleared before the setting came back";
  EXPECT_EQ(journal(), "");
  EXPECT_EQ(logText(), "");
}

TEST_F(SmoothingJournal, SmoothingThatIsOffIsLeftAloneWithoutAJournal) {
  // Type and contrast are set although the flag is off: the flag alone decides whether anything is
  // switched.
  FakeSmoothing desktop(FontSmoothing{false, 1, 1200});
  {
    SmoothingSwitch off(desktop);
    EXPECT_FALSE(off.switched());
  }
  EXPECT_TRUE(desktop.changes.empty());
  EXPECT_EQ(journal(), "");
}

TEST_F(SmoothingJournal, AnEndGuardsRestoreComesBackOnlyOnce) {
  FakeSmoothing desktop(kClearType);
  {
    SmoothingSwitch off(desktop);
    off.restore();
    EXPECT_FALSE(off.switched());
    EXPECT_EQ(journal(), "");
  }
  // One change off and one back; a second restore by the destructor would make three.
  EXPECT_EQ(desktop.changes.size(), 2u);
  EXPECT_EQ(desktop.current(), kClearType);
}

TEST_F(SmoothingJournal, AKilledRunsSettingComesBackAtTheNextStartOnce) {
  // Contrast 1600 differs from the desktop's 1400, so the restored value can have come from the
  // journal alone.
  leaveJournal("1 2 1600");
  FakeSmoothing desktop(kOff);
  EXPECT_TRUE(RestoreFromJournal(desktop));
  EXPECT_EQ(desktop.current(), (FontSmoothing{true, 2, 1600}));
  EXPECT_EQ(journal(), "");
  EXPECT_NE(logText().find("restored 1 2 1600"), std::string::npos);
  EXPECT_FALSE(RestoreFromJournal(desktop));
  EXPECT_EQ(desktop.changes.size(), 1u);
}

TEST_F(SmoothingJournal, TheNextSelectionRestoresAKilledRunsSettingBeforeSwitching) {
  leaveJournal("1 2 1600");
  FakeSmoothing desktop(kOff);  // as the killed run left it
  {
    SmoothingSwitch off(desktop);
    // The left-over journal has to be applied before the current setting is read. Read first, the
    // desktop would count as off, and the user's 1600 would not come back when the object ends.
    EXPECT_TRUE(off.switched()) << "the journal's setting was not taken as the user's";
    EXPECT_EQ(journal(), "1 2 1600");
  }
  EXPECT_EQ(desktop.current(), (FontSmoothing{true, 2, 1600}));
  EXPECT_EQ(journal(), "");
}

TEST_F(SmoothingJournal, ADamagedJournalIsLoggedClearedAndRestoresNothing) {
  // The contrast ends in two letters o, not zeros.
  leaveJournal("1 2 14oo");
  FakeSmoothing desktop(kOff);
  EXPECT_FALSE(RestoreFromJournal(desktop));
  EXPECT_TRUE(desktop.changes.empty());
  EXPECT_EQ(journal(), "");
  EXPECT_NE(logText().find("damaged journal \"1 2 14oo\" ignored"), std::string::npos);
}

}  // namespace
