#pragma once

// Window-position memory: where the user last left a window, kept in the settings file.
//
// The key "?Window Position|<class name> <title>" holds the window rectangle (left, top,
// right, bottom, screen coordinates) as 16 bytes, four little-endian 32-bit values, in the
// byte-array form of the settings store. A rectangle whose width or height is not
// positive is no position: the window is placed by its default instead (and the result
// stored over it).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qlet::dialogs {

struct StoredRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;

  bool usable() const { return right > left && bottom > top; }
  bool operator==(const StoredRect&) const = default;
};

// The settings path of a window's position; the path reads nothing and writes nothing
// when the key is missing.
std::string WindowPositionKey(std::string_view className, std::string_view title);

// The stored rectangle, when there is one that a window can take.
std::optional<StoredRect> ReadWindowPosition(std::string_view className, std::string_view title);
void WriteWindowPosition(std::string_view className, std::string_view title, const StoredRect& rect);

}  // namespace qlet::dialogs
