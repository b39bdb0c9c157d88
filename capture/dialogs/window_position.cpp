/*
 * Packs a window rectangle into sixteen bytes for the settings store and unpacks it again. Reading
 * and writing build the same key from class name and title, so a read finds what was written.
 */
#include "capture/dialogs/window_position.h"

#include "capture/general/format.h"
#include "capture/general/settings.h"

namespace qlet::dialogs {
namespace {

constexpr std::size_t kRectBytes = 16;

// Shifting an unsigned copy fixes the byte order on any machine and keeps the sign: -10 becomes F6
// FF FF FF.
void put32(unsigned char* at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

std::int32_t get32(const unsigned char* at) {
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = bits << 8 | at[i];
  return static_cast<std::int32_t>(bits);
}

}  // namespace

std::string WindowPositionKey(std::string_view className, std::string_view title) {
  // The '?' mode needs a default: an empty one, which is never 16 bytes.
  return Format("?Window Position|%s %s|", className, title);
}

std::optional<StoredRect> ReadWindowPosition(std::string_view className, std::string_view title) {
  unsigned char bytes[kRectBytes] = {};
  if (!ReadBytes(WindowPositionKey(className, title), bytes, kRectBytes)) return std::nullopt;
  const StoredRect rect{get32(bytes), get32(bytes + 4), get32(bytes + 8), get32(bytes + 12)};
  // The write stores a rectangle unchecked, so an empty or inverted one is turned down here, with
  // the same answer as a missing key.
  if (!rect.usable()) return std::nullopt;
  return rect;
}

void WriteWindowPosition(std::string_view className, std::string_view title, const StoredRect& rect) {
  unsigned char bytes[kRectBytes];
  put32(bytes, rect.left);
  put32(bytes + 4, rect.top);
  put32(bytes + 8, rect.right);
  put32(bytes + 12, rect.bottom);
  WriteBytes(WindowPositionKey(className, title), bytes, kRectBytes);
}

}  // namespace qlet::dialogs
