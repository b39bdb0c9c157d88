/*
 * Writes and reads the pattern database, a file that maps the CRC of a glyph to the units recorded
 * for it. The CRCs are spread over buckets by a QBucketing that writer and reader must compute
 * alike. QPatBuild needs open(), then addKey() with CRCs in ascending order, then finish(): the
 * bucket pages go to disk as section 3 while their offsets and key index gather in memory, and
 * finish() appends these as sections 4 to 6 and rewrites the header. QPatBase::load() checks the
 * sections and keeps the index in memory; lookup() finds a key there and takes its units from the
 * page.
 */
#include "capture/patterns/pat_file.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "capture/general/perf_timer.h"
#include "capture/patterns/patterns_channels.h"
#include "capture/patterns/file_io.h"
#include "capture/patterns/patterns_error.h"
#include "capture/patterns/little_endian.h"

namespace {

// The look-up and its page read, when timing runs ("Log|Timing" at Summary or above).
qlet::PerfTimer lookupTimer("QPatSeqSeq");
qlet::PerfTimer pageReadTimer("QPatReadUnitPage");

using patterns::le::get16;
using patterns::le::get32;
using patterns::le::put16;
using patterns::le::put32;

std::span<const std::uint8_t> bytesOf(const std::vector<std::uint8_t>& v) {
  return {v.data(), v.size()};
}

}  // namespace

// Rounding the divisor up keeps a quotient of any value up to 0xFFFFF below n. With 3 buckets it
// is 349525 + 1 = 349526, and 1048575 / 349526 gives 2, the last bucket; without the + 1 the top
// value would give 3.
QBucketing QBucketing::forBuckets(std::uint32_t buckets) {
  QBucketing b;
  b.n = std::clamp<std::uint32_t>(buckets, 3, kMaxBuckets);
  b.divisor = 0xFFFFF / b.n + 1;
  return b;
}

// Aims at about 16 distinct CRCs a bucket: 1600 of them ask for 100 buckets, and fewer than 48 end
// at the minimum of 3. The cap comes before the cast so that a huge count cannot wrap to a small
// one.
QBucketing QBucketing::forArles(std::size_t distinctArles) {
  return forBuckets(std::uint32_t(std::min<std::size_t>(distinctArles / 16, kMaxBuckets)));
}

std::array<std::uint8_t, kPatHeadSize> makePatHeader(const std::tm& created,
                                                     const std::array<std::uint32_t, 8>& table,
                                                     std::uint16_t logPixels) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::uint8_t, kPatHeadSize> header{};
  std::memcpy(header.data(), kPatMagic, 60);
  char date[32];
  // The clamps keep the indexes inside the name tables and the fields at fixed widths, so the text
  // is exactly the 24 characters copied below: 3 + 1 + 3 + 1 + 2 + 1 + 8 + 1 + 4.
  std::snprintf(date, sizeof date, "%s %s %02d %02d:%02d:%02d %04d", kDays[std::clamp(created.tm_wday, 0, 6)],
                kMonths[std::clamp(created.tm_mon, 0, 11)], std::clamp(created.tm_mday, 0, 99),
                std::clamp(created.tm_hour, 0, 99), std::clamp(created.tm_min, 0, 99),
                std::clamp(created.tm_sec, 0, 99), std::clamp(created.tm_year + 1900, 0, 9999));
  std::memcpy(header.data() + 60, date, 24);
  header[84] = '\r';
  header[85] = '\n';
  // The DOS end-of-text mark: a program that types the file as text stops here, before the binary
  // part.
  header[86] = 0x1A;
  header[kPatLogPixelsOffset] = std::uint8_t(logPixels);
  header[kPatLogPixelsOffset + 1] = std::uint8_t(logPixels >> 8);
  for (std::size_t i = 0; i < 8; ++i)
    for (int b = 0; b < 4; ++b) header[128 + 4 * i + std::size_t(b)] = std::uint8_t(table[i] >> (8 * b));
  return header;
}

bool isValidPatHeader(std::span<const std::uint8_t> header) {
  if (header.size() < kPatHeadSize || std::memcmp(header.data(), kPatMagic, 60) != 0) return false;
  // Taken as a signed difference, so a step backwards or one of 2 GB or more is refused. An offset
  // that wraps past 2^32 by a small step still passes; load() compares the plain values as well.
  for (std::size_t i = 1; i < 8; ++i)
    if (std::int32_t(get32(&header[128 + 4 * i]) - get32(&header[128 + 4 * (i - 1)])) < 0) return false;
  return true;
}

// ---------------------------------------------------------------------------------------

QPatBuild::~QPatBuild() = default;

void QPatBuild::write(std::span<const std::uint8_t> bytes) {
  if (!file_->write(bytes)) patterns::raiseFileError(patterns::kDiskFull, path_);
}

void QPatBuild::seek(std::uint32_t offset) {
  if (!file_->seek(offset)) patterns::raiseFileError(patterns::kDiskFull, path_);
}

// Section i runs from table_[i] to table_[i + 1]. Writing a section sets its end, which is the
// start of the next, so sections have to be written in ascending order; an end that is already set
// must agree with the size.
void QPatBuild::writeSection(int section, std::span<const std::uint8_t> bytes) {
  const auto i = std::size_t(section);
  seek(table_[i]);
  if (table_[i + 1] == 0)
    table_[i + 1] = table_[i] + std::uint32_t(bytes.size());
  else
    QLET_ASSERT(table_[i + 1] - table_[i] == bytes.size());
  write(bytes);
  QLET_ASSERT(file_->position() == table_[i + 1]);
}

// Starts a build and leaves the file at the start of section 3, where the pages follow one
// another. `fonts` is kept by pointer for the dump and must outlive the calls to addKey(). A
// `buckets` of 0 derives the number from `distinctArles`.
void QPatBuild::open(const std::string& path, std::size_t distinctArles, const QFontTable& fonts,
                     std::uint32_t buckets) {
  QLET_ASSERT(!file_);
  path_ = path;
  fonts_ = &fonts;
  auto file = std::make_unique<qlet::files::ReplacingFile>(qlet::files::pathFromNative(path));
  if (!file->isOpen()) patterns::raiseFileError(patterns::kCantCreateFile, path);
  // Taken over once it is known to be open, so after a failed open() the object can still be
  // opened again.
  file_ = std::move(file);
  bucketing_ = buckets ? QBucketing::forBuckets(buckets) : QBucketing::forArles(distinctArles);
  table_ = {};
  emitted_ = 0;
  lastCrc_ = 0;
  section3Length_ = 0;
  pageOffsets_.clear();
  indexOffsets_.clear();
  index_.clear();
  highCounts_ = {};
  keyBytes_.clear();
  unitCounts_.clear();
  units_.clear();
  lastKey_ = -1;
  if (!createdSet_) {
    const std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now)) created_ = *local;
  }
  // A placeholder with an empty section table, which holds the space until finish() knows the
  // offsets.
  const auto header = makePatHeader(created_, {});
  table_[1] = kPatHeadSize;
  write(header);
  writeSection(1, bytesOf(fonts.indexBytes()));
  writeSection(2, bytesOf(fonts.dataBytes()));
  seek(table_[3]);
}

void QPatBuild::emitBucket() {
  // Both offsets are noted before anything is appended, so they mark where this bucket starts. A
  // bucket without keys still gets its 32 count bytes in the index but no page, and its page
  // offset equals the next one's.
  put32(indexOffsets_, std::uint32_t(index_.size()));
  put32(pageOffsets_, section3Length_);
  for (std::uint16_t c : highCounts_) put16(index_, c);
  index_.insert(index_.end(), keyBytes_.begin(), keyBytes_.end());
  QLET_ASSERT(unitCounts_.size() <= kMaxKeysPerBucket);
  if (!unitCounts_.empty()) {
    std::vector<std::uint8_t> page;
    page.reserve(2 + 2 * unitCounts_.size() + units_.size());
    // The page starts with the byte length of its unit counts, then the counts, then the units of
    // 9 bytes. Three keys with 1, 1 and 2 units give 6, three counts and 36 unit bytes, 44 bytes
    // in all.
    put16(page, std::uint32_t(2 * unitCounts_.size()));
    for (std::uint16_t c : unitCounts_) put16(page, c);
    page.insert(page.end(), units_.begin(), units_.end());
    write(bytesOf(page));
    section3Length_ += std::uint32_t(page.size());
  }
  ++emitted_;
  highCounts_ = {};
  keyBytes_.clear();
  unitCounts_.clear();
  units_.clear();
  // Keys start again from 0 in the next bucket, so the order check has to start below that.
  lastKey_ = -1;
}

void QPatBuild::emitBucketsBelow(std::uint32_t bucket) {
  while (emitted_ < bucket) emitBucket();
}

// A list longer than a key's limit is stored as several keys with the same CRC, which lookup()
// joins again as a run of equal keys. The loop runs at least once, so an empty list still makes a
// key, with no units.
void QPatBuild::addKey(std::span<const QUnit> units, std::uint32_t crc) {
  do {
    const std::size_t take = std::min(units.size(), kMaxUnitsPerKey);
    addOneKey(units.first(take), crc);
    units = units.subspan(take);
  } while (!units.empty());
}

void QPatBuild::addOneKey(std::span<const QUnit> units, std::uint32_t crc) {
  // Closed buckets are already on disk, so a smaller CRC could not be added any more. Equal ones
  // are allowed; split lists need them.
  QLET_ASSERT(file_ && crc >= lastCrc_);
  lastCrc_ = crc;
  const std::uint32_t b = bucketing_.bucket(crc);
  const int k = int(bucketing_.key(crc));
  QLET_ASSERT(b < bucketing_.n && b >= emitted_);
  // Closes the current bucket when the CRC belongs to a later one: going from bucket 4 to 7 emits
  // 4 with its keys and 5 and 6 empty. It must come before the key check, as it resets lastKey_.
  emitBucketsBelow(b);
  QLET_ASSERT(k >= lastKey_);
  lastKey_ = k;
  // A bucket holds at most 256 keys; the build chooses its bucket count so that none
  // overflows (QFlex::writeTo), so this only fails for a caller that did not.
  if (unitCounts_.size() >= kMaxKeysPerBucket)
    patterns::raiseFileError(patterns::kFontDatabaseTooLarge, path_);
  using qlet::channels::patDump;
  const bool dump = patDump.enabled();
  if (dump) patDump.Print("%08lX {\n", crc);
  // The key is split: its high part picks one of 16 counts, its low byte is stored. Key 0x3A7
  // raises count 3 and appends 0xA7. Ascending keys keep the bytes of one high part together,
  // which lookup() relies on.
  ++highCounts_[std::size_t(k >> 8)];
  keyBytes_.push_back(std::uint8_t(k & 0xFF));
  unitCounts_.push_back(0);
  for (const QUnit& unit : units) {
    QLET_ASSERT(unit.isConsistent());
    // Units are stored as their bytes in memory, so the layout of QUnit is part of the file
    // format.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&unit);
    units_.insert(units_.end(), bytes, bytes + sizeof(QUnit));
    ++unitCounts_.back();
    if (dump) patDump.Print("%08lX %s\n", crc, unit.text(fonts_));
  }
}

void QPatBuild::finish() {
  QLET_ASSERT(file_);
  emitBucketsBelow(bucketing_.n);
  // One offset more than there are buckets: the end of the last page, so that a page's length is
  // the difference of two neighbours.
  put32(pageOffsets_, section3Length_);
  QLET_ASSERT(indexOffsets_.size() == 4 * std::size_t(bucketing_.n));
  QLET_ASSERT(pageOffsets_.size() == 4 * (std::size_t(bucketing_.n) + 1));
  // Section 3 was written page by page without writeSection(), so its end has to be set here
  // before section 4 can be placed.
  table_[4] = table_[3] + section3Length_;
  writeSection(4, bytesOf(pageOffsets_));
  writeSection(5, bytesOf(indexOffsets_));
  writeSection(6, bytesOf(index_));
  const auto header = makePatHeader(created_, table_, logPixels_);
  QLET_ASSERT(isValidPatHeader(header));
  table_[0] = 0;
  seek(0);
  write(header);
  // The old database is replaced only now that the new one is complete.
  const std::unique_ptr<qlet::files::ReplacingFile> file = std::move(file_);
  // file_ is already empty at this point, so whatever commit() reports, the object can be opened
  // for another build.
  patterns::raiseReplaceFailure(file->commit(), path_);
}

// ---------------------------------------------------------------------------------------

void QPatBase::bad() const {
  // Callers go on to use the value they have just checked, so this must not return.
  patterns::raiseFileError(patterns::kBadFontDatabase, path_);
}

void QPatBase::close() {
  file_.reset();
  fonts_ = QFontTable();
  pageOffsets_.clear();
  indexOffsets_.clear();
  index_.clear();
  pages_.clear();
  preloaded_ = loaded_ = false;
  table_ = {};
  fileLength_ = 0;
  logPixels_ = 0;
}

// The old database is dropped first and loaded_ is set last, so after a failed load lookups find
// nothing instead of using half-read tables. Without `preload` the pages stay on disk and are read
// from the open file at each look-up.
void QPatBase::load(const std::string& path, bool preload) {
  close();
  path_ = path;
  file_.reset(std::fopen(path.c_str(), "rb"));
  if (!file_) patterns::raiseFileError(patterns::kFileNotFound, path);
  std::FILE* f = file_.get();
  if (std::fseek(f, 0, SEEK_END) != 0) bad();
  const long size = std::ftell(f);
  // Also catches a failed ftell, which returns -1.
  if (size < long(kPatHeadSize)) bad();
  fileLength_ = std::uint64_t(size);

  auto readAt = [&](std::uint32_t offset, std::uint32_t length) {
    std::vector<std::uint8_t> bytes(length);
    if (std::fseek(f, long(offset), SEEK_SET) != 0 ||
        (length && std::fread(bytes.data(), 1, length, f) != length))
      bad();
    return bytes;
  };
  const std::vector<std::uint8_t> header = readAt(0, kPatHeadSize);
  if (!isValidPatHeader(header)) bad();
  for (std::size_t i = 0; i < 8; ++i) table_[i] = get32(&header[128 + 4 * i]);
  const int logPixels = get16(&header[kPatLogPixelsOffset]);
  // The sections must lie in order inside the file, after the header.
  if (table_[0] != 0 || table_[1] < kPatHeadSize || table_[7] > fileLength_) bad();
  // Catches the offsets that wrap, which the header check lets through. With the last offset
  // inside the file, ascending order bounds every section, and so the memory readAt() asks for
  // below.
  for (std::size_t i = 1; i < 8; ++i)
    if (table_[i] < table_[i - 1]) bad();

  std::vector<std::uint8_t> data = readAt(table_[2], sectionLength(2));
  std::vector<std::uint8_t> fontIndex = readAt(table_[1], sectionLength(1));
  try {
    fonts_ = QFontTable::load(std::move(fontIndex), std::move(data));
  } catch (const FontTableFormatError&) {
    bad();
  }

  const std::uint32_t length4 = sectionLength(4), length5 = sectionLength(5);
  if (length4 % 4 || length5 % 4 || length5 == 0 || length4 != length5 + 4 || length5 / 4 > kMaxBuckets)
    bad();
  const std::vector<std::uint8_t> offsets4 = readAt(table_[4], length4);
  const std::vector<std::uint8_t> offsets5 = readAt(table_[5], length5);
  index_ = readAt(table_[6], sectionLength(6));
  const std::uint32_t n = length5 / 4;
  bucketing_.n = n;
  // Must give the divisor the file was built with. forBuckets() would raise a file's count of 1 or
  // 2 to 3 and no longer match its tables.
  bucketing_.divisor = 0xFFFFF / n + 1;

  pageOffsets_.resize(n + 1);
  for (std::uint32_t i = 0; i <= n; ++i) pageOffsets_[i] = get32(&offsets4[4 * i]);
  // The offsets count from the start of section 3. Starting at 0, ending at its length and never
  // falling, they keep each page inside it.
  if (pageOffsets_[0] != 0 || pageOffsets_[n] != sectionLength(3)) bad();
  for (std::uint32_t i = 1; i <= n; ++i)
    if (pageOffsets_[i] < pageOffsets_[i - 1]) bad();

  // Every bucket's index part must lie inside section 6: 32 count bytes and one byte a key,
  // at most 256 keys.
  indexOffsets_.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t at = get32(&offsets5[4 * i]);
    // Added in 64 bits, as an offset near 2^32 would wrap and pass.
    if (std::uint64_t(at) + 32 > index_.size()) bad();
    std::uint32_t keys = 0;
    for (int h = 0; h < 16; ++h) keys += get16(&index_[at + 2 * std::uint32_t(h)]);
    if (keys > kMaxKeysPerBucket || std::uint64_t(at) + 32 + keys > index_.size()) bad();
    // A bucket with keys has a page; one without has none.
    if ((keys == 0) != (pageOffsets_[i + 1] == pageOffsets_[i])) bad();
    indexOffsets_[i] = at;
  }
  if (preload) {
    pages_ = readAt(table_[3], sectionLength(3));
    preloaded_ = true;
  }
  logPixels_ = logPixels;
  loaded_ = true;
}

// Without preloaded pages this moves the position of the shared file although it is const, so such
// look-ups on one object must not overlap.
QPatLookup QPatBase::lookup(std::uint32_t crc) const {
  QPatLookup result;
  if (!loaded_) return result;
  const qlet::ScopedPerfTimer timeLookup(lookupTimer);
  const std::uint32_t b = bucketing_.bucket(crc);
  const std::uint32_t k = bucketing_.key(crc);
  if (b >= bucketing_.n) bad();
  const std::uint8_t* part = &index_[indexOffsets_[b]];
  const std::uint32_t h = k >> 8;
  std::uint32_t s = 0;
  // Skips the keys with smaller high parts. With counts 2, 0, 3 and key 0x2C5, s is 2 and c is 3,
  // so bytes 2 to 4 are searched for 0xC5; found at the second of them, j is 1 and `first` below
  // is 3.
  for (std::uint32_t i = 0; i < h; ++i) s += get16(part + 2 * i);
  const std::uint32_t c = get16(part + 2 * h);
  const std::uint8_t* keys = part + 32 + s;  // inside section 6: checked at load
  std::uint32_t j = 0;
  while (j < c && keys[j] != (k & 0xFF)) ++j;
  if (j == c) return result;
  // Counts the equal keys that follow, such as the pieces of a list that addKey() split.
  std::uint32_t m = 1;
  while (j + m < c && keys[j + m] == keys[j]) ++m;
  const std::uint32_t first = s + j;

  // The page: L, the unit counts, then the units.
  const std::uint32_t pageStart = pageOffsets_[b], pageLength = pageOffsets_[b + 1] - pageStart;
  // Holds a page read from disk; `page` points into it, so it has to live until the units are
  // copied.
  std::vector<std::uint8_t> own;
  const std::uint8_t* page = nullptr;
  if (preloaded_) {
    page = pages_.data() + pageStart;
  } else {
    const qlet::ScopedPerfTimer timeRead(pageReadTimer);
    own.resize(pageLength);
    if (std::fseek(file_.get(), long(table_[3] + pageStart), SEEK_SET) != 0 ||
        std::fread(own.data(), 1, pageLength, file_.get()) != pageLength)
      bad();
    page = own.data();
  }
  // load() checks the index but not the inside of the pages, so that is done here, before a count
  // is trusted. The page must have as many counts as the index has keys, and the counts must
  // account for its exact length; the unit pointer then stays inside the page.
  std::uint32_t keyCount = 0;
  for (int i = 0; i < 16; ++i) keyCount += get16(part + 2 * i);
  if (pageLength < 2 || get16(page) != 2 * keyCount || pageLength < 2 + 2 * keyCount) bad();
  std::uint64_t totalUnits = 0;
  for (std::uint32_t i = 0; i < keyCount; ++i) totalUnits += get16(page + 2 + 2 * i);
  if (2 + 2 * std::uint64_t(keyCount) + 9 * totalUnits != pageLength) bad();
  std::uint64_t skip = 0;
  // Units are stored in key order, so the earlier counts say how many to pass over. With counts 1,
  // 1, 2 and `first` at 2, the units start at byte 2 + 6 + 9 * 2 = 26.
  for (std::uint32_t i = 0; i < first; ++i) skip += get16(page + 2 + 2 * i);
  const std::uint8_t* unit = page + 2 + 2 * keyCount + 9 * skip;
  for (std::uint32_t i = first; i < first + m; ++i) {
    const std::uint32_t count = get16(page + 2 + 2 * i);
    for (std::uint32_t u = 0; u < count; ++u, unit += 9) {
      QUnit q;
      // Units lie 9 bytes apart without alignment, so they are copied out instead of being read in
      // place.
      std::memcpy(&q, unit, 9);
      result.units.push_back(q);
    }
    // Marks where each stored key's units end in the joined list: two keys with 2 and 1 units give
    // 2 and 3.
    result.rangeEnds.push_back(result.units.size());
  }
  return result;
}
