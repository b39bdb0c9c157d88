/*
 * Converts a window position and the finder options to and from lines of blank-separated whole
 * numbers. Both parsers split the text with numbers(), then check the leading number (0 for a
 * position, 2 for finder options), the count and the ranges before narrowing to int. Bad text
 * gives no position, or default options, never a partly filled result. The formatters write the
 * same field order that the parsers read.
 */
#include "mousecfg/core/stored_position.h"

#include <charconv>
#include <vector>

namespace tarn {

namespace {
// Whole numbers separated by blanks; nullopt if anything else is in the text.
std::optional<std::vector<long>> numbers(std::string_view text) {
  // A terminating zero stored with the text, and whatever follows it, would otherwise make the
  // parse fail.
  if (auto zero = text.find('\0'); zero != std::string_view::npos) text = text.substr(0, zero);
  std::vector<long> out;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    long value = 0;
    auto result = std::from_chars(p, end, value);
    if (result.ec != std::errc()) return std::nullopt;
    // A number must end at a blank or at the end of the text: "12x" is refused as a whole, not
    // read as 12.
    if (result.ptr < end && *result.ptr != ' ') return std::nullopt;
    out.push_back(value);
    p = result.ptr;
  }
  return out;
}

bool fitsInt(long v) {
  return v >= -1000000 && v <= 1000000;
}
}  // namespace

std::optional<Point> parseStatusPosition(std::string_view text) {
  // Numbers after the third are ignored; empty text gives an empty list and fails the count.
  auto values = numbers(text);
  if (!values || values->size() < 3 || (*values)[0] != 0) return std::nullopt;
  if (!fitsInt((*values)[1]) || !fitsInt((*values)[2])) return std::nullopt;
  return Point{int((*values)[1]), int((*values)[2])};
}

std::string formatStatusPosition(Point position) {
  return "0 " + std::to_string(position.x) + " " + std::to_string(position.y);
}

FinderOptions parseFinderOptions(std::string_view text) {
  auto values = numbers(text);
  if (!values || values->size() < 5 || (*values)[0] != 2) return {};
  const auto& v = *values;
  if (!fitsInt(v[1]) || !fitsInt(v[2]) || v[4] < 0 || v[4] > 255) return {};
  return FinderOptions{Point{int(v[1]), int(v[2])}, v[3] != 0, unsigned(v[4])};
}

std::string formatFinderOptions(Point position, bool hideWhenFound, unsigned hotKey) {
  return "2 " + std::to_string(position.x) + " " + std::to_string(position.y) + " " +
         (hideWhenFound ? "1" : "0") + " " + std::to_string(hotKey);
}

Point clampToScreen(Point position, int screenWidth, int screenHeight) {
  // A coordinate past the screen goes to 0, not to the edge, each axis by itself: (2000, 500) on
  // 1920 by 1080 becomes (0, 500).
  if (position.x > screenWidth) position.x = 0;
  if (position.y > screenHeight) position.y = 0;
  return position;
}

}  // namespace tarn
