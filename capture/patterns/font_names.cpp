/*
 * Picks one family name out of a raw 'name' table. sfntFamilyName walks the 12-byte records with
 * recordAt, ranks them by preference, and has textOf decode a record's text only if it would beat
 * the best found so far. Text that cannot be used leaves that best unchanged, so a lower-ranked
 * record can still supply the name.
 */
#include "capture/patterns/font_names.h"

#include <array>
#include <optional>

#include "capture/patterns/sfnt_bytes.h"

namespace {

using sfnt::read16;

constexpr std::uint32_t kWindowsPlatform = 3;
constexpr std::uint32_t kUnicodePlatform = 0;
constexpr std::uint32_t kMacintoshPlatform = 1;
constexpr std::uint32_t kUsEnglish = 0x409;

// Fields stand in the order the table stores them, since recordAt fills them by position; offset
// counts from the string storage, not from the table's start.
struct NameRecord {
  std::uint32_t platform = 0;
  std::uint32_t encoding = 0;
  std::uint32_t language = 0;
  std::uint32_t id = 0;
  std::uint32_t length = 0;
  std::uint32_t offset = 0;
};

std::optional<NameRecord> recordAt(std::span<const std::uint8_t> table, std::uint64_t at) {
  std::array<std::uint32_t, 6> fields{};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto value = read16(table, at + 2 * i);
    if (!value) return std::nullopt;
    fields[i] = *value;
  }
  return NameRecord{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
}

// Lower is better; 0 never matches.
int preference(const NameRecord& record) {
  if (record.platform == kWindowsPlatform) return record.language == kUsEnglish ? 1 : 2;
  if (record.platform == kUnicodePlatform) return 3;
  if (record.platform == kMacintoshPlatform && record.encoding == 0 && record.language == 0) return 4;
  return 0;
}

// The record's text in single bytes, or nothing when it lies outside the table or holds a
// character a LOGFONT cannot.
std::optional<std::string> textOf(std::span<const std::uint8_t> table, std::uint64_t strings, const NameRecord& record) {
  // The sum is 64-bit and begin is tested first, so neither it nor the subtraction below can wrap.
  const std::uint64_t begin = strings + record.offset;
  if (begin > table.size() || table.size() - begin < record.length) return std::nullopt;
  const std::span<const std::uint8_t> bytes = table.subspan(begin, record.length);
  std::string text;
  if (record.platform == kMacintoshPlatform) {
    for (std::uint8_t c : bytes) {
      if (c >= 0x80) return std::nullopt;  // Mac Roman agrees with ASCII only
      text += char(c);
    }
  } else {
    // Two bytes a character, high byte first; an odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const unsigned unit = unsigned(bytes[i]) << 8 | bytes[i + 1];
      if (unit > 0xFF) return std::nullopt;
      text += char(unit);
    }
  }
  if (text.empty() || text.find('\0') != std::string::npos) return std::nullopt;
  return text;
}

}  // namespace

std::string sfntFamilyName(std::span<const std::uint8_t> nameTable) {
  const auto count = read16(nameTable, 2);
  const auto strings = read16(nameTable, 4);
  if (!count || !strings) return {};
  // ID 16 gets its turn whenever no ID 1 record gave usable text, even if such records exist.
  for (std::uint32_t wantedId : {1u, 16u}) {
    std::optional<std::string> best;
    int bestPreference = 0;
    for (std::uint32_t i = 0; i < *count; ++i) {
      const auto record = recordAt(nameTable, 6 + 12 * std::uint64_t(i));
      // Later records lie further on, so they could not be read either.
      if (!record) break;
      const int rank = preference(*record);
      // Among records of equal rank the first with usable text stays.
      if (record->id != wantedId || rank == 0 || (best && rank >= bestPreference)) continue;
      if (auto text = textOf(nameTable, *strings, *record)) {
        best = std::move(text);
        bestPreference = rank;
      }
    }
    if (best) return *best;
  }
  return {};
}
