#pragma once

// The --dpi option of the commands that draw text (build, render): the vertical DPI the font
// system draws for instead of the display's, as a monitor at another scale shows text.
#include <cstdlib>

// 48 (50 %) to 960 (1000 %): the scales a display offers, with room on both sides.
inline constexpr int kMinDpiOption = 48;
inline constexpr int kMaxDpiOption = 960;
inline constexpr char kDpiOptionRange[] = "the DPI is a whole number from 48 to 960 (96 = 100 %)";

// The DPI of `text`, or 0 when it is no whole number in range.
inline int dpiFromText(const char* text) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  return end != text && *end == 0 && v >= kMinDpiOption && v <= kMaxDpiOption ? int(v) : 0;
}
