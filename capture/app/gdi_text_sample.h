#pragma once

// What the programs that draw text with GDI in a window and read it back share (the selection
// bench, the long-line test): a pattern database of one face at one size in a temporary file,
// and lines of words and figures filled to a width as GDI measures them.
#include <windows.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "capture/patterns/db_build.h"
#include "capture/patterns/font_system.h"
#include "capture/patterns/pat_file.h"
#include "capture/patterns/qfilter.h"
#include "capture/patterns/qsize.h"

namespace qlet::app {

// A pattern database of one face at one size, built through the platform's font system into a
// temporary file (`fileName` in the temporary folder) that goes with it.
class FaceDatabase {
 public:
  FaceDatabase(const std::string& face, QSize size, const std::string& fileName) : fonts_(openFontSystem()) {
    path_ = (std::filesystem::temp_directory_path() / fileName).string();
    QFilter filter = QFilter::defaults();
    filter.include[0] = parseFaceList(face);
    filter.sizes = parseSizeSet(std::to_string(size));
    buildDatabase(*fonts_, path_, filter, {}, {}, [this] {
      database_.load(path_, true);
      return true;
    });
  }
  ~FaceDatabase() {
    database_.close();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  FaceDatabase(const FaceDatabase&) = delete;
  FaceDatabase& operator=(const FaceDatabase&) = delete;

  FontSystem& fonts() { return *fonts_; }
  const QPatBase& database() const { return database_; }

 private:
  std::unique_ptr<FontSystem> fonts_;
  std::string path_;
  QPatBase database_;
};

// `count` lines of words from `words`, whole numbers and decimal figures in an order the seed
// decides, each as long as fits `width` pixels in the DC's font and at most `maxChars` long.
inline std::vector<std::string> fillLines(HDC dc, std::span<const char* const> words, unsigned seed,
                                          int count, int width, std::size_t maxChars) {
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return int(random() % unsigned(n)); };
  std::vector<std::string> lines;
  for (int n = 0; n < count; ++n) {
    std::string line;
    for (;;) {
      std::string word;
      switch (pick(6)) {
        case 0:
          word = std::to_string(pick(100000));
          break;
        case 1:
          word = std::to_string(pick(100)) + "." + std::to_string(10 + pick(90));
          break;
        default:
          word = words[std::size_t(pick(int(words.size())))];
      }
      const std::string longer = line.empty() ? word : line + " " + word;
      SIZE extent{};
      GetTextExtentPoint32A(dc, longer.c_str(), int(longer.size()), &extent);
      if (extent.cx > width || longer.size() > maxChars) break;
      line = longer;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace qlet::app
