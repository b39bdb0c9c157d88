#include "capture/recognition/side_pattern_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/files/replace_file.h"

namespace {

// A glyph of `channels` coverage bytes a pixel, smoothed (shades between none and full) or not.
CoverageGlyph glyph(int channels, bool smoothed) {
  CoverageGlyph g;
  g.width = 3;
  g.height = 4;
  g.advance = 4;
  g.levels = 255;
  g.channels = channels;
  for (int i = 0; i < 12 * channels; ++i)
    g.coverage.push_back(std::uint8_t(smoothed ? 40 + 17 * i : (i % 2 ? 255 : 0)));
  return g;
}

std::vector<std::uint8_t> fileOf(Smoothing smoothing, bool smoothed, std::uint32_t tag) {
  SidePatternBuild build(smoothing);
  EXPECT_TRUE(build.add(1, 'a', 8, glyph(coverageChannels(smoothing.model), smoothed)));
  return build.fileImage(tag);
}

// The engine's list holds the sets that belong to the database's build and show their kind of
// smoothing, in a fixed order; every other file beside the database is passed over with a reason.
TEST(SidePatternSets, TheListHoldsTheUsableSetsAndSaysWhyOthersAreNot) {
  const auto dir = std::filesystem::temp_directory_path() / "qlet_side_pattern_set_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string database = (dir / "q.Pat").string();
  constexpr std::uint32_t kTag = 0xC0FFEE;
  const Smoothing grey{}, rgbSlight{PixelModel::kSubpixelRgb, Hinting::kSlight},
      bgrFull{PixelModel::kSubpixelBgr, Hinting::kFull}, greyNone{PixelModel::kGreyscale, Hinting::kNone},
      rgbNone{PixelModel::kSubpixelRgb, Hinting::kNone};
  const auto write = [&](Smoothing named, const std::vector<std::uint8_t>& image) {
    ASSERT_TRUE(qlet::files::replaceFileContent(sidePatternPath(database, named), image));
  };
  write(rgbSlight, fileOf(rgbSlight, true, kTag));
  write(grey, fileOf(grey, true, kTag));
  write(bgrFull, fileOf(bgrFull, true, kTag ^ 1));     // another build's
  write(greyNone, fileOf(greyNone, false, kTag));      // bi-level: no smoothed face
  write(rgbNone, fileOf(grey, true, kTag));            // named for one smoothing, holding another
  std::map<std::string, std::string> unused;
  const auto sets = loadSidePatternSets(database, kTag, [&](const std::string& path, const std::string& why) {
    unused[std::filesystem::path(path).filename().string()] = why;
  });
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0]->smoothing(), grey);
  EXPECT_EQ(sets[1]->smoothing(), rgbSlight);
  EXPECT_EQ(sets[1]->glyphs().channels(), 3);
  EXPECT_EQ(unused.size(), 3u);
  EXPECT_NE(unused["q.Bgr-full"].find("another database build"), std::string::npos) << unused["q.Bgr-full"];
  EXPECT_NE(unused["q.Grey-none"].find("no face"), std::string::npos) << unused["q.Grey-none"];
  EXPECT_NE(unused["q.Rgb-none"].find("holds greyscale"), std::string::npos) << unused["q.Rgb-none"];
  std::filesystem::remove_all(dir);
}

}  // namespace
