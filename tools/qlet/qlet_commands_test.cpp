// The convert and zones commands, run as the command line runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/patterns/arle_crc.h"
#include "capture/patterns/bitmap.h"
#include "capture/patterns/file_io.h"
#include "capture/patterns/gif.h"
#include "tools/qlet/commands.h"
#include "tools/qlet/image_file.h"

#ifdef QLET_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

const std::string kTestdata = QLET_QLET_TESTDATA;

// Takes the strings by value: the char pointers handed to the command point into this copy, which
// lives until the command returns. The command's own name is not among them.
int run(int (*command)(CommandArgs), std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return command(CommandArgs(argv.data(), argv.size()));
}

// Gives each test a scratch directory named after it, so tests of this fixture do not meet each
// other's output files.
class QletCommands : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("qlet_commands_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
  }
  // Runs after a failed assertion in the test body too, so the directory does not stay behind.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(QletCommands, ConvertsPngToBmpAndBack) {
  // The PNG holds the same pixels as the BMP another encoder wrote of the same picture.
  QBitmap reference;
  reference.loadBmpFile(kTestdata + "/../../../capture/patterns/testdata/rgb24.bmp");
  ASSERT_EQ(run(runConvert, {kTestdata + "/src.png", path("out.bmp")}), 0);
  QBitmap converted;
  converted.loadBmpFile(path("out.bmp"));
  EXPECT_TRUE(converted.equals(reference));
  // The second pass goes from BMP to BMP and must reproduce the file byte for byte; the capital
  // extension must be accepted as well.
  ASSERT_EQ(run(runConvert, {path("out.bmp"), path("again.BMP")}), 0);
  EXPECT_EQ(patterns::readWholeFile(path("again.BMP")), patterns::readWholeFile(path("out.bmp")));
}

TEST_F(QletCommands, TransparentPngGoesOverWhite) {
  ASSERT_EQ(run(runConvert, {kTestdata + "/halfred.png", path("out.bmp")}), 0);
  QBitmap bitmap;
  bitmap.loadBmpFile(path("out.bmp"));
  // The colour holds red in the top byte of 24 bits, then green, then blue. Half-transparent red
  // over white keeps red at 255 and brings the others to about 128; the tolerance of 2 allows for
  // rounding, as alpha 128 gives 127.
  const std::uint32_t c = bitmap.colour(4, 2);
  EXPECT_EQ(c >> 16, 0xFFu);
  EXPECT_NEAR(int(c >> 8 & 255), 128, 2);
  EXPECT_NEAR(int(c & 255), 128, 2);
}

// Each junk file fails at a different step: the BMP and the PNG have a valid signature and fail in
// their decoders, the text file matches no signature, and the last one does not exist. All of
// these give 1, while an unsupported output extension or a missing argument gives 2.
TEST_F(QletCommands, ConvertRefusesBadInput) {
  patterns::writeWholeFile(path("junk.bmp"), std::vector<std::uint8_t>{'B', 'M', 1, 2, 3});
  patterns::writeWholeFile(path("junk.png"),
                           std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0});
  patterns::writeWholeFile(path("junk.txt"), std::vector<std::uint8_t>{'h', 'i'});
  EXPECT_EQ(run(runConvert, {path("junk.bmp"), path("out.gif")}), 1);
  EXPECT_EQ(run(runConvert, {path("junk.png"), path("out.gif")}), 1);
  EXPECT_EQ(run(runConvert, {path("junk.txt"), path("out.gif")}), 1);
  EXPECT_EQ(run(runConvert, {path("missing.bmp"), path("out.gif")}), 1);
  // A failed conversion must not leave an output file.
  EXPECT_FALSE(std::filesystem::exists(path("out.gif")));
  EXPECT_EQ(run(runConvert, {kTestdata + "/src.png", path("out.jpg")}), 2);
  EXPECT_EQ(run(runConvert, {kTestdata + "/src.png"}), 2);
}

#ifdef QLET_HAVE_GIFLIB
TEST_F(QletCommands, GifDecodesToThePaletteIndexes) {
  ASSERT_EQ(run(runConvert, {kTestdata + "/src.png", path("out.gif")}), 0);
  QBitmap bitmap;
  loadImageFile(kTestdata + "/src.png", bitmap);
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path("out.gif").c_str(), &error);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  ASSERT_EQ(gif->SWidth, bitmap.width());
  ASSERT_EQ(gif->SHeight, bitmap.height());
  // Raster bytes run row by row without padding: in a picture 10 wide, pixel (3, 2) is byte 2 * 10
  // + 3 = 23.
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x)
      EXPECT_EQ(gif->SavedImages[0].RasterBits[y * bitmap.width() + x], gifPaletteIndex(bitmap.colour(x, y)));
  DGifCloseFile(gif, &error);
}
#endif

// A 2 by 2 checkerboard shows that pixels touching only at a corner form one zone: each colour has
// two pixels, yet gives one line with 2 cuts. The white line is expected first, so the order is
// tested too.
TEST_F(QletCommands, ZonesPrintsOneLinePerZoneInCompletionOrder) {
  QBitmap bitmap;
  bitmap.create(3, 2, 2);
  bitmap.setColour(0, 0, 0x000000);
  bitmap.setColour(1, 0, 0xFFFFFF);
  bitmap.setColour(0, 1, 0xFFFFFF);
  bitmap.setColour(1, 1, 0x000000);
  bitmap.saveBmp(path("diagonal.bmp"));
  const std::uint8_t white[] = {0x01, 0xA2, 0x01}, black[] = {0x01, 0xC0, 0x01};
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "Arle Color FFFFFF, Offset 0/1, 2 cuts, Crc %08X\n"
                "Arle Color 000000, Offset 0/0, 2 cuts, Crc %08X\n",
                arleCrc(white), arleCrc(black));
  testing::internal::CaptureStdout();
  const int status = run(runZones, {path("diagonal.bmp")});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
  EXPECT_EQ(status, 0);

  // With --black the white zone disappears, and --picture puts the zone's drawing right after its
  // line.
  testing::internal::CaptureStdout();
  run(runZones, {path("diagonal.bmp"), "--picture", "--black"});
  char black_only[128];
  std::snprintf(black_only, sizeof black_only, "Arle Color 000000, Offset 0/0, 2 cuts, Crc %08X\n!.\n 1\n",
                arleCrc(black));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), black_only);
  EXPECT_EQ(run(runZones, {}), 2);
  // An unknown switch is bad usage even after a valid path.
  EXPECT_EQ(run(runZones, {path("diagonal.bmp"), "--bogus"}), 2);
}

}  // namespace
