#pragma once

// What the programs that draw text with GDI in a window and read it back share (the selection
// bench, the long-line test): a pattern database of one face at one size (FaceDatabase), and
// lines of words and figures filled to a width as GDI measures them.
#include <windows.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "capture/patterns/face_database_test_util.h"
#include "capture/patterns/qsize.h"

namespace qlet::app {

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
