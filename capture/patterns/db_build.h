#pragma once

// The database build: render every character of every font of the font table at each of
// its sizes, cut each glyph into an arle, collect whole glyphs and kernels in QFlex, and
// write the pattern database file.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "capture/patterns/arle.h"
#include "capture/patterns/font_table.h"
#include "capture/patterns/side_patterns.h"
#include "capture/patterns/pat_file.h"
#include "capture/patterns/qunit.h"

// Receives a progress text; returns false to cancel the build at this step.
using BuildProgress = std::function<bool(const std::string& text)>;

inline constexpr const char* kProgressInitializing = "Initializing...";
inline constexpr const char* kProgressEnumerating = "Enumerating fonts...";
inline constexpr const char* kProgressFinalizing = "Finalizing build process...";
inline constexpr const char* kProgressBuilt = "Font database has been built.";
inline constexpr const char* kProgressNotBuilt =
    "Font database has not been built.\nYou have to build it before text capturing.";

// Kernel width of a glyph box width: 0 or 1 -> 1, 2..3 -> 2, 4..7 -> 4, 8 or more -> 8.
int kernelWidth(int boxWidth);

// The build-time hash table: identical arles are merged, each with its list of units.
class QFlex {
 public:
  static constexpr std::uint32_t kBuckets = 16320;
  static constexpr std::uint32_t kBucketDivisor = 263173;  // 0xFFFFFFFF / 16320 + 1

  // `fonts`, when given, names the fonts of the units in the FINCL trace; it must outlive
  // the table.
  explicit QFlex(std::uint32_t buckets = kBuckets, const QFontTable* fonts = nullptr);

  struct Entry {
    std::vector<std::uint8_t> bytes;
    std::uint32_t crc = 0;
    std::vector<QUnit> units;
  };

  // Merges the arle's bytes with the unit (the bytes are copied). Traced on FINCL: the unit
  // at Summary with the arle's description, at Fast with its dump.
  void add(std::span<const std::uint8_t> arle, const QUnit& unit);
  const Entry* find(std::span<const std::uint8_t> arle, std::uint32_t crc) const;
  std::size_t count() const { return count_; }

  // The final pass: entries in CRC order, each entry's units sorted and thinned, written
  // as keys. The bucket count of the file is raised above the usual one when a bucket
  // would otherwise hold more than 256 keys. The writer is opened and finished here.
  void writeTo(QPatBuild& writer, const std::string& path, const QFontTable& fonts) const;

  // The order of the final sort and the thinning of kernel units.
  static std::vector<QUnit> finalUnits(std::vector<QUnit> units);

  // Visits every entry (tests and benchmarks).
  void forEach(const std::function<void(const Entry&)>& visit) const;

 private:
  std::uint32_t bucketOf(std::uint32_t crc) const { return crc / divisor_; }
  std::vector<std::vector<Entry>> buckets_;
  std::uint32_t divisor_;
  std::size_t count_ = 0;
  const QFontTable* fonts_;
};

// The glyph step: cuts a rendered glyph (black ink) into an arle and adds it, and its
// kernel when the glyph is wider than its kernel, to the table. `unit` has the font,
// character, size and metrics filled in. A kernel is dumped on DEARLE at Fast.
void addGlyph(QFlex& flex, const QBitmap& glyph, QUnit unit);

// A ligature glyph of the selected face and the characters it stands for, as the database holds
// them (two to four).
struct FaceLigature {
  std::uint16_t glyph = 0;
  std::string characters;
};
// The ligature glyphs of the selected face (its 'liga' and 'clig' substitutions) whose every
// character is in `chars`; characters outside ASCII are passed over (the ligatures of Latin
// text, fi, fl, ff, ffi, ffl, are ASCII, and the code page of a byte above 127 is the record's).
std::vector<FaceLigature> faceLigatures(FontSystem& fonts, const QByteSet& chars);

// Adds every character of a record at every size of its size set, and its smoothed coverage,
// and that of the face's ligature glyphs, to each side set in `sides`. Returns false when the progress callback cancelled. Traced on
// DBUILD: the record at Summary, each character at Fast.
bool addFont(QFlex& flex, FontSystem& fonts, const QFontTable& table, const QFontRecord& record,
             const BuildProgress& progress, std::span<SidePatternBuild> sides = {});

// The smoothings a build writes side pattern sets for: the platform's own (`platform`, the font
// system's smoothings()) unless the settings say otherwise. "Recognition|Greyscale" 0 writes
// none; "Recognition|Hinting" lists the hinting modes to write ("none slight full", "desktop"),
// "Recognition|Subpixel" the stripe orders of subpixel sets ("rgb", "bgr", "rgb bgr"; "0" or
// "none": no subpixel sets). Words the engine does not know are passed over; a setting of none
// it knows keeps the platform's choice.
std::vector<Smoothing> wantedSmoothings(const SettingReader& readSetting, std::span<const Smoothing> platform);

// Whether smoothed text is read with the side pattern sets beside the database, and a build
// writes them: "Recognition|Greyscale", on unless 0.
bool sidePatternsWanted(const SettingReader& readSetting);

// The whole build: font table from the filter, rendering, files: the pattern database and
// the side pattern sets beside it (written first, so that a failure leaves the old files; a
// side file without its new database is of another build and unused).
// `loadDatabase` loads the file just written and says whether a database is now loaded.
// Returns that, or false after a cancellation. Errors (file errors, font system errors)
// propagate; the previous files are then left as they were.
bool buildDatabase(FontSystem& fonts, const std::string& path, const QFilter& filter,
                   const SettingReader& readSetting, const BuildProgress& progress,
                   const std::function<bool()>& loadDatabase);
