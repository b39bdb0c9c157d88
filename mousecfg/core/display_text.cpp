/*
 * Turns the engine's counters into Russian text and typed seconds into a number. The distance,
 * duration and percentage formatters truncate, so a unit counts only once it is complete. Only
 * parseSeconds can report failure, as nullopt.
 */
#include "mousecfg/core/display_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tarn {

namespace {
// The arguments must match the format exactly, hence the ull and unsigned conversions in the
// callers. Text beyond 159 bytes would be cut.
template <typename... Args>
std::string printed(const char* format, Args... args) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}
using ull = unsigned long long;
}  // namespace

// Once a larger unit appears, the smaller ones follow even when zero: 37500 gives v = 250 * 4 =
// 1000, shown as 1 м, 0 см, 0 мм.
std::string formatDistance(std::uint64_t counter) {
  // counter × 4 / 150 without overflowing for large counters.
  std::uint64_t v = counter / 150 * 4 + counter % 150 * 4 / 150;
  ull km = v / 1000000, m = v / 1000 % 1000, cm = v / 10 % 100, mm = v % 10;
  if (km != 0) return printed("%llu км, %llu м, %llu см, %llu мм", km, m, cm, mm);
  if (m != 0) return printed("%llu м, %llu см, %llu мм", m, cm, mm);
  return printed("%llu см, %llu мм", cm, mm);
}

std::string formatDuration(std::uint64_t milliseconds) {
  ull s = milliseconds / 1000, minutes = s / 60, hours = minutes / 60, days = hours / 24;
  if (days != 0) return printed("%llu дней, %llu ч, %llu м, %llu с", days, hours % 24, minutes % 60, s % 60);
  if (hours == 0) return printed("%llu мин %llu сек", minutes % 60, s % 60);
  return printed("%llu час %llu мин %llu сек", hours, minutes % 60, s % 60);
}

std::string formatFoldUsefulness(std::uint64_t gain, std::uint64_t base) {
  if (base == 0) return "0 %";
  // Splitting off the whole part keeps the product small: 250 over 100 gives 2 and rest 50, so 200
  // + 50 = 250.
  std::uint64_t whole = gain / base, rest = gain % base;
  // rest × 100 / base, exact while rest × 100 fits in 64 bits.
  std::uint64_t part = rest <= UINT64_MAX / 100 ? rest * 100 / base
                                                : std::uint64_t((long double)rest * 100 / (long double)base);
  return printed("%llu %%", ull(whole * 100 + part));
}

std::string formatSeconds(double seconds) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
  // std::to_chars writes no terminator, so the end comes from result.ptr.
  return std::string(buffer, result.ptr);
}

std::optional<double> parseSeconds(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // std::from_chars rejects a leading plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::string normal(text);
  for (char& c : normal) {
    if (c == ',') c = '.';  // the Russian decimal comma
    // Keeps out "inf" and "nan", which std::from_chars would accept. A minus passes, so callers
    // can receive negative values.
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E')) return std::nullopt;
  }
  double value = 0;
  auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  // The end check rejects leftovers: "1.2.3" stops after 1.2.
  if (result.ec != std::errc() || result.ptr != normal.data() + normal.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string formatVersion(std::uint32_t mostSignificant, std::uint32_t leastSignificant) {
  return printed("Версия %u.%u.%u.%u RUS", unsigned(mostSignificant >> 16),
                 unsigned(mostSignificant & 0xFFFF), unsigned(leastSignificant >> 16),
                 unsigned(leastSignificant & 0xFFFF));
}

}  // namespace tarn
