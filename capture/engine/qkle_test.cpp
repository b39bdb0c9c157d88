#include "capture/engine/qkle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "capture/general/error_frame.h"
#include "capture/general/scratch_handoff_test.h"
#include "capture/general/settings.h"
#include "capture/general/test_host.h"
#include "capture/patterns/bitmap.h"
#include "capture/patterns/patterns_error.h"

namespace {

class NoFonts final : public FontSystem {
 public:
  int logPixelsY() const override { return logPixelsY_; }
  void setLogPixelsY(int dpi) override { logPixelsY_ = dpi ? dpi : 96; }
  int logPixelsY_ = 96;
  bool isNtPlatform() const override { return true; }
  std::vector<FontStyle> families(std::uint8_t) override { return {}; }
  std::vector<FontStyle> styles(const LogFont&) override { return {}; }
  std::string selectFont(const LogFont& lf) override { return lf.face(); }
  TextExtent textExtent(std::string_view) override { return {}; }
  void drawText(std::string_view, int, int, InkMask&) override {}
};

struct Harness {
  int filterLoads = 0;
  int fontOpens = 0;
  bool badFilter = false;
  std::vector<std::string> shown;
  // CTest runs the cases as processes of their own, side by side: each has its own file.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("qlet_kle_" + std::to_string(std::random_device{}()) + ".Pat"))
                         .string();
  ~Harness() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }

  QKle::Environment environment() {
    QKle::Environment env;
    env.loadFilter = [this](const std::string&) {
      ++filterLoads;
      // The third value is the detail text, which showError records and the filter test compares.
      if (badFilter) throw FilterSyntaxError{"Sizes", "10-8", "Bad range specification 10-8"};
      return QFilter::defaults();
    };
    env.preload = [](const std::string&) { return false; };
    // Rethrowing is the way to find the type behind an exception_ptr. A type not listed here
    // escapes from the callback and from setLevel, which fails the test instead of hiding the
    // error.
    env.showError = [this](std::exception_ptr error) {
      try {
        std::rethrow_exception(error);
      } catch (const patterns::Error& e) {
        shown.push_back(e.identity());
      } catch (const FilterSyntaxError& e) {
        shown.push_back(e.detail);
      } catch (const qlet::AppError& e) {
        shown.push_back(e.identity());
      }
    };
    env.openFonts = [this] {
      ++fontOpens;
      return std::make_unique<NoFonts>();
    };
    return env;
  }

  void writeDatabase(std::uint16_t logPixels = 0) {
    QFontTable fonts;
    QPatBuild w;
    w.setLogPixels(logPixels);
    w.open(path, 0, fonts);
    w.finish();
  }
};

TEST(QKle, LevelsComeUpAndGoDownStepByStep) {
  Harness h;
  h.writeDatabase();
  QKle kle(h.environment());
  kle.setPaths(h.path, "Recognition");
  EXPECT_EQ(kle.level(), QKle::kNamed);
  kle.setLevel(5);
  EXPECT_EQ(kle.level(), QKle::kLoaded);
  EXPECT_EQ(h.filterLoads, 1);
  // Again: the filter is read again, the file is not (the font table a caller holds stays).
  const QFontTable* before = &kle.fontTable();
  kle.setLevel(5);
  EXPECT_EQ(h.filterLoads, 2);
  EXPECT_EQ(&kle.fontTable(), before);
  // Down to 2 keeps the font system; up again reads everything.
  kle.setLevel(2);
  EXPECT_EQ(kle.level(), QKle::kReady);
  kle.setLevel(5);
  EXPECT_EQ(kle.level(), QKle::kLoaded);
  EXPECT_EQ(h.fontOpens, 1);
  EXPECT_EQ(h.filterLoads, 3);
  kle.setLevel(0);
  EXPECT_EQ(kle.level(), QKle::kEmpty);
  EXPECT_TRUE(kle.databasePath().empty());
  EXPECT_TRUE(h.shown.empty());
}

// With no build to fall back on, ensureLoaded returns false. The empty list shows that a missing
// file is not treated as an error.
TEST(QKle, MissingFileStopsAtLevelFour) {
  Harness h;
  std::filesystem::remove(h.path);
  QKle kle(h.environment());
  kle.setPaths(h.path, "Recognition");
  EXPECT_FALSE(kle.ensureLoaded(nullptr));
  EXPECT_EQ(kle.level(), QKle::kOpened);
  EXPECT_TRUE(h.shown.empty());
}

TEST(QKle, DamagedFileIsShownAndFallsBackToLevelThree) {
  Harness h;
  std::ofstream(h.path, std::ios::binary | std::ios::trunc) << std::string(200, 'x');
  QKle kle(h.environment());
  kle.setPaths(h.path, "Recognition");
  kle.setLevel(5);
  EXPECT_EQ(kle.level(), QKle::kFiltered);
  ASSERT_EQ(h.shown.size(), 1u);
  EXPECT_EQ(h.shown[0], std::string(patterns::kBadFontDatabase));
  // This second attempt starts from level 3 with a new reader and fails too. It comes after the
  // check on shown because it can add another entry.
  EXPECT_FALSE(kle.ensureLoaded(nullptr));
}

// The filter loader throws after the fonts are open and level_ is already 2, so the engine stays
// there and never looks at the database file.
TEST(QKle, FilterErrorIsShownAndTheEarlierLevelsStay) {
  Harness h;
  h.badFilter = true;
  QKle kle(h.environment());
  kle.setPaths(h.path, "Recognition");
  kle.setLevel(5);
  EXPECT_EQ(kle.level(), QKle::kReady);
  ASSERT_EQ(h.shown.size(), 1u);
  EXPECT_EQ(h.shown[0], "Bad range specification 10-8");
}

TEST(QKle, RebuildRunsTheProcedureAtLevelThree) {
  Harness h;
  h.writeDatabase();
  QKle kle(h.environment());
  kle.setPaths(h.path, "Recognition");
  kle.setLevel(5);
  // Both start values differ from the expected ones, so the test also fails if the build is never
  // run.
  int levelDuringBuild = -1;
  bool fileDuringBuild = true;
  const bool loaded = kle.rebuild(
      [&](QKle& engine) {
        levelDuringBuild = engine.level();
        fileDuringBuild = std::filesystem::exists(h.path);
        h.writeDatabase();
        // rebuild does not load the new file itself; its result is true only because the build
        // raises the level to 5.
        engine.setLevel(5);
      },
      true);
  EXPECT_EQ(levelDuringBuild, QKle::kFiltered);
  EXPECT_FALSE(fileDuringBuild);
  EXPECT_TRUE(loaded);
}

// A build draws at the DPI asked for; a loaded database makes the font system draw at the DPI
// its patterns have (recognition draws fonts by their size codes), an unknown one at the
// display's.
TEST(QKle, BuildsAtTheChosenDpiAndDrawsAtTheDatabases) {
  Harness h;
  h.writeDatabase(120);
  QKle kle(h.environment());
  kle.setPaths(h.path, "Recognition");
  EXPECT_EQ(kle.databaseLogPixels(), 0);
  kle.setLevel(5);
  EXPECT_EQ(kle.databaseLogPixels(), 120);
  EXPECT_EQ(kle.fonts().logPixelsY(), 120);
  int dpiDuringBuild = 0;
  kle.setBuildLogPixels(144);
  EXPECT_TRUE(kle.rebuild(
      [&](QKle& engine) {
        dpiDuringBuild = engine.fonts().logPixelsY();
        h.writeDatabase(std::uint16_t(dpiDuringBuild));
        engine.setLevel(5);
      },
      false));
  EXPECT_EQ(dpiDuringBuild, 144);
  EXPECT_EQ(kle.databaseLogPixels(), 144);
  // Back to the display's for the next build; a database of unknown DPI draws at the display's.
  kle.setBuildLogPixels(0);
  EXPECT_TRUE(kle.rebuild(
      [&](QKle& engine) {
        dpiDuringBuild = engine.fonts().logPixelsY();
        h.writeDatabase(0);
        engine.setLevel(5);
      },
      false));
  EXPECT_EQ(dpiDuringBuild, 96);
  EXPECT_EQ(kle.databaseLogPixels(), 0);
  EXPECT_EQ(kle.fonts().logPixelsY(), 96);
  kle.setLevel(4);
  EXPECT_EQ(kle.databaseLogPixels(), 0);
}

TEST(QKle, EnsureLoadedBuildsWhenThereIsNoDatabase) {
  Harness h;
  std::filesystem::remove(h.path);
  QKle kle(h.environment());
  kle.setPaths(h.path, "Recognition");
  int builds = 0;
  const QKle::BuildProcedure build = [&](QKle& engine) {
    ++builds;
    h.writeDatabase();
    engine.setLevel(5);
  };
  EXPECT_TRUE(kle.ensureLoaded(&build));
  // The engine is already at level 5 here, so the build is skipped and the count stays at 1.
  EXPECT_TRUE(kle.ensureLoaded(&build));
  EXPECT_EQ(builds, 1);
}

// A broken precondition deep in the engine is an internal error of the program: the trap
// prompt shows it with its source, the report goes out, and the facade's error display gets
// it like any other error.
using QKleAssertion = qlet::testing::ScratchHandOffTest;

// The assertion is raised inside the build, so it passes through the report step first and is then
// caught by rebuild, which hands it to showError. One prompt, one mail link and one shown error
// are expected, in that order.
TEST_F(QKleAssertion, IsPromptedReportedAndShown) {
  qlet::WriteString("Internet|MHome", "support@example.com");
  Harness h;
  QKle kle(h.environment());
  kle.setPaths(h.path, "Recognition");
  kle.rebuild(
      [](QKle&) {
        QBitmap bitmap;
        bitmap.create(3, 2, 2);
        bitmap.create(3, 2, 2);  // only an empty bitmap may be created
      },
      false);
  ASSERT_EQ(host_.boxes.size(), 1u);
  // Comparing find() with 0 tests only the beginning of the text, which keeps the assertion's line
  // number out of the test.
  EXPECT_EQ(host_.boxes[0].text.find("Internal error. Trap to the debugger?\n\nAssertion failed at "
                                     "'patterns/bitmap.cpp' line "),
            0u)
      << host_.boxes[0].text;
  ASSERT_EQ(handOff_.urls.size(), 1u);
  EXPECT_EQ(handOff_.urls[0].find("mailto:support@example.com?subject=Asserted at patterns/bitmap.cpp "), 0u)
      << handOff_.urls[0];
  ASSERT_EQ(h.shown.size(), 1u);
  // The identity is the unformatted message, with its placeholders still in it, so it equals the
  // constant.
  EXPECT_EQ(h.shown[0], std::string(qlet::kAssertionFailed));
}

}  // namespace
