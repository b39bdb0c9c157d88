// The switches of the recognition come from the settings store through the engine: a changed
// switch changes what the engine reads once the cached settings are cleared, and not before.
#include "capture/engine/engine_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "capture/general/scratch_settings_test.h"
#include "capture/general/settings.h"
#include "capture/patterns/bitmap.h"
#include "capture/patterns/db_build.h"
#include "capture/patterns/pat_file.h"
#include "capture/recognition/out_text.h"

namespace {

// Gives each test a scratch settings store and an empty settings cache. Tests that recognize text
// call loadEngine first, since draw takes its fonts from the loaded database, and engine_ stays
// null until then.
class RecognitionSwitches : public qlet::testing::ScratchSettingsTest {
 protected:
  void SetUp() override {
    ScratchSettingsTest::SetUp();
    // The cached settings are statics that outlive a test, so values read by an earlier test in
    // the process would otherwise hide this test's store.
    qlet::ClearCachedSettings();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    qlet::ClearCachedSettings();
    ScratchSettingsTest::TearDown();
  }

  // The engine of a program, at level 5 with a database of Liberation Sans at 8 points.
  void loadEngine() {
    // Both keys must be stored before the engine loads its filter, which then limits the database
    // to one face at one size.
    qlet::WriteString("Recognition|Include1", "Liberation Sans");
    qlet::WriteString("Recognition|Sizes", "8");
    engine_ = std::make_unique<QKle>(engineEnvironment([](std::exception_ptr error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    }));
    engine_->setPaths(path_, "Recognition");
    // This level comes first because the table is built from the engine's fonts and filter;
    // kLoaded has to wait until the pattern file made from them is written.
    engine_->setLevel(QKle::kFiltered);
    const QFontTable table = QFontTable::build(engine_->fonts(), engine_->filter());
    ASSERT_GT(table.count(), 0u) << "Liberation Sans is not installed";
    QFlex flex;
    // Adds one font for each run of equal offsets: offsets 0, 0, 640 add records 0 and 2. Testing
    // n == 0 first keeps n - 1 from wrapping.
    for (std::size_t n = 0; n < table.count(); ++n)
      if (n == 0 || table.offsetOf(n) != table.offsetOf(n - 1))
        addFont(flex, engine_->fonts(), table, table.record(n), {});
    QPatBuild writer;
    flex.writeTo(writer, path_, table);
    engine_->setLevel(QKle::kLoaded);
    ASSERT_EQ(engine_->level(), QKle::kLoaded);
  }

  // The lines drawn in the regular style, one under the other, black on white.
  QBitmap draw(const std::vector<std::string>& lines) {
    const QFontTable& table = engine_->database().fontTable();
    std::size_t regular = 0;
    while (regular < table.count() &&
           (table.record(regular).desc.bold() || table.record(regular).desc.italic() ||
            table.record(regular).desc.underlined()))
      ++regular;
    FontSystem& fonts = engine_->fonts();
    selectFontAt(fonts, table.record(regular).desc, QSize(8));
    const int h = fonts.textExtent("Xg").cy;
    QBitmap bitmap;
    // Leaves 4 pixels above and below the text: two lines of height 13 give 34 rows, with the
    // lines starting at 4 and 17.
    bitmap.create(3, 300, 8 + int(lines.size()) * h);
    bitmap.clear(0xFF);
    InkMask mask(bitmap.width(), bitmap.height());
    for (std::size_t i = 0; i < lines.size(); ++i) fonts.drawText(lines[i], 4, 4 + int(i) * h, mask);
    for (int y = 0; y < bitmap.height(); ++y)
      for (int x = 0; x < bitmap.width(); ++x)
        if (mask.at(x, y)) bitmap.setColour(x, y, 0);
    return bitmap;
  }

  std::string path_ = (std::filesystem::temp_directory_path() /
                       ("qlet_switches_" + std::to_string(std::random_device{}()) + ".Pat"))
                          .string();
  std::unique_ptr<QKle> engine_;
};

TEST_F(RecognitionSwitches, MissingKeysAreOnAndAChangeIsReadAfterTheCacheIsCleared) {
  // This first read also fills the cache, which is what the check for the old depth further down
  // relies on.
  const RecognitionSettings defaults = recognitionSettings();
  EXPECT_TRUE(defaults.skipBadLines && defaults.il1ByTrash && defaults.il1BySyntax && defaults.il1BySpacing &&
              defaults.il1ByFontAndColor && defaults.il1ByWords && defaults.flips);
  EXPECT_EQ(defaults.maxDepth, 1);
  const struct {
    const char* key;
    bool RecognitionSettings::*field;
  } switches[] = {{"Options|Skip Bad Lines", &RecognitionSettings::skipBadLines},
                  {"Recognition|QIl1ByTrash", &RecognitionSettings::il1ByTrash},
                  {"Recognition|QIl1BySyntax", &RecognitionSettings::il1BySyntax},
                  {"Recognition|QIl1BySpacing", &RecognitionSettings::il1BySpacing},
                  {"Recognition|QIl1ByFontAndColor", &RecognitionSettings::il1ByFontAndColor},
                  {"Recognition|QIl1ByWords", &RecognitionSettings::il1ByWords},
                  {"Recognition|Flip", &RecognitionSettings::flips}};
  // Zero is the opposite of every switch's default, and 4 differs from the default depth, so stale
  // values cannot pass for new ones.
  for (const auto& s : switches) qlet::WriteInt(s.key, 0);
  qlet::WriteInt("Recognition|MaxDepth", 4);
  EXPECT_EQ(recognitionSettings().maxDepth, 1) << "read once";
  qlet::ClearCachedSettings();
  const RecognitionSettings changed = recognitionSettings();
  for (const auto& s : switches) EXPECT_FALSE(changed.*s.field) << s.key;
  EXPECT_EQ(changed.maxDepth, 4);
}

// Liberation Sans draws capital I and small l alike, and its advances tell them apart: without
// the spacing rule a word of both comes out split or with the wrong letters.
TEST_F(RecognitionSwitches, TheSpacingRuleSwitchReachesTheEngineRecognition) {
  loadEngine();
  const QBitmap bitmap = draw({"all ill hill", "Illinois Ill"});
  const std::string expected = "all ill hill\nIllinois Ill";
  // The first recognition caches the switch as on; without it the next write would be seen at
  // once.
  EXPECT_EQ(RecordsToText(engine_->recognize(bitmap), "\n"), expected);
  qlet::WriteInt("Recognition|QIl1BySpacing", 0);
  EXPECT_EQ(RecordsToText(engine_->recognize(bitmap), "\n"), expected) << "the switch is read once";
  qlet::ClearCachedSettings();
  // Checks only that the text changes, not how the letters come out.
  EXPECT_NE(RecordsToText(engine_->recognize(bitmap), "\n"), expected);
  // Turning the rule back on with the same engine and bitmap brings the text back, so the change
  // came from the switch alone.
  qlet::WriteInt("Recognition|QIl1BySpacing", 1);
  qlet::ClearCachedSettings();
  EXPECT_EQ(RecordsToText(engine_->recognize(bitmap), "\n"), expected);
}

}  // namespace
