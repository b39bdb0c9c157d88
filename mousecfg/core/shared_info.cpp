#include "mousecfg/core/shared_info.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace tarn {

std::uint32_t SharedInfoView::u32(std::size_t offset) const {
  const unsigned char* p = base_ + offset;
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

void SharedInfoView::setU32(std::size_t offset, std::uint32_t value) {
  unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  // One copy, so that the engine never sees half a field on the platforms we build for.
  std::memcpy(base_ + offset, bytes, 4);
}

std::uint64_t SharedInfoView::u64(std::size_t offset) const {
  return std::uint64_t(u32(offset)) | std::uint64_t(u32(offset + 4)) << 32;
}

void SharedInfoView::setU64(std::size_t offset, std::uint64_t value) {
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  std::memcpy(base_ + offset, bytes, 8);
}

std::string SharedInfoView::replyText() const {
  const char* text = reinterpret_cast<const char*>(base_ + field::replyText);
  std::size_t length = 0;
  while (length < field::replyTextSize && text[length] != '\0') ++length;
  return std::string(text, length);
}

void SharedInfoView::setReplyText(std::string_view text) {
  std::size_t length = std::min(text.size(), field::replyTextSize - 1);
  std::memcpy(base_ + field::replyText, text.data(), length);
  base_[field::replyText + length] = 0;
}

void SharedInfoView::resetStatistics() {
  setU64(field::statTotalDistance, 0);
  setU64(field::statGlideDistance, 0);
  setU64(field::statFoldBase, 0);
  setU64(field::statFoldGain, 0);
  setU64(field::statTimeInUse, 0);
}

std::uint64_t parseUnsigned(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + std::uint64_t(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::numeric_limits<std::uint32_t>::max();
  }
  return value;
}

std::uint32_t encodeSpeed(std::uint64_t percent) {
  return kSpeedRange.clamp(percent) * 65536u / 100u;
}
// Decoding rounds to the nearest percentage: the encodings truncate, and a truncating
// decoding would show 7 % as 6 % after saving it.
std::uint32_t decodeSpeed(std::uint32_t field) {
  return kSpeedRange.clamp((std::uint64_t(field) * 100u + 32768u) / 65536u);
}
std::uint32_t encodeEdgeBrake(std::uint64_t percent) {
  return 6553600u / kEdgeBrakeRange.clamp(percent);
}
// The brake decodes truncating: 6553600 / field is the largest percentage that encodes to the
// field, so a shown value saved unchanged keeps its field. Rounding would move a shown 2851 %
// (field 2298, 2851.9 on decoding) to 2852 % at each save.
std::uint32_t decodeEdgeBrake(std::uint32_t field) {
  if (field == 0) return kEdgeBrakeRange.low;
  return kEdgeBrakeRange.clamp(6553600u / field);
}
std::uint32_t encodeBrowserSpeed(std::uint64_t percent) {
  return kBrowserSpeedRange.clamp(percent) * 1024u / 100u;
}
std::uint32_t decodeBrowserSpeed(std::uint32_t field) {
  return kBrowserSpeedRange.clamp((std::uint64_t(field) * 100u + 512u) / 1024u);
}

namespace {
// Seconds to whole milliseconds, truncating; negative pauses count as none. A pause shown as
// seconds is a decimal that a double holds a hair below its value (1.001 s is
// 1000.9999999999999 ms): the millionth of a millisecond added keeps it whole.
double millisecondsOf(double seconds) {
  double ms = std::trunc(seconds * 1000.0 + 1e-6);
  return ms < 0 ? 0 : ms;
}
}  // namespace

std::uint32_t foldDelayFromSeconds(double seconds) {
  double ms = millisecondsOf(seconds);
  if (ms == 0) return 0;
  if (ms < 250) return 250;
  if (ms > 10000) return 10000;
  return std::uint32_t(ms);
}

std::uint32_t restoreDelayFromSeconds(double seconds) {
  double ms = millisecondsOf(seconds);
  if (ms < 250) return 250;
  if (ms > 10000) return 10000;
  return std::uint32_t(ms);
}

double restoreDelaySeconds(std::uint32_t field) {
  std::uint32_t ms = field < 250 ? 250 : field > 10000 ? 10000 : field;
  return ms / 1000.0;
}

}  // namespace tarn
