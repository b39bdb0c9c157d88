#pragma once

// The greyscale pattern file: beside the pattern database, under the same name with its own
// extension, the smoothed coverage of every glyph that the build rendered, for reading
// antialiased text. The pattern database file stays exactly as it is. The greyscale file
// is tied to the database by a tag of the font table it was built with: a file whose tag
// differs belongs to another build and is not used.
//
//   header (64 bytes): magic (28 bytes with a zero), version, font-table tag, coverage levels, glyph
//                      count, bucket bits, offsets of the bucket index, the glyph records
//                      and the coverage bytes, the file's length, zeros
//   bucket index: 2^bits + 1 record numbers; the records of bucket b (the key's top bits)
//                 are first[b] .. first[b + 1]
//   glyph records (18 bytes each) in key order: key, font, character, size, left, top,
//                 width, height, advance, text height (the cell's), offset of the coverage
//   coverage bytes, width × height per glyph, row by row
//
// A glyph's key is arleCrc over its width, its height and its coverage column by column, so
// a look-up is one probe into the bucket index and a short scan. All integers little-endian.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "capture/patterns/font_system.h"

class QFontTable;

inline constexpr char kGreyPatternExtension[] = ".Grey";
inline constexpr std::uint32_t kGreyPatternVersion = 2;
inline constexpr std::size_t kGreyHeadSize = 64;

// One glyph of the file: which character of which font at which size (as in the pattern
// units of the database), its box relative to the character cell, and its coverage.
struct GreyGlyph {
  std::uint16_t font = 0;
  std::uint8_t character = 0;
  std::uint8_t size = 0;  // QSize
  std::int8_t left = 0;
  std::int8_t top = 0;
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  std::uint8_t advance = 0;
  std::uint8_t textHeight = 0;  // height of the character cell
  std::span<const std::uint8_t> coverage;  // width × height, row by row
};

// The key of a coverage box (row by row in `coverage`).
std::uint32_t greyKey(int width, int height, std::span<const std::uint8_t> coverage);

// The tag that ties a greyscale file to the database built with the same font table.
std::uint32_t fontTableTag(const QFontTable& fonts);

// The greyscale file of a pattern database path: its extension replaced (or added).
std::string greyPatternPath(const std::string& databasePath);

// Collects glyphs during a build and writes the file in one step.
class GreyPatternBuild {
 public:
  explicit GreyPatternBuild(int levels) : levels_(levels) {}

  // Adds a drawn glyph; glyphs without coverage, or too big for the record, are left out
  // (they cannot be told on a screen anyway). Returns whether it was added.
  bool add(std::uint16_t font, std::uint8_t character, std::uint8_t size, const CoverageGlyph& glyph,
           int textHeight = 0);
  std::size_t count() const { return records_.size(); }

  // The whole file. Writing it (through a replacing file) is the caller's.
  std::vector<std::uint8_t> fileImage(std::uint32_t tag) const;

 private:
  struct Record {
    std::uint32_t key;
    GreyGlyph glyph;
    std::size_t coverageAt;
  };
  int levels_;
  std::vector<Record> records_;
  std::vector<std::uint8_t> coverage_;
};

// A loaded greyscale file. Loading never raises: a missing, stale or damaged file leaves
// the patterns empty and says why.
class GreyPatterns {
 public:
  enum class Status { kEmpty, kLoaded, kMissing, kStale, kDamaged };

  // Loads `path`, which must carry `tag`; `why` (when given) receives a reason when the
  // file cannot be used.
  Status load(const std::string& path, std::uint32_t tag, std::string* why = nullptr);
  // Checks and takes a whole file image.
  Status loadImage(std::vector<std::uint8_t> image, std::uint32_t tag, std::string* why = nullptr);

  bool isLoaded() const { return status_ == Status::kLoaded; }
  Status status() const { return status_; }
  int levels() const { return levels_; }
  std::size_t count() const { return count_; }

  // Every glyph with this key (usually none or one).
  std::vector<GreyGlyph> lookup(std::uint32_t key) const;
  // Glyph `i` in key order (tests and reports).
  GreyGlyph glyph(std::size_t i) const;

 private:
  Status fail(Status status, std::string* why, const std::string& reason);

  Status status_ = Status::kEmpty;
  std::vector<std::uint8_t> image_;
  int levels_ = 0;
  std::size_t count_ = 0;
  int bucketBits_ = 0;
  std::size_t bucketsAt_ = 0, recordsAt_ = 0, coverageAt_ = 0;
};
