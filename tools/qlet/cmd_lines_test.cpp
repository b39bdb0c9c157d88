// qlet lines, run as the command line runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/patterns/bitmap.h"
#include "tools/qlet/commands.h"

namespace {

int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return runLines(CommandArgs(argv.data(), argv.size()));
}

void fill(QBitmap& bitmap, int x0, int y0, int x1, int y1, std::uint32_t colour) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) bitmap.setColour(x, y, colour);
}

TEST(QletLines, PrintsTheLinesOfAPicture) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qlet_lines_test";
  std::filesystem::create_directories(dir);
  const std::string image = (dir / "text.bmp").string();
  QBitmap bitmap;
  bitmap.create(3, 120, 50);
  bitmap.clear(0xFF);
  fill(bitmap, 10, 10, 12, 20, 0x000000);
  fill(bitmap, 14, 12, 17, 20, 0x000000);
  fill(bitmap, 30, 12, 33, 20, 0x0000C0);
  fill(bitmap, 10, 26, 12, 34, 0x000000);
  // A dashed rule: each 30-pixel dash is coded as one length and one step code per column, a
  // stretch of bytes with period 2 that marks the line as a pattern rather than text.
  for (int x = 10; x + 30 <= 110; x += 33) fill(bitmap, x, 42, x + 30, 43, 0x000000);
  bitmap.saveBmp(image);

  testing::internal::CaptureStdout();
  const int status = run({image});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out,
            "Summary: 4 boxes, 4 lines\n"
            "0 passed: Box 3 { 0/0-119/50 }, Line at 20, Arline Arle at 10/10-17/20, Color 000000\n"
            "1 passed: Box 3 { 0/0-119/50 }, Line at 20, Arline Arle at 30/12-33/20, Color 0000C0\n"
            "2 passed: Box 3 { 0/0-119/50 }, Line at 34, Arline Arle at 10/26-12/34, Color 000000\n"
            "3 skipped: Box 3 { 0/0-119/50 }, Line at 43, Arline Arle at 10/42-106/43, Color 000000\n");

  EXPECT_EQ(run({}), 2);
  EXPECT_EQ(run({image, "--bogus"}), 2);
  EXPECT_EQ(run({(dir / "missing.bmp").string()}), 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
