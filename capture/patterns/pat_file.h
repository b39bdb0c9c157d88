#pragma once

// The pattern database file: the font table and, for every distinct arle of a build, the
// pattern units that produced it, found by the arle's CRC. The arle bytes are not stored.
//
//   header (160 bytes: magic, creation date, the DPI the patterns were drawn at, offsets of
//           sections 0..6 and the file end)
//   1 font table index   2 font table data   3 pages of the buckets with keys
//   4 page offsets (n + 1)   5 index offsets (n)   6 index parts of all buckets
//
// A CRC falls into bucket (CRC / divisor) >> 12 with the 12-bit key (CRC / divisor) & 0xFFF,
// where n = distinct arles / 16 (at least 3) and divisor = 0xFFFFF / n + 1.
// All integers are little-endian.
#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "capture/patterns/font_table.h"
#include "capture/patterns/qunit.h"
#include "common/files/replace_file.h"

namespace patterns {
// Raised (as a file error naming the file) for every damaged database file.
inline constexpr char kBadFontDatabase[] = "Bad font database file format";
// Raised by a build whose arles cannot be spread over buckets of at most 256 keys.
inline constexpr char kFontDatabaseTooLarge[] = "Font database is too large";
}  // namespace patterns

inline constexpr std::size_t kPatHeadSize = 160;
inline constexpr char kPatMagic[] = "Direct Quilling 2006/05/09 Win32 Pattern Data Base\r\nCreated ";
static_assert(sizeof kPatMagic - 1 == 60);
inline constexpr std::size_t kMaxKeysPerBucket = 256;
inline constexpr std::size_t kMaxUnitsPerKey = 65535;
inline constexpr std::uint32_t kMaxBuckets = 0x100000;  // keeps the divisor at 1 or more

struct QBucketing {
  std::uint32_t n = 3;
  std::uint32_t divisor = 0xFFFFF / 3 + 1;

  static QBucketing forBuckets(std::uint32_t buckets);
  // n = arles / 16, at least 3.
  static QBucketing forArles(std::size_t distinctArles);
  std::uint32_t quotient(std::uint32_t crc) const { return crc / divisor; }
  std::uint32_t bucket(std::uint32_t crc) const { return quotient(crc) >> 12; }
  std::uint32_t key(std::uint32_t crc) const { return quotient(crc) & 0xFFF; }
};

// Where the header keeps the vertical DPI of the build (16 bits): inside the zeros that files of
// earlier builds have after the date, so their 0 reads as "unknown" and readers that check only
// the magic and the offsets read both kinds of file.
inline constexpr std::size_t kPatLogPixelsOffset = 88;

// The 160-byte header: magic, "Sat May 05 14:05:12 2007" from `created`, CR LF 0x1A, zeros
// with `logPixels` at kPatLogPixelsOffset, and the offset table.
std::array<std::uint8_t, kPatHeadSize> makePatHeader(const std::tm& created,
                                                     const std::array<std::uint32_t, 8>& table,
                                                     std::uint16_t logPixels = 0);
// Whether the magic is right and no offset is smaller than the one before it.
bool isValidPatHeader(std::span<const std::uint8_t> header);

// The writer. The file is made under a temporary name beside the target and takes its place
// when finish() has succeeded (qlet::files::ReplacingFile); a writer destroyed before that
// removes it, so a failed or cancelled build never leaves a half-written database (nor
// touches the old one).
class QPatBuild {
 public:
  QPatBuild() = default;
  ~QPatBuild();
  QPatBuild(const QPatBuild&) = delete;
  QPatBuild& operator=(const QPatBuild&) = delete;

  // `buckets` 0 takes n from the arle count. Raises kCantCreateFile.
  void open(const std::string& path, std::size_t distinctArles, const QFontTable& fonts,
            std::uint32_t buckets = 0);
  // Keys come in non-decreasing CRC order. An arle with more than 65535 units is written
  // as several keys of the same value (a look-up returns all their ranges).
  void addKey(std::span<const QUnit> units, std::uint32_t crc);
  // Writes the last buckets, the offset sections and the header, then puts the new file in the
  // target's place in one step: the only point where the old database is replaced. Until that
  // step succeeds the old file is untouched, whatever is raised (kDiskFull while writing,
  // kCantCreateFile when the new file cannot take the old one's place); after it, whoever loads
  // the path reads the new database. Close every QPatBase that has the old file open first:
  // Windows does not replace a file that is open without delete sharing (fopen's way), so
  // finish() raises, and elsewhere the open reader would go on reading the old file. Called once,
  // after the last addKey; the writer is spent afterwards, whether it succeeded or raised.
  void finish();
  const QBucketing& bucketing() const { return bucketing_; }

  // How many keys an arle with `units` units takes.
  static std::size_t keysFor(std::size_t units) {
    return units == 0 ? 1 : (units + kMaxUnitsPerKey - 1) / kMaxUnitsPerKey;
  }

  // The creation time written into the header (tests fix it; default: now, local time).
  void setCreationTime(const std::tm& created) {
    created_ = created;
    createdSet_ = true;
  }
  // The vertical DPI the patterns were drawn at (the font system's logPixelsY), written into
  // the header; 0 (the default) records it as unknown.
  void setLogPixels(std::uint16_t logPixels) { logPixels_ = logPixels; }

 private:
  void addOneKey(std::span<const QUnit> units, std::uint32_t crc);
  void writeSection(int section, std::span<const std::uint8_t> bytes);
  void write(std::span<const std::uint8_t> bytes);
  void emitBucket();
  void emitBucketsBelow(std::uint32_t bucket);

  void seek(std::uint32_t offset);

  std::unique_ptr<qlet::files::ReplacingFile> file_;
  std::string path_;
  const QFontTable* fonts_ = nullptr;
  std::array<std::uint32_t, 8> table_{};
  QBucketing bucketing_;
  std::uint32_t emitted_ = 0;
  std::uint32_t lastCrc_ = 0;
  std::vector<std::uint8_t> pageOffsets_, indexOffsets_, index_;
  std::uint32_t section3Length_ = 0;
  std::tm created_{};
  bool createdSet_ = false;
  std::uint16_t logPixels_ = 0;
  // The bucket being collected.
  std::array<std::uint16_t, 16> highCounts_{};
  std::vector<std::uint8_t> keyBytes_;
  std::vector<std::uint16_t> unitCounts_;
  std::vector<std::uint8_t> units_;
  int lastKey_ = -1;
};

// The units of one look-up: one range per stored key equal to the CRC's key.
struct QPatLookup {
  std::vector<QUnit> units;
  std::vector<std::size_t> rangeEnds;  // range i is units[rangeEnds[i-1] .. rangeEnds[i])
  bool empty() const { return rangeEnds.empty(); }
};

// The reader. Every inconsistency of the file (magic, offsets, lengths, counts, a page or
// index outside its section, a font-table entry outside the data) raises kBadFontDatabase
// as a file error, at load or at the look-up that meets it; nothing is read outside a buffer.
class QPatBase {
 public:
  QPatBase() = default;
  QPatBase(const QPatBase&) = delete;
  QPatBase& operator=(const QPatBase&) = delete;

  // Raises kFileNotFound for a missing file.
  void load(const std::string& path, bool preload);
  QPatLookup lookup(std::uint32_t crc) const;
  void close();

  bool isLoaded() const { return loaded_; }
  const QFontTable& fontTable() const { return fonts_; }
  std::uint32_t sectionLength(int section) const {
    return table_[std::size_t(section) + 1] - table_[std::size_t(section)];
  }
  std::uint64_t fileLength() const { return fileLength_; }
  const QBucketing& bucketing() const { return bucketing_; }
  // The vertical DPI the patterns were drawn at: text drawn at another DPI has other pixel
  // heights for the same point sizes and reads badly or as other sizes. 0 when unknown (a file
  // of an earlier build, which did not record it) or when nothing is loaded.
  int logPixels() const { return logPixels_; }

 private:
  [[noreturn]] void bad() const;
  std::uint32_t pageOffset(std::uint32_t bucket) const;

  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::string path_;
  std::array<std::uint32_t, 8> table_{};
  std::uint64_t fileLength_ = 0;
  QFontTable fonts_;
  std::vector<std::uint32_t> pageOffsets_;
  std::vector<std::uint32_t> indexOffsets_;
  std::vector<std::uint8_t> index_;
  std::vector<std::uint8_t> pages_;  // section 3 when preloaded
  bool preloaded_ = false;
  bool loaded_ = false;
  QBucketing bucketing_;
  int logPixels_ = 0;
};
