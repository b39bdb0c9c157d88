/*
 * Writes and reads files of smoothed glyph pictures that are found by a CRC of their coverage. A
 * build collects glyphs through add, and fileImage lays them out as a header, a bucket index,
 * records sorted by key and the coverage bytes. On the reading side loadImage checks the whole
 * image before keeping it, which is what lets glyph and lookup follow its offsets without checks
 * of their own. Both sides must agree on byte positions and on coverageKey, and a tag made from
 * the font table ties a file to its database.
 */
#include "capture/patterns/side_patterns.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "capture/patterns/arle_crc.h"
#include "capture/general/app_error.h"
#include "capture/patterns/font_table.h"
#include "capture/patterns/little_endian.h"
#include "common/files/replace_file.h"

namespace {

constexpr char kMagic[] = "Q-Let side patterns\r\n\x1A";
// The greyscale file of earlier builds (version 2): the desktop's greyscale, no ligatures, a
// 64-byte header and 18-byte records. Such a file beside its database is still read.
constexpr char kGreyMagic[] = "Q-Let greyscale patterns\r\n\x1A";
constexpr std::uint32_t kGreyVersion = 2;
constexpr std::size_t kGreyHeadSize = 64;
constexpr std::size_t kGreyRecordSize = 18;
// The older magic with its zero fills these 28 bytes exactly, so the numeric header fields start
// at the same place in both layouts.
constexpr std::size_t kMagicField = 28;  // the magic and a zero
static_assert(sizeof kMagic <= kMagicField);
// Key 4, font 2, eight single-byte fields, three following characters, phase 1 and coverage offset
// 4. The 18-byte record lacks the following characters and the phase, so its offset sits at byte
// 14 instead of 18.
constexpr std::size_t kRecordSize = 22;
constexpr int kMinBucketBits = 4;
constexpr int kMaxBucketBits = 20;

using patterns::le::get16;
using patterns::le::get32;
using patterns::le::put16;
using patterns::le::put32;

// Buckets for about four glyphs each.
int bucketBitsFor(std::size_t count) {
  // Takes the smallest width whose buckets times four reach the count: 1000 glyphs need 8 bits, as
  // 128 * 4 is too few and 256 * 4 is enough. Past the upper limit the buckets simply grow longer.
  int bits = kMinBucketBits;
  while (bits < kMaxBucketBits && (std::size_t(1) << bits) * 4 < count) ++bits;
  return bits;
}
// Takes the top bits of the key, so records sorted by key also lie bucket by bucket: 0xABCDEF01 at
// 8 bits falls in bucket 0xAB. Zero bits would shift by 32, which is undefined; the minimum bucket
// width rules that out.
std::uint32_t bucketOf(std::uint32_t key, int bits) {
  return key >> (32 - bits);
}

}  // namespace

// Counts the first character and the following ones up to the first zero: 'f' followed by 'f',
// 'i', 0 gives 3. The bound is tested first so that a ligature of full length does not read past
// the array.
std::size_t SmoothGlyph::length() const {
  std::size_t n = 1;
  while (n < kMaxLigatureLength && following[n - 1] != 0) ++n;
  return n;
}

// Hashes the box size first, so the same bytes in a 2x3 and a 3x2 box are different input. The
// coverage comes in by rows but is hashed by columns, the channels of a pixel together: rows a b
// and c d go in as a c b d. The caller must supply width * height * channels bytes. Keys are
// stored in files and recomputed on loading, so a change here makes existing files fail with
// "glyph key".
std::uint32_t coverageKey(int width, int height, int channels, std::span<const std::uint8_t> coverage) {
  const std::uint8_t box[2] = {std::uint8_t(width), std::uint8_t(height)};
  std::uint32_t crc = arleCrc(box);
  const std::size_t step = std::size_t(channels);
  std::vector<std::uint8_t> column(std::size_t(std::max(height, 0)) * step);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y)
      for (std::size_t c = 0; c < step; ++c)
        column[std::size_t(y) * step + c] =
            coverage[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * step + c];
    crc = arleCrc(column, crc);
  }
  return crc;
}

// Chains the CRC over the index and then the data of the font table, so a change in either
// normally gives another tag and loadImage reports the set as stale.
std::uint32_t fontTableTag(const QFontTable& fonts) {
  const std::vector<std::uint8_t> index = fonts.indexBytes();
  return arleCrc(fonts.dataBytes(), arleCrc(index));
}

std::string sidePatternPath(const std::string& databasePath, Smoothing smoothing) {
  const std::size_t slash = databasePath.find_last_of("/\\");
  const std::size_t dot = databasePath.find_last_of('.');
  // A dot counts only after the last separator: "a.b/base" becomes "a.b/base.Grey", while
  // "a/base.dat" becomes "a/base.Grey".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? databasePath.substr(0, dot) : databasePath) + sidePatternExtension(smoothing);
}

// Refuses a glyph whose numbers do not fit the one-byte fields of a record, or whose channels or
// coverage length do not match the smoothing. The tests come before the first change to the build,
// so a refused glyph leaves nothing behind.
bool SidePatternBuild::add(std::uint16_t font, std::string_view characters, std::uint8_t size,
                           const CoverageGlyph& glyph, int textHeight) {
  if (characters.empty() || characters.size() > kMaxLigatureLength) return false;
  // A zero marks the end of a ligature in the record, so one after the first character would cut
  // the ligature short when read back.
  if (std::find(characters.begin() + 1, characters.end(), '\0') != characters.end()) return false;
  const int channels = coverageChannels(smoothing_.model);
  if (glyph.channels != channels) return false;
  if (glyph.width <= 0 || glyph.height <= 0 || glyph.width > 255 || glyph.height > 255) return false;
  if (glyph.left < -128 || glyph.left > 127 || glyph.top < -128 || glyph.top > 127) return false;
  if (glyph.advance < 0 || glyph.advance > 255 || textHeight < 0 || textHeight > 255) return false;
  if (glyph.coverage.size() != std::size_t(glyph.width) * std::size_t(glyph.height) * std::size_t(channels))
    return false;
  // The coverage offset is the length before this glyph's bytes are appended, so the record must
  // be made before the insert below.
  Record record{coverageKey(glyph.width, glyph.height, channels, glyph.coverage), {}, coverage_.size()};
  record.glyph.font = font;
  record.glyph.character = std::uint8_t(characters[0]);
  for (std::size_t i = 1; i < characters.size(); ++i) record.glyph.following[i - 1] = std::uint8_t(characters[i]);
  record.glyph.size = size;
  record.glyph.left = std::int8_t(glyph.left);
  record.glyph.top = std::int8_t(glyph.top);
  record.glyph.width = std::uint8_t(glyph.width);
  record.glyph.height = std::uint8_t(glyph.height);
  record.glyph.advance = std::uint8_t(glyph.advance);
  record.glyph.textHeight = std::uint8_t(textHeight);
  record.glyph.channels = std::uint8_t(channels);
  coverage_.insert(coverage_.end(), glyph.coverage.begin(), glyph.coverage.end());
  records_.push_back(record);
  return true;
}

std::vector<std::uint8_t> SidePatternBuild::fileImage(std::uint32_t tag) const {
  std::vector<const Record*> order;
  order.reserve(records_.size());
  for (const Record& record : records_) order.push_back(&record);
  // The stable sort keeps glyphs of equal key in the order they were added, and lookup returns
  // them in that order.
  std::stable_sort(order.begin(), order.end(),
                   [](const Record* a, const Record* b) { return a->key < b->key; });

  const int bits = bucketBitsFor(order.size());
  const std::size_t buckets = std::size_t(1) << bits;
  const std::size_t bucketsAt = kSideHeadSize;
  const std::size_t recordsAt = bucketsAt + 4 * (buckets + 1);
  const std::size_t coverageAt = recordsAt + kRecordSize * order.size();
  const std::size_t end = coverageAt + coverage_.size();

  // The closing zero is dropped here and the resize fills the field with zeros up to its fixed
  // width.
  std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic - 1);
  out.resize(kMagicField, 0);
  // The order of these values is the file format: loadImage reads them at steps of four bytes from
  // the end of the magic field. The three smoothing bytes follow at 36 to 38 of that count, just
  // where the 64-byte header ends.
  for (std::uint32_t value :
       {kSidePatternVersion, tag, std::uint32_t(levels_), std::uint32_t(order.size()), std::uint32_t(bits),
        std::uint32_t(bucketsAt), std::uint32_t(recordsAt), std::uint32_t(coverageAt)})
    put32(out, value);
  put32(out, std::uint32_t(end));
  out.insert(out.end(), {std::uint8_t(smoothing_.model), std::uint8_t(smoothing_.hinting),
                         std::uint8_t(coverageChannels(smoothing_.model))});
  out.resize(kSideHeadSize, 0);

  std::size_t next = 0;
  // Entry b is the first record whose bucket is b or later. Records in buckets 0, 0 and 2 give 0,
  // 2, 2, 3, so an empty bucket has equal bounds. The extra last entry holds the record count and
  // closes the last bucket.
  for (std::size_t b = 0; b <= buckets; ++b) {
    while (next < order.size() && bucketOf(order[next]->key, bits) < b) ++next;
    put32(out, std::uint32_t(next));
  }
  std::size_t coverageOffset = 0;
  std::vector<std::uint8_t> coverage;
  coverage.reserve(coverage_.size());
  for (const Record* record : order) {
    const SmoothGlyph& g = record->glyph;
    put32(out, record->key);
    put16(out, g.font);
    out.insert(out.end(), {g.character, g.size, std::uint8_t(g.left), std::uint8_t(g.top), g.width, g.height,
                           g.advance, g.textHeight, g.following[0], g.following[1], g.following[2], g.phase});
    // Counted from the start of the coverage section. The bytes are copied again in record order,
    // because coverage_ still has them in the order of the add calls.
    put32(out, std::uint32_t(coverageOffset));
    const std::size_t length = std::size_t(g.width) * std::size_t(g.height) * g.channels;
    coverage.insert(coverage.end(), coverage_.begin() + std::ptrdiff_t(record->coverageAt),
                    coverage_.begin() + std::ptrdiff_t(record->coverageAt + length));
    coverageOffset += length;
  }
  out.insert(out.end(), coverage.begin(), coverage.end());
  return out;
}

// Drops the image held so far, so a failed load also unloads a set that was loaded before. The
// reason is written only when the caller passes a string.
SidePatterns::Status SidePatterns::fail(Status status, std::string* why, const std::string& reason) {
  image_.clear();
  count_ = 0;
  status_ = status;
  if (why) *why = reason;
  return status;
}

SidePatterns::Status SidePatterns::load(const std::string& path, std::uint32_t tag, std::string* why) {
  std::ifstream in(qlet::files::pathFromNative(path), std::ios::binary);
  if (!in) return fail(Status::kMissing, why, "no side pattern file " + path);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail(Status::kDamaged, why, "the side pattern file " + path + " cannot be read");
  return loadImage(std::move(image), tag, why);
}

// The checks build on one another: the size before header fields are read, the section offsets
// before the index, the index before the records. Members change only through fail or after the
// last check.
SidePatterns::Status SidePatterns::loadImage(std::vector<std::uint8_t> image, std::uint32_t tag,
                                             std::string* why) {
  auto damaged = [&](const char* what) {
    return fail(Status::kDamaged, why, std::string("damaged side patterns: ") + what);
  };
  const bool grey = image.size() >= kGreyHeadSize && std::memcmp(image.data(), kGreyMagic, sizeof kGreyMagic - 1) == 0;
  if (!grey && (image.size() < kSideHeadSize || std::memcmp(image.data(), kMagic, sizeof kMagic - 1) != 0))
    return damaged("not a side pattern file");
  const std::uint8_t* head = image.data() + kMagicField;
  if (get32(head) != (grey ? kGreyVersion : kSidePatternVersion)) return damaged("unknown version");
  const std::size_t headSize = grey ? kGreyHeadSize : kSideHeadSize;
  const std::size_t recordSize = grey ? kGreyRecordSize : kRecordSize;
  // Tested before the structure, so a file from another build is reported as stale rather than
  // damaged, whatever its later fields hold.
  if (get32(head + 4) != tag)
    return fail(Status::kStale, why, "the side patterns belong to another database build");
  const std::uint32_t levels = get32(head + 8), count = get32(head + 12), bits = get32(head + 16);
  // Held in 64 bits so that the sums below cannot wrap and let a false offset through.
  const std::uint64_t bucketsAt = get32(head + 20), recordsAt = get32(head + 24),
                      coverageAt = get32(head + 28), end = get32(head + 32);
  if (levels < 1 || levels > 255) return damaged("coverage levels");
  // The older header has no bytes for these, so its fixed meaning is filled in.
  const std::uint8_t model = grey ? std::uint8_t(PixelModel::kGreyscale) : head[36],
                     hinting = grey ? std::uint8_t(Hinting::kDesktop) : head[37], channels = grey ? 1 : head[38];
  if (model < std::uint8_t(PixelModel::kGreyscale) || model > std::uint8_t(PixelModel::kSubpixelBgr) ||
      hinting > std::uint8_t(Hinting::kFull))
    return damaged("kind of smoothing");
  if (channels != coverageChannels(PixelModel(model))) return damaged("coverage channels");
  if (bits < std::uint32_t(kMinBucketBits) || bits > std::uint32_t(kMaxBucketBits))
    return damaged("bucket bits");
  const std::uint64_t buckets = std::uint64_t(1) << bits;
  // The sections must follow one another without gaps and end with the image. With 4 bucket bits
  // the index takes 4 * 17 = 68 bytes. Once this holds, the index and record reads in the loops
  // stay inside the image.
  if (end != image.size() || bucketsAt != headSize || recordsAt != bucketsAt + 4 * (buckets + 1) ||
      coverageAt != recordsAt + std::uint64_t(recordSize) * count || coverageAt > end)
    return damaged("section offsets");
  std::uint32_t previousFirst = 0;
  for (std::uint64_t b = 0; b <= buckets; ++b) {
    const std::uint32_t first = get32(image.data() + bucketsAt + 4 * b);
    // Entries that rise from 0 to the count let lookup use any pair of neighbours as a range of
    // records.
    if (first < previousFirst || first > count || (b == 0 && first != 0) || (b == buckets && first != count))
      return damaged("bucket index");
    previousFirst = first;
  }
  const std::uint64_t coverageLength = end - coverageAt;
  std::uint32_t previousKey = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* record = image.data() + recordsAt + recordSize * i;
    const std::uint32_t key = get32(record);
    const std::uint64_t length = std::uint64_t(record[10]) * record[11] * channels;
    const std::uint64_t offset = get32(record + (grey ? 14 : 18));
    if (key < previousKey) return damaged("glyph order");
    // Both are 64-bit, so a large offset cannot wrap round to a small sum.
    if (length == 0 || offset + length > coverageLength) return damaged("glyph coverage outside the file");
    const std::span<const std::uint8_t> coverage(image.data() + coverageAt + offset, std::size_t(length));
    // Recomputing the key shows damage in the box size or the coverage bytes, and confirms that
    // the file was keyed the way lookups are.
    if (coverageKey(record[10], record[11], channels, coverage) != key) return damaged("glyph key");
    // The following characters may not resume after a zero: 'i', 0, 0 passes and 0, 'i', 0 does
    // not, since length would stop at the first zero.
    if (!grey && ((record[14] == 0 && record[15] != 0) || (record[15] == 0 && record[16] != 0)))
      return damaged("ligature characters");
    const std::uint32_t bucket = bucketOf(key, int(bits));
    const std::uint8_t* index = image.data() + bucketsAt + 4 * std::uint64_t(bucket);
    // A record outside the range of its own bucket would never be found by lookup.
    if (i < get32(index) || i >= get32(index + 4)) return damaged("glyph outside its bucket");
    previousKey = key;
  }
  // The record pointers above are finished with by now, so the image can be moved into place.
  image_ = std::move(image);
  levels_ = int(levels);
  smoothing_ = {PixelModel(model), Hinting(hinting)};
  channels_ = channels;
  recordSize_ = recordSize;
  greyLayout_ = grey;
  count_ = count;
  bucketBits_ = int(bits);
  bucketsAt_ = std::size_t(bucketsAt);
  recordsAt_ = std::size_t(recordsAt);
  coverageAt_ = std::size_t(coverageAt);
  status_ = Status::kLoaded;
  return status_;
}

// Needs a loaded set and an index below the record count, neither of which is tested here. The
// coverage is not copied: the span points into image_ and goes bad when another load replaces or
// clears it. For the older layout the following characters and the phase keep their defaults.
SmoothGlyph SidePatterns::glyph(std::size_t i) const {
  const std::uint8_t* record = image_.data() + recordsAt_ + recordSize_ * i;
  SmoothGlyph g;
  g.font = get16(record + 4);
  g.character = record[6];
  g.size = record[7];
  g.left = std::int8_t(record[8]);
  g.top = std::int8_t(record[9]);
  g.width = record[10];
  g.height = record[11];
  g.advance = record[12];
  g.textHeight = record[13];
  if (!greyLayout_) {
    g.following = {record[14], record[15], record[16]};
    g.phase = record[17];
  }
  g.channels = std::uint8_t(channels_);
  g.coverage = std::span<const std::uint8_t>(image_.data() + coverageAt_ + get32(record + (greyLayout_ ? 14 : 18)),
                                             std::size_t(g.width) * std::size_t(g.height) * g.channels);
  return g;
}

// Scans only the bucket of the key, between its index entry and the next, and gives an empty list
// when no set is loaded. Several glyphs may come back, since one picture can belong to several
// fonts or sizes. Only the key is compared, so a different picture with the same CRC is returned
// too.
std::vector<SmoothGlyph> SidePatterns::lookup(std::uint32_t key) const {
  std::vector<SmoothGlyph> found;
  if (!isLoaded()) return found;
  const std::uint8_t* index = image_.data() + bucketsAt_ + 4 * std::size_t(bucketOf(key, bucketBits_));
  for (std::size_t i = get32(index), end = get32(index + 4); i < end; ++i)
    if (get32(image_.data() + recordsAt_ + recordSize_ * i) == key) found.push_back(glyph(i));
  return found;
}
