#pragma once

// Side pattern files: beside the pattern database, under the same name with an extension of
// their own, the smoothed coverage of every glyph that the build drew in one kind of smoothing
// (a pixel model and a hinting, see pixel_model.h), for reading smoothed text. The pattern
// database file stays exactly as it is. A side file is tied to the database by a tag of the
// font table it was built with: a file whose tag differs belongs to another build and is not
// used.
//
//   header (72 bytes): magic (28 bytes with a zero), version, font-table tag, coverage levels,
//                      glyph count, bucket bits, offsets of the bucket index, the glyph records
//                      and the coverage bytes, the file's length, pixel model, hinting,
//                      coverage channels, zeros
//   bucket index: 2^bits + 1 record numbers; the records of bucket b (the key's top bits)
//                 are first[b] .. first[b + 1]
//   glyph records (22 bytes each) in key order: key, font, character, size, left, top,
//                 width, height, advance, text height (the cell's), the characters that follow
//                 the first in a ligature (three, zero-padded), phase, offset of the coverage
//   coverage bytes, width × height × channels per glyph, row by row
//
// A glyph's key is arleCrc over its width, its height and its coverage column by column, so
// a look-up is one probe into the bucket index and a short scan. All integers little-endian.
// The greyscale file of earlier builds (".Grey", version 2: 64-byte header, 18-byte records
// without ligature characters and phase) is read as the desktop's greyscale set.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "capture/patterns/font_system.h"
#include "capture/patterns/pixel_model.h"

class QFontTable;

inline constexpr std::uint32_t kSidePatternVersion = 3;
inline constexpr std::size_t kSideHeadSize = 72;
// A ligature glyph stands for at most this many characters.
inline constexpr std::size_t kMaxLigatureLength = 4;

// One glyph of a side file: which character (or, for a ligature glyph, which characters) of
// which font at which size (as in the pattern units of the database), its box relative to the
// character cell, and its coverage.
struct SmoothGlyph {
  std::uint16_t font = 0;
  std::uint8_t character = 0;  // the first character a ligature stands for
  std::uint8_t size = 0;       // QSize
  std::int8_t left = 0;
  std::int8_t top = 0;
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  std::uint8_t advance = 0;
  std::uint8_t textHeight = 0;                // height of the character cell
  std::array<std::uint8_t, 3> following{};    // the characters after the first, zero-padded
  std::uint8_t phase = 0;                     // horizontal phase in quarter pixels; 0: whole pixels
  std::uint8_t channels = 1;                  // coverage bytes a pixel (the set's)
  std::span<const std::uint8_t> coverage;     // width × height × channels, row by row

  // The characters the glyph stands for: one, or two to four for a ligature.
  std::size_t length() const;
  std::uint8_t characterAt(std::size_t i) const { return i == 0 ? character : following[i - 1]; }
  std::uint8_t coverageAt(std::size_t pixel, int channel) const {
    return channelCoverage(coverage, channels, pixel, channel);
  }
  // The highest coverage of a pixel over its channels.
  std::uint8_t peakAt(std::size_t pixel) const { return pixelCoverage(coverage, channels, pixel); }
};

// The key of a coverage box (row by row in `coverage`, `channels` bytes a pixel).
std::uint32_t coverageKey(int width, int height, int channels, std::span<const std::uint8_t> coverage);

// The tag that ties a side file to the database built with the same font table.
std::uint32_t fontTableTag(const QFontTable& fonts);

// The side file of one smoothing for a pattern database path: its extension replaced (or added).
std::string sidePatternPath(const std::string& databasePath, Smoothing smoothing);

// Collects glyphs of one smoothing during a build and writes the file in one step.
class SidePatternBuild {
 public:
  explicit SidePatternBuild(Smoothing smoothing, int levels = 255) : smoothing_(smoothing), levels_(levels) {}

  Smoothing smoothing() const { return smoothing_; }
  // Adds a drawn glyph standing for `characters` (one, or up to four for a ligature); glyphs
  // without coverage, of another pixel model, or too big for the record, are left out (they
  // cannot be told on a screen anyway). Returns whether it was added.
  bool add(std::uint16_t font, std::string_view characters, std::uint8_t size, const CoverageGlyph& glyph,
           int textHeight = 0);
  bool add(std::uint16_t font, std::uint8_t character, std::uint8_t size, const CoverageGlyph& glyph,
           int textHeight = 0) {
    const char c = char(character);
    return add(font, std::string_view(&c, 1), size, glyph, textHeight);
  }
  std::size_t count() const { return records_.size(); }

  // The whole file. Writing it (through a replacing file) is the caller's.
  std::vector<std::uint8_t> fileImage(std::uint32_t tag) const;

 private:
  struct Record {
    std::uint32_t key;
    SmoothGlyph glyph;
    std::size_t coverageAt;
  };
  Smoothing smoothing_;
  int levels_;
  std::vector<Record> records_;
  std::vector<std::uint8_t> coverage_;
};

// A loaded side file. Loading never raises: a missing, stale or damaged file leaves the
// patterns empty and says why.
class SidePatterns {
 public:
  enum class Status { kEmpty, kLoaded, kMissing, kStale, kDamaged };

  // Loads `path`, which must carry `tag`; `why` (when given) receives a reason when the
  // file cannot be used.
  Status load(const std::string& path, std::uint32_t tag, std::string* why = nullptr);
  // Checks and takes a whole file image.
  Status loadImage(std::vector<std::uint8_t> image, std::uint32_t tag, std::string* why = nullptr);

  bool isLoaded() const { return status_ == Status::kLoaded; }
  Status status() const { return status_; }
  Smoothing smoothing() const { return smoothing_; }
  int channels() const { return channels_; }
  int levels() const { return levels_; }
  std::size_t count() const { return count_; }

  // Every glyph with this key (usually none or one).
  std::vector<SmoothGlyph> lookup(std::uint32_t key) const;
  // Glyph `i` in key order (tests and reports).
  SmoothGlyph glyph(std::size_t i) const;

 private:
  Status fail(Status status, std::string* why, const std::string& reason);

  Status status_ = Status::kEmpty;
  std::vector<std::uint8_t> image_;
  Smoothing smoothing_;
  int channels_ = 1;
  int levels_ = 0;
  std::size_t count_ = 0;
  int bucketBits_ = 0;
  std::size_t bucketsAt_ = 0, recordsAt_ = 0, coverageAt_ = 0;
  std::size_t recordSize_ = 0;
  bool greyLayout_ = false;  // the greyscale file of earlier builds
};
