// The build on this platform's font system: a database built from real fonts loads and
// answers the look-up of every arle it was built from. Runs natively (FreeType) and under
// Wine (GDI), with Wine's Tahoma on both.
#include <gtest/gtest.h>

#include <filesystem>

#include "capture/patterns/db_build.h"
#include "capture/patterns/glyph_renderer.h"
#include "capture/patterns/patterns_error.h"
#include "common/files/replace_file.h"

namespace {

// One face in sizes 8 and 10, with bold as a second font. The cancel test depends on both: it
// waits for size 8 of the second font.
QFilter tahomaFilter() {
  QFilter f = QFilter::defaults();
  f.include[0] = parseFaceList("Tahoma");
  f.bold = true;
  f.sizes = parseSizeSet("8,10");
  return f;
}

std::string path(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

// Runs the build steps by hand instead of calling buildDatabase, because the collected arles in
// `flex` are needed afterwards to compare with the look-ups.
TEST(PatDbSystem, DatabaseAnswersEveryArleItWasBuiltFrom) {
  addFontDirectory("/usr/share/wine/fonts");
  auto fonts = openFontSystem();
  const QFontTable table = QFontTable::build(*fonts, tahomaFilter());
  ASSERT_GE(table.count(), 3u) << "Tahoma and Tahoma Bold";
  QFlex flex;
  for (std::size_t n = 0; n < table.count(); ++n) {
    // Neighbouring font numbers with the same offset share one record, so only the first of them
    // is drawn.
    if (n == 0 || table.offsetOf(n) != table.offsetOf(n - 1)) {
      ASSERT_TRUE(addFont(flex, *fonts, table, table.record(n), {}));
    }
  }
  EXPECT_GT(flex.count(), 300u);
  const std::string file = path("qlet_system.Pat");
  QPatBuild writer;
  flex.writeTo(writer, file, table);
  for (bool preload : {false, true}) {
    QPatBase db;
    db.load(file, preload);
    EXPECT_EQ(db.fontTable().count(), table.count());
    std::size_t missing = 0;
    // A look-up goes by CRC / divisor, so it can also return units of other arles with the same
    // key. The test therefore asks whether each unit is contained, not whether the results are
    // equal.
    flex.forEach([&](const QFlex::Entry& e) {
      const QPatLookup found = db.lookup(e.crc);
      for (const QUnit& u : QFlex::finalUnits(e.units))
        if (std::find(found.units.begin(), found.units.end(), u) == found.units.end()) ++missing;
    });
    EXPECT_EQ(missing, 0u);
  }
}

// The build writes the smoothed coverage of its glyphs beside the database, unless
// "Recognition|Greyscale" is 0; each glyph is found by the key of its coverage. Side files of
// smoothings the build does not write go.
TEST(PatDbSystem, SidePatternsAreWrittenBesideTheDatabase) {
  addFontDirectory("/usr/share/wine/fonts");
  auto fonts = openFontSystem();
  QFilter filter = tahomaFilter();
  filter.include[0] = parseFaceList("DejaVu Sans");
  filter.bold = false;
  const std::string file = path("qlet_grey.Pat");
  const std::string grey = sidePatternPath(file, {});
  const std::string other = sidePatternPath(file, {PixelModel::kSubpixelBgr, Hinting::kNone});
  // The order matters: the pass with "1" comes last and leaves the side file that is loaded below.
  for (const char* setting : {"0", "1"}) {
    // Removed before each pass, so that its presence afterwards can only come from this build. The
    // planted BGR file is the opposite case: it must be gone after both passes.
    std::filesystem::remove(grey);
    ASSERT_TRUE(qlet::files::replaceFileContent(other, std::vector<std::uint8_t>{1, 2, 3}));
    const SettingReader reader = [&](const std::string& key) {
      if (key == "Recognition|Greyscale") return std::string(setting);
      if (key == "Recognition|Hinting") return std::string("desktop");
      if (key == "Recognition|Subpixel") return std::string("0");
      // Settings not named above read as an empty string.
      return std::string();
    };
    ASSERT_TRUE(buildDatabase(*fonts, file, filter, reader, {}, [] { return true; }));
    EXPECT_EQ(std::filesystem::exists(grey), *setting == '1') << setting;
    EXPECT_FALSE(std::filesystem::exists(other)) << setting;
  }
  // Built with the same filter as the database, so that its tag matches the one in the side file.
  const QFontTable table = QFontTable::build(*fonts, filter);
  SidePatterns patterns;
  std::string why;
  ASSERT_EQ(patterns.load(grey, fontTableTag(table), &why), SidePatterns::Status::kLoaded) << why;
  EXPECT_GE(patterns.count(), 2u * 90u) << "two sizes of the printable characters";
  for (std::size_t n = 0; n < table.count(); ++n) {
    const QFontRecord& r = table.record(n);
    for (unsigned s = 1; s < 256; ++s) {
      if (!r.sizes.has(s)) continue;
      // coverageGlyph is given only a character, so the renderer has to be started first to set
      // the font and size in `fonts`.
      QGlyphRenderer renderer(*fonts, r);
      renderer.start(QSize(s), r.chars);
      for (unsigned char c : {'A', 'g', '&'}) {
        const CoverageGlyph drawn = fonts->coverageGlyph(c);
        // Several glyphs can be stored under one coverage key, so one match in character, size,
        // position and advance is enough.
        bool found = false;
        for (const SmoothGlyph& g : patterns.lookup(coverageKey(drawn.width, drawn.height, 1, drawn.coverage)))
          found |= g.character == c && g.size == s && g.left == drawn.left && g.top == drawn.top &&
                   g.advance == drawn.advance;
        EXPECT_TRUE(found) << c << " size " << s;
      }
    }
  }
  // Another font table: the file belongs to another build.
  EXPECT_EQ(patterns.load(grey, fontTableTag(table) ^ 1), SidePatterns::Status::kStale);
}

TEST(PatDbSystem, CancelledBuildLeavesTheOldFileAndReportsIt) {
  addFontDirectory("/usr/share/wine/fonts");
  auto fonts = openFontSystem();
  const std::string file = path("qlet_cancel.Pat");
  std::filesystem::remove(file);
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    // Three bytes of old content, recognised by file size after the cancelled build.
    std::fputs("old", f);
    std::fclose(f);
  }
  std::vector<std::string> texts;
  int fontsSeen = 0;
  const bool built = buildDatabase(
      *fonts, file, tahomaFilter(), {},
      [&](const std::string& text) {
        // Recorded before the decision to cancel, so the list also holds the text that triggered
        // it and those that follow.
        texts.push_back(text);
        if (text.find("fonts done") != std::string::npos && text.find("pitch 8") != std::string::npos)
          ++fontsSeen;
        // The count reaches 2 at the second font and does not fall again, so later calls would
        // still answer false.
        return fontsSeen < 2;  // cancel at the first size of the second font
      },
      [] { return true; });
  EXPECT_FALSE(built);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], kProgressInitializing);
  EXPECT_EQ(texts[1], kProgressEnumerating);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(texts[2].rfind("0 of ", 0), 0u) << texts[2];
  EXPECT_EQ(texts.back(), kProgressNotBuilt);
  EXPECT_EQ(std::filesystem::file_size(file), 3u);
  EXPECT_FALSE(std::filesystem::exists(qlet::files::temporaryFileFor(file)));
}

}  // namespace
