/*
 * Writes small pattern databases into the temp directory with QPatBuild and checks them in two
 * ways: byte by byte against the layout, and through QPatBase's look-ups. The path is mostly
 * writeDb, then readAll or QPatBase::load. writeDb fixes the creation date, so equal keys and
 * settings give equal files and whole files can be compared. The damage test patches a copy of a
 * good file at offsets taken from its own header and expects the reader to raise the one format
 * error.
 */
#include "capture/patterns/pat_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "capture/patterns/patterns_error.h"
#include "common/files/replace_file.h"

namespace {

namespace fs = std::filesystem;

std::string tempPath(const char* name) {
  return (fs::temp_directory_path() / name).string();
}

std::vector<std::uint8_t> readAll(const std::string& path) {
  // The header holds CR LF and 0x1A, which a text-mode stream on Windows would translate or take
  // for the end of the file.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void writeAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete before a reader opens it.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more shifted by
  // 24 would not fit.
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// The pixel size is the same for every unit made here, so two units compare unequal only through
// font, character, size or tail.
QUnit unit(std::uint16_t font, char c, QSize size, std::uint8_t tail = 0) {
  QUnit u;
  u.font = font;
  u.character = std::uint8_t(c);
  u.size = size;
  u.tail = tail;
  u.sizeX = 7;
  u.sizeY = 13;
  return u;
}

// The table ends up with three font numbers: 0 and 1 both mean Arial, 2 means Courier New. That is
// why units in these tests use fonts 0 and 2.
QFontTable twoFonts() {
  QFontTable t;
  QFontRecord a;
  a.desc.logFont.setFace("Arial");
  t.add(a);
  a.desc.logFont.setFace("Courier New");
  t.add(a);
  t.pad();
  return t;
}

// A file with these keys (CRC -> units), in CRC order.
void writeDb(const std::string& path, const std::multimap<std::uint32_t, std::vector<QUnit>>& keys,
             std::uint32_t buckets = 0, std::uint16_t logPixels = 0) {
  // The writer keeps a pointer to the table, so the table is declared first and outlives it.
  const QFontTable fonts = twoFonts();
  QPatBuild w;
  std::tm created{};
  // Years count from 1900 and months from 0, so 107 and 4 mean May 2007. The weekday is set by
  // hand because nothing here derives it; left at 0 it would name Sunday.
  created.tm_year = 107;
  created.tm_mon = 4;
  created.tm_mday = 5;
  created.tm_wday = 6;
  created.tm_hour = 14;
  created.tm_min = 5;
  created.tm_sec = 12;
  w.setCreationTime(created);
  w.setLogPixels(logPixels);
  w.open(path, keys.size(), fonts, buckets);
  // A multimap iterates in ascending CRC order, as addKey requires, and keeps entries of equal CRC
  // in the order they were inserted, which the look-up test relies on.
  for (const auto& [crc, units] : keys) w.addKey(units, crc);
  w.finish();
}

TEST(PatFile, BucketArithmetic) {
  EXPECT_EQ(QBucketing::forArles(0).n, 3u);
  // 47 / 16 is 2 and is raised to the minimum of 3; 48 / 16 is exactly 3, and 64 is the first
  // count to give 4.
  EXPECT_EQ(QBucketing::forArles(47).n, 3u);
  EXPECT_EQ(QBucketing::forArles(48).n, 3u);
  EXPECT_EQ(QBucketing::forArles(64).n, 4u);
  const QBucketing three = QBucketing::forArles(47);
  EXPECT_EQ(three.divisor, 0x55556u);
  // 0xFFFFFFFF / 0x55556 is 0x2FFF: bucket 2, the last of three, with key 0xFFF, the largest.
  // Without the + 1 in the divisor the highest CRCs would fall into a bucket past the end.
  EXPECT_EQ(three.bucket(0xFFFFFFFF), 2u);
  EXPECT_EQ(three.key(0xFFFFFFFF), 0xFFFu);
  for (std::uint32_t n : {3u, 7u, 1000u, 65536u, kMaxBuckets}) {
    const QBucketing b = QBucketing::forBuckets(n);
    EXPECT_LT(b.bucket(0xFFFFFFFF), n);
  }
}

TEST(PatFile, HeaderCarriesMagicDateAndOffsets) {
  const std::string path = tempPath("qlet_header.Pat");
  writeDb(path, {});
  const auto bytes = readAll(path);
  ASSERT_GE(bytes.size(), kPatHeadSize);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 60), kPatMagic);
  EXPECT_EQ(std::string(bytes.begin() + 60, bytes.begin() + 84), "Sat May 05 14:05:12 2007");
  EXPECT_EQ(bytes[84], '\r');
  EXPECT_EQ(bytes[85], '\n');
  EXPECT_EQ(bytes[86], 0x1A);
  // The range includes the DPI field at 88, which is zero because writeDb was given no DPI.
  for (std::size_t i = 87; i < 128; ++i) EXPECT_EQ(bytes[i], 0) << i;
  // Entry i of the offset table is at 128 + 4 * i, so the file end, entry 7, is at 156.
  EXPECT_EQ(get32(bytes, 128), 0u);
  EXPECT_EQ(get32(bytes, 132), 160u);
  EXPECT_EQ(get32(bytes, 136), 160u + 3 * 4);  // three font numbers (0, 1 repeating 0, 2)
  EXPECT_EQ(get32(bytes, 128 + 28), bytes.size());
  // No keys: three buckets, each with 32 zero index bytes and an empty page.
  const std::uint32_t s3 = get32(bytes, 140), s4 = get32(bytes, 144), s5 = get32(bytes, 148),
                      s6 = get32(bytes, 152);
  EXPECT_EQ(s4 - s3, 0u);
  // With n = 3 there are n + 1 = 4 page offsets and 3 index offsets of 4 bytes each. The index
  // part of an empty bucket is just its 16 two-byte counts, so the second one starts at 32.
  EXPECT_EQ(s5 - s4, 16u);
  EXPECT_EQ(s6 - s5, 12u);
  EXPECT_EQ(bytes.size() - s6, 96u);
  for (std::size_t i = s6; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0);
  EXPECT_EQ(get32(bytes, s5 + 4), 32u);
  EXPECT_FALSE(fs::exists(qlet::files::temporaryFileFor(path)));
}

// The DPI of the build sits at offset 88, little-endian, and is all that differs from a file
// of an earlier build, which has zeros there and loads as "unknown".
TEST(PatFile, HeaderRecordsTheDpiOfTheBuild) {
  const std::string earlier = tempPath("qlet_dpi_0.Pat");
  writeDb(earlier, {{0x12345678, {unit(0, 'a', 8)}}});
  const auto earlierBytes = readAll(earlier);
  // 96 and 144 fit in one byte; 0x1234 has two different bytes, so swapped bytes would show.
  for (std::uint16_t dpi : {96, 144, 0x1234}) {
    SCOPED_TRACE(dpi);
    const std::string path = tempPath("qlet_dpi.Pat");
    writeDb(path, {{0x12345678, {unit(0, 'a', 8)}}}, 0, dpi);
    auto bytes = readAll(path);
    ASSERT_EQ(bytes.size(), earlierBytes.size());
    EXPECT_EQ(bytes[88] | bytes[89] << 8, dpi);
    bytes[88] = bytes[89] = 0;
    EXPECT_EQ(bytes, earlierBytes);
    QPatBase db;
    db.load(path, false);
    EXPECT_EQ(db.logPixels(), dpi);
    db.close();
    EXPECT_EQ(db.logPixels(), 0);
  }
  QPatBase db;
  db.load(earlier, true);
  EXPECT_EQ(db.logPixels(), 0);
  EXPECT_EQ(db.lookup(0x12345678).units.size(), 1u);
}

TEST(PatFile, LookupFindsEveryKeyWithAndWithoutPreload) {
  const std::string path = tempPath("qlet_lookup.Pat");
  std::multimap<std::uint32_t, std::vector<QUnit>> keys;
  // A fixed seed gives the same CRCs on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 500; ++i) {
    std::vector<QUnit> units;
    for (int u = 0; u <= i % 3; ++u) units.push_back(unit(std::uint16_t(2 * (u % 2)), char('!' + i % 90), 8));
    keys.emplace(random(), units);
  }
  // Two arles with the same CRC; keys whose low bytes agree in other high-nibble groups.
  const QBucketing b = QBucketing::forArles(keys.size() + 4);
  keys.emplace(0x12345678, std::vector{unit(0, 'a', 8)});
  keys.emplace(0x12345678, std::vector{unit(2, 'b', 10)});
  // This test predicts the writer's bucketing: 500 random keys and the 4 added here give n = 504 /
  // 16 = 31 and divisor 33826. The quotient 0x7BFF is cut to 0x7000, the start of bucket 7. Adding
  // or removing a key above means adjusting the + 4.
  const std::uint32_t base = (0x40000000 / b.divisor) & ~0xFFFu;
  keys.emplace((base | 0x123) * b.divisor, std::vector{unit(0, 'c', 8)});
  keys.emplace((base | 0x223) * b.divisor, std::vector{unit(0, 'd', 8)});
  writeDb(path, keys);

  for (bool preload : {false, true}) {
    QPatBase db;
    db.load(path, preload);
    EXPECT_EQ(db.bucketing().n, b.n);
    EXPECT_EQ(db.fontTable().count(), 3u);
    EXPECT_EQ(db.fileLength(), fs::file_size(path));
    for (const auto& [crc, units] : keys) {
      const QPatLookup found = db.lookup(crc);
      ASSERT_FALSE(found.empty());
      // Every unit of the key is among the returned ones (other arles may share the key).
      for (const QUnit& u : units)
        EXPECT_NE(std::find(found.units.begin(), found.units.end(), u), found.units.end());
    }
    const QPatLookup same = db.lookup(0x12345678);
    ASSERT_EQ(same.rangeEnds.size(), 2u);
    EXPECT_EQ(same.units[0].character, 'a');
    EXPECT_EQ(same.units[1].character, 'b');
    const QPatLookup c = db.lookup((base | 0x123) * b.divisor);
    // The 'd' key shares the low byte 0x23 and differs only in the high nibble, so a reader that
    // ignored the nibble would return two units.
    ASSERT_EQ(c.units.size(), 1u);
    EXPECT_EQ(c.units[0].character, 'c');
  }
}

TEST(PatFile, ArleWithMoreUnitsThanAKeyHoldsIsSplit) {
  const std::string path = tempPath("qlet_split.Pat");
  std::vector<QUnit> many(70000, unit(0, 'l', 8));
  // A distinct last unit shows that the tail after the first 65535 units is kept and comes last:
  // 70000 units need (70000 + 65534) / 65535 = 2 keys.
  many.back().character = 'I';
  writeDb(path, {{0x80000000u, many}});
  QPatBase db;
  db.load(path, false);
  const QPatLookup found = db.lookup(0x80000000u);
  EXPECT_EQ(found.rangeEnds.size(), 2u);
  EXPECT_EQ(found.units.size(), 70000u);
  EXPECT_EQ(found.units.back().character, 'I');
}

TEST(PatFile, UnfinishedBuildLeavesThePreviousFile) {
  const std::string path = tempPath("qlet_keep.Pat");
  writeDb(path, {{5u, {unit(0, 'x', 8)}}});
  const auto before = readAll(path);
  {
    const QFontTable fonts = twoFonts();
    QPatBuild w;
    w.open(path, 10, fonts);
    w.addKey(std::vector{unit(0, 'y', 8)}, 7);
    EXPECT_TRUE(fs::exists(qlet::files::temporaryFileFor(path)));
  }  // destroyed without finish: cancelled
  EXPECT_FALSE(fs::exists(qlet::files::temporaryFileFor(path)));
  EXPECT_EQ(readAll(path), before);
}

// True only if the load or a look-up raises kBadFontDatabase; another patterns::Error gives false.
// Every key of every bucket is looked up, because damage inside a page may surface only when that
// page is read.
bool isBadFormat(const std::string& path, bool preload) {
  try {
    QPatBase db;
    db.load(path, preload);
    for (std::uint32_t b = 0; b < db.bucketing().n; ++b)
      for (std::uint32_t k = 0; k < 4096; k += 1) {
        // The product is the smallest CRC with this bucket and key. It is formed in 64 bits
        // because it can pass 32: with 1000 buckets the divisor is 1049 and the last product
        // 4296702951, which would wrap to another bucket.
        const std::uint64_t crc = (std::uint64_t(b) << 12 | k) * db.bucketing().divisor;
        if (crc <= 0xFFFFFFFF) db.lookup(std::uint32_t(crc));
      }
  } catch (const patterns::Error& e) {
    return e.is(patterns::kBadFontDatabase);
  }
  return false;
}

TEST(PatFile, DamagedFilesAreRefused) {
  const std::string good = tempPath("qlet_good.Pat");
  std::multimap<std::uint32_t, std::vector<QUnit>> keys;
  for (std::uint32_t i = 0; i < 100; ++i)
    keys.emplace(i * 0x02000000u + i, std::vector{unit(0, 'a', 8), unit(2, 'b', 8)});
  writeDb(good, keys);
  const auto bytes = readAll(good);
  // The undamaged file has to pass first, otherwise a refusal below would prove nothing about the
  // damage.
  ASSERT_FALSE(isBadFormat(good, false));
  const std::uint32_t s3 = get32(bytes, 140), s4 = get32(bytes, 144), s5 = get32(bytes, 148),
                      s6 = get32(bytes, 152);

  struct Case {
    const char* what;
    // Edits the copy in place. Header entries are patched at 128 + 4 * section, so 140 is the
    // start of section 3 and 156 the file end. Moving section 5 back by 4 turns the 7 page and 6
    // index offsets of this file into 6 and 7.
    std::function<void(std::vector<std::uint8_t>&)> damage;
  } cases[] = {
      {"magic differs in one byte", [](auto& b) { b[7] ^= 1; }},
      {"table decreases", [](auto& b) { put32(b, 140, get32(b, 136) - 1); }},
      {"section 1 inside the header", [](auto& b) { put32(b, 132, 100); }},
      {"file end beyond the file", [](auto& b) { put32(b, 156, get32(b, 156) + 10); }},
      {"truncated", [](auto& b) { b.resize(b.size() - 5); }},
      {"truncated header", [](auto& b) { b.resize(100); }},
      {"font index not a multiple of 4", [](auto& b) { put32(b, 136, get32(b, 136) - 1); }},
      {"font index beyond the data", [](auto& b) { put32(b, 160 + 8, 0x7FFFFFF0); }},
      {"page offsets not one more than index offsets", [=](auto& b) { put32(b, 148, s5 - 4); }},
      {"page offset decreasing", [=](auto& b) { put32(b, s4 + 4, 0xFFFFFF); }},
      {"last page offset not section 3's length", [=](auto& b) { put32(b, s5 - 4, s4 - s3 - 1); }},
      {"index offset outside section 6", [=](auto& b) { put32(b, s5, 0x7FFFFFFF); }},
      {"key count beyond section 6", [=](auto& b) { b[s6] = 0xFF; }},
      {"page count field wrong", [=](auto& b) { b[s3] ^= 2; }},
      {"unit count too large for the page", [=](auto& b) { b[s3 + 2] = 0xFF; }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so damages do not add up.
    auto damaged = bytes;
    c.damage(damaged);
    const std::string path = tempPath("qlet_bad.Pat");
    writeAll(path, damaged);
    EXPECT_TRUE(isBadFormat(path, false)) << c.what;
    EXPECT_TRUE(isBadFormat(path, true)) << c.what;
  }
}

TEST(PatFile, MissingFileIsFileNotFound) {
  QPatBase db;
  try {
    db.load(tempPath("qlet_no_such.Pat"), false);
    // Reached only if load returns normally, which must fail the test rather than pass unnoticed.
    FAIL();
  } catch (const patterns::Error& e) {
    EXPECT_TRUE(e.is(patterns::kFileNotFound));
  }
}

}  // namespace
