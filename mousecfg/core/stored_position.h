#pragma once

// The window positions the program keeps in the registry ("CWndPos", "FWndPos") as
// decimal numbers separated by single blanks, the first being a format version.
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// "CWndPos": "0 left top". nullopt when malformed or of another version.
std::optional<Point> parseStatusPosition(std::string_view text);
std::string formatStatusPosition(Point position);

// "FWndPos": "2 left top hide key".
struct FinderOptions {
  std::optional<Point> position;  // none: the dialog keeps its place
  bool hideWhenFound = true;
  unsigned hotKey = 122;  // F11
  bool operator==(const FinderOptions&) const = default;
};
// Missing, malformed or another version: the defaults.
FinderOptions parseFinderOptions(std::string_view text);
std::string formatFinderOptions(Point position, bool hideWhenFound, unsigned hotKey);

// A stored corner beyond the screen's width or height moves to 0 on that axis.
Point clampToScreen(Point position, int screenWidth, int screenHeight);

}  // namespace tarn
