/*
 * Renders fonts into a hash table of glyph shapes and writes that table, with side files of
 * smoothed patterns, to disk. buildDatabase drives it: addFont walks one font record size by size,
 * and addGlyph cuts each rendered character and enters its arle, often with a leading part of it,
 * into QFlex. Smoothed coverage of the same characters goes to the side sets picked by
 * wantedSmoothings. Nothing reaches the disk until every record is done, so a cancelled run leaves
 * the files alone. QFlex keeps a pointer to the font table, which therefore has to outlive it.
 */
#include "capture/patterns/db_build.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <tuple>

#include "capture/general/format.h"
#include "capture/patterns/arle_crc.h"
#include "capture/patterns/cut_processor.h"
#include "capture/patterns/font_ligatures.h"
#include "capture/patterns/glyph_renderer.h"
#include "capture/patterns/patterns_channels.h"
#include "capture/patterns/patterns_error.h"
#include "common/files/replace_file.h"

namespace {

// Build-time arle dumps carry no colour of their own.
constexpr std::uint32_t kNoColour = 0xFF000000;

}  // namespace

// The result equals the box width for 1, 2, 4 and 8, and addGlyph makes no kernel for those. For
// 3, 5 to 7 and anything above 8 it is smaller; a box of 6, for example, gives 4.
int kernelWidth(int boxWidth) {
  if (boxWidth <= 1) return 1;
  if (boxWidth <= 3) return 2;
  if (boxWidth <= 7) return 4;
  return 8;
}

QFlex::QFlex(std::uint32_t buckets, const QFontTable* fonts) : fonts_(fonts) {
  // With one bucket the divisor below would wrap from 0xFFFFFFFF + 1 to 0, and bucketOf would
  // divide by zero.
  QLET_ASSERT(buckets >= 2);
  buckets_.resize(buckets);
  // Rounding up keeps the largest CRC inside the table: for 16320 buckets the divisor is 263173,
  // and 0xFFFFFFFF / 263173 is 16319, the last index. Dividing also makes bucket numbers rise with
  // the CRC, which writeTo relies on for its order.
  divisor_ = std::uint32_t(0xFFFFFFFFu / buckets + 1);
}

// The CRC is compared first because it is cheap, but only equal bytes make a match, so different
// arles with one CRC stay separate entries. The pointer returned lasts until the next add, which
// may move the entries of the bucket.
const QFlex::Entry* QFlex::find(std::span<const std::uint8_t> arle, std::uint32_t crc) const {
  for (const Entry& e : buckets_[bucketOf(crc)])
    if (e.crc == crc && e.bytes.size() == arle.size() &&
        std::equal(arle.begin(), arle.end(), e.bytes.begin()))
      return &e;
  return nullptr;
}

// Units are appended without a check for duplicates; a caller that wants one unit per tail has to
// look first, as addGlyph does for kernels.
void QFlex::add(std::span<const std::uint8_t> arle, const QUnit& unit) {
  QLET_ASSERT(unit.isConsistent());
  using qlet::channels::flexIncludeSingle;
  if (const int level = flexIncludeSingle.level(); level >= qlet::kLogSummary) {
    const QArle view = QArle::borrowed(arle.data(), arle.data() + arle.size(), 0, 0);
    qlet::WriteLog(flexIncludeSingle, unit.text(fonts_) + ", " +
                                          (level >= qlet::kLogFast ? view.dump(0, 0, kNoColour)
                                                                   : view.describe(0, 0, kNoColour)));
  }
  const std::uint32_t crc = arleCrc(arle);
  if (const Entry* found = find(arle, crc)) {
    // find is const and so returns a const entry; the entry belongs to this non-const table, so
    // changing it here is allowed.
    const_cast<Entry*>(found)->units.push_back(unit);
    return;
  }
  auto& bucket = buckets_[bucketOf(crc)];
  // New entries go to the head of the list (the order of equal CRCs is not defined).
  bucket.insert(bucket.begin(), Entry{std::vector<std::uint8_t>(arle.begin(), arle.end()), crc, {unit}});
  // Counts distinct arles, not units: a merge returns before this line. writeTo sizes the file by
  // this number.
  ++count_;
}

void QFlex::forEach(const std::function<void(const Entry&)>& visit) const {
  for (const auto& bucket : buckets_)
    for (const Entry& e : bucket) visit(e);
}

// Sorts the units, then keeps all with tail 0 and just the first of each other tail. Tails 0, 0,
// 5, 5, 9 come out as 0, 0, 5, 9.
std::vector<QUnit> QFlex::finalUnits(std::vector<QUnit> units) {
  // QUnit is packed: unary plus reads each field by value instead of binding a misaligned reference.
  auto order = [](const QUnit& u) {
    // Clearing the lowest bit groups fonts in pairs, so 6 and 7 compare equal here and are told
    // apart only by the later +u.font. The negated offsets put larger ones first; widening to int
    // keeps the negation of -128 correct.
    return std::make_tuple(+u.tail, u.font & ~1u, +u.size, -int(u.offsetY), -int(u.offsetX), +u.font,
                           +u.character);
  };
  std::stable_sort(units.begin(), units.end(),
                   [&](const QUnit& a, const QUnit& b) { return order(a) < order(b); });
  // Tail is the first sort key, so a last unit with tail 0 means that all are 0 and there is
  // nothing to thin.
  if (units.empty() || units.back().tail == 0) return units;
  std::vector<QUnit> kept;
  // Starts at -1, which no tail can equal. Comparing with the previous tail is enough because the
  // sort has put equal tails next to each other.
  int lastTail = -1;
  for (const QUnit& u : units) {
    if (u.tail == 0) {
      kept.push_back(u);
    } else if (u.tail != lastTail) {
      kept.push_back(u);
      lastTail = u.tail;
    }
  }
  return kept;
}

// Units are thinned before anything is counted, since the number of keys an entry takes depends on
// how many units remain.
void QFlex::writeTo(QPatBuild& writer, const std::string& path, const QFontTable& fonts) const {
  // Entries in CRC order with their final units.
  struct Key {
    std::uint32_t crc;
    std::vector<QUnit> units;
  };
  std::vector<Key> keys;
  keys.reserve(count_);
  for (const auto& bucket : buckets_) {
    const std::size_t first = keys.size();
    for (const Entry& e : bucket) keys.push_back({e.crc, finalUnits(e.units)});
    // Sorting each bucket's stretch alone puts the whole list in CRC order, because every CRC in a
    // bucket is lower than those in the next one. Entries with equal CRCs keep their bucket order.
    std::stable_sort(keys.begin() + std::ptrdiff_t(first), keys.end(),
                     [](const Key& a, const Key& b) { return a.crc < b.crc; });
  }
  // The usual bucket count, raised until no bucket holds more than 256 keys (which the
  // file cannot hold).
  QBucketing bucketing = QBucketing::forArles(count_);
  // Each round recounts all keys under the new bucketing, as the keys of a crowded bucket spread
  // out differently. The count doubles up to kMaxBuckets; if a bucket is still too full there, the
  // error is raised before the writer opens the path.
  while (true) {
    std::vector<std::uint32_t> perBucket(bucketing.n, 0);
    std::uint32_t most = 0;
    for (const Key& k : keys)
      most = std::max(
          most, perBucket[bucketing.bucket(k.crc)] += std::uint32_t(QPatBuild::keysFor(k.units.size())));
    if (most <= kMaxKeysPerBucket) break;
    if (bucketing.n >= kMaxBuckets) patterns::raiseFileError(patterns::kFontDatabaseTooLarge, path);
    bucketing = QBucketing::forBuckets(std::min(kMaxBuckets, bucketing.n * 2));
  }
  writer.open(path, count_, fonts, bucketing.n);
  for (const Key& k : keys) writer.addKey(k.units, k.crc);
  writer.finish();
}

// Enters up to two arles per glyph: the kernel, made of its leading columns, and then the whole.
// The unit is taken by value, so the offsets and tail set here do not reach the caller.
void addGlyph(QFlex& flex, const QBitmap& glyph, QUnit unit) {
  const QArle arle = cutGlyph(glyph);
  // A glyph without black pixels, such as a blank, leaves no entry at all.
  if (arle.isEmpty()) return;
  const QArleBox box = arle.box();
  unit.offsetX = std::int8_t(arle.originX() - QGlyphRenderer::kReferenceX);
  unit.offsetY = std::int8_t(arle.originY() - QGlyphRenderer::kReferenceY);
  const int w = box.width;
  const int d = kernelWidth(w);
  if (d < w) {
    QArleReader reader(arle, 0, 0);
    reader.skipColumn();
    reader.advanceToColumn(d - 1);
    // Holds only while the reader is short of the last column, w - 1. With w = 9 and the reader at
    // column 7, 8 < 9 holds and a kernel is made; at column 8 no column would be left for the
    // tail.
    if (reader.x() + 1 < w) {
      const QArle kernel = reader.prefix();
      if (qlet::channels::deltaArle.enabled())
        qlet::channels::deltaArle.Print("Arle %s", kernel.dump(0, 0, kNoColour));
      // The tail is the number of arle bytes after the kernel, reduced to fit a byte: 300 bytes
      // give 44.
      unit.tail = std::uint8_t((reader.endPosition() - reader.position()) % 256);
      const QFlex::Entry* known = flex.find(kernel.bytes(), arleCrc(kernel.bytes()));
      // One unit per kernel and tail is enough, as finalUnits would thin the rest anyway. The
      // first glyph added therefore represents the later ones with the same beginning and tail.
      const bool sameTail = known && std::any_of(known->units.begin(), known->units.end(),
                                                 [&](const QUnit& u) { return u.tail == unit.tail; });
      if (!sameTail) flex.add(kernel.bytes(), unit);
    }
  }
  // The same unit may have just served the kernel, so its tail has to be reset; 0 is what
  // finalUnits takes as the mark of a whole glyph.
  unit.tail = 0;
  flex.add(arle.bytes(), unit);
}

// Reads the tables of whichever face the font system has selected, so the caller selects it first.
// Without a cmap or GSUB table the result is empty.
std::vector<FaceLigature> faceLigatures(FontSystem& fonts, const QByteSet& chars) {
  std::vector<FaceLigature> found;
  const std::vector<std::uint8_t> cmap = fonts.fontTable(sfntTag("cmap"));
  const std::vector<std::uint8_t> gsub = cmap.empty() ? cmap : fonts.fontTable(sfntTag("GSUB"));
  if (gsub.empty()) return found;
  for (const FontLigature& ligature : fontLigatures(cmap, gsub)) {
    if (ligature.characters.size() > kMaxLigatureLength) continue;
    std::string text;
    for (const char32_t c : ligature.characters)
      if (c > 0 && c < 0x80 && chars.has(unsigned(c))) text.push_back(char(c));
    // A shorter text means that a character was left out above, and the ligature is dropped whole.
    // Without 'i' in the set, ffi would otherwise be filed as "ff".
    if (text.size() == ligature.characters.size()) found.push_back({ligature.glyph, text});
  }
  return found;
}

// Progress is asked once per size, before rendering, so a cancellation takes effect between sizes.
// What was added until then stays in the table and the side sets, and the caller has to discard
// them.
bool addFont(QFlex& flex, FontSystem& fonts, const QFontTable& table, const QFontRecord& record,
             const BuildProgress& progress, std::span<SidePatternBuild> sides) {
  using qlet::channels::databaseBuild;
  const int level = databaseBuild.level();
  if (level >= qlet::kLogSummary)
    qlet::WriteLog(databaseBuild, qlet::Format("AddCube for %s\n", record.desc.longName()));
  QGlyphRenderer renderer(fonts, record);
  std::optional<std::vector<FaceLigature>> ligatures;  // read with the face's first size
  for (unsigned s = 1; s < 256; ++s) {
    if (!record.sizes.has(s)) continue;
    char text[256];
    std::snprintf(text, sizeof text, "%d of %d fonts done.\nProcessing %s, pitch %s", int(record.number),
                  int(table.count()), record.desc.name().c_str(), sizeText(QSize(s)).c_str());
    if (progress && !progress(text)) {
      if (level >= qlet::kLogFast) databaseBuild.Put("AddCube aborted\n");
      return false;
    }
    for (renderer.start(QSize(s), record.chars); renderer.hasGlyph(); renderer.nextCharacter()) {
      if (level >= qlet::kLogFast)
        databaseBuild.Print("Char '%c'/%3d, size %s\n", renderer.character(), renderer.character(),
                            sizeText(QSize(s)));
      QUnit unit;
      unit.font = record.number;
      unit.character = std::uint8_t(renderer.character());
      unit.size = QSize(s);
      unit.sizeX = std::uint8_t(renderer.advance());
      unit.sizeY = std::uint8_t(renderer.textHeight());
      addGlyph(flex, renderer.bitmap(), unit);
      for (SidePatternBuild& side : sides)
        side.add(record.number, unit.character, unit.size, fonts.coverageGlyph(unit.character, side.smoothing()),
                 renderer.textHeight());
    }
    // The face's ligature glyphs, drawn only smoothed: programs that shape text lay out with the
    // face's own advances, as smoothing programs do; a monochrome screen shows separate glyphs.
    if (sides.empty()) continue;
    // The optional tells "not read yet" from "read and empty", so a face without ligatures is not
    // searched again at each size.
    if (!ligatures) ligatures = faceLigatures(fonts, record.chars);
    for (const FaceLigature& ligature : *ligatures)
      for (SidePatternBuild& side : sides)
        side.add(record.number, ligature.characters, QSize(s), fonts.glyphCoverage(ligature.glyph, side.smoothing()),
                 renderer.textHeight());
  }
  if (level >= qlet::kLogFast) databaseBuild.Put("AddCube done\n");
  return true;
}

bool sidePatternsWanted(const SettingReader& readSetting) {
  const std::string value = readSetting ? readSetting("Recognition|Greyscale") : std::string();
  // A missing or empty setting means on. Text that does not begin with a number converts to 0 and
  // so means off.
  return value.empty() || std::strtol(value.c_str(), nullptr, 10) != 0;
}

namespace {

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // The added blank ends the last word, which would otherwise never be stored. "RGB, bgr" gives
  // "rgb" and "bgr"; the separators in a row give no empty word.
  for (const char c : text + ' ') {
    if (c == ' ' || c == ',' || c == ';' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    }
  }
  return words;
}

}  // namespace

// Collects hinting modes and pixel models separately, then takes every known smoothing whose two
// parts are both listed. This can give pairs the platform list does not hold itself: hinting A
// with model 1 and B with model 2 also admit A with model 2, if everySmoothing has it.
std::vector<Smoothing> wantedSmoothings(const SettingReader& readSetting, std::span<const Smoothing> platform) {
  if (!sidePatternsWanted(readSetting)) return {};
  const auto setting = [&](const char* key) { return readSetting ? readSetting(key) : std::string(); };
  std::vector<Hinting> hintings;
  for (const Smoothing& s : platform)
    if (std::find(hintings.begin(), hintings.end(), s.hinting) == hintings.end()) hintings.push_back(s.hinting);
  std::vector<Hinting> named;
  for (const std::string& word : wordsOf(setting("Recognition|Hinting")))
    if (const std::optional<Hinting> h = hintingNamed(word); h && std::find(named.begin(), named.end(), *h) == named.end())
      named.push_back(*h);
  if (!named.empty()) hintings = named;

  std::vector<PixelModel> models;
  for (const Smoothing& s : platform)
    if (std::find(models.begin(), models.end(), s.model) == models.end()) models.push_back(s.model);
  const std::vector<std::string> orders = wordsOf(setting("Recognition|Subpixel"));
  if (!orders.empty()) {
    std::vector<PixelModel> subpixel;
    bool none = false;
    for (const std::string& word : orders) {
      none = none || word == "0" || word == "none";
      if (const std::optional<PixelModel> m = subpixelOrderNamed(word)) subpixel.push_back(*m);
    }
    // Only the three-channel models are replaced; the others stay as the platform has them. "none"
    // outweighs any order named beside it, so "rgb none" leaves no subpixel model. If no word is
    // known, the models stay untouched.
    if (none || !subpixel.empty()) {
      std::erase_if(models, [](PixelModel m) { return coverageChannels(m) == 3; });
      if (!none) models.insert(models.end(), subpixel.begin(), subpixel.end());
    }
  }
  std::vector<Smoothing> wanted;
  // Filtering this list fixes the order of the result and drops repeats, whatever the settings
  // repeat.
  for (const Smoothing& s : everySmoothing())
    if (std::find(models.begin(), models.end(), s.model) != models.end() &&
        std::find(hintings.begin(), hintings.end(), s.hinting) != hintings.end())
      wanted.push_back(s);
  return wanted;
}

bool buildDatabase(FontSystem& fonts, const std::string& path, const QFilter& filter,
                   const SettingReader& readSetting, const BuildProgress& progress,
                   const std::function<bool()>& loadDatabase) {
  // The answers to these stage reports are ignored; only the calls made inside addFont can cancel.
  auto report = [&](const char* text) { return !progress || progress(text); };
  report(kProgressInitializing);
  bool loaded = false;
  {
    // The inner block frees the table, the hash table and the side sets before loadDatabase runs.
    // Declared first, the font table is destroyed last, after the QFlex that points to it.
    const QFontTable table = QFontTable::build(fonts, filter, readSetting);
    report(kProgressEnumerating);
    QFlex flex(QFlex::kBuckets, &table);
    std::vector<SidePatternBuild> sides;
    for (const Smoothing& smoothing : wantedSmoothings(readSetting, fonts.smoothings()))
      sides.emplace_back(smoothing);
    bool cancelled = false;
    for (std::size_t n = 0; n < table.count() && !cancelled; ++n) {
      // Neighbouring numbers can share one record, seen by equal offsets; rendering it again would
      // add the same units twice.
      if (n > 0 && table.offsetOf(n) == table.offsetOf(n - 1)) continue;  // the same record again
      cancelled = !addFont(flex, fonts, table, table.record(n), progress, sides);
    }
    if (!cancelled) {
      report(kProgressFinalizing);
      for (const SidePatternBuild& side : sides) {
        const std::string sidePath = sidePatternPath(path, side.smoothing());
        const std::vector<std::uint8_t> image = side.fileImage(fontTableTag(table));
        if (!qlet::files::replaceFileContent(qlet::files::pathFromNative(sidePath), image))
          patterns::raiseFileError(patterns::kCantCreateFile, sidePath);
      }
      // The side files of smoothings this build does not write would be read with the new
      // database (a font table can come out the same): they go.
      for (const Smoothing& smoothing : everySmoothing())
        if (std::none_of(sides.begin(), sides.end(),
                         [&](const SidePatternBuild& side) { return side.smoothing() == smoothing; })) {
          std::error_code ignored;
          // The error code keeps a failed removal from throwing, and a file that does not exist is
          // no error here.
          std::filesystem::remove(qlet::files::pathFromNative(sidePatternPath(path, smoothing)), ignored);
        }
      QPatBuild writer;
      // Clamped first, since a negative or larger value would wrap in the 16-bit field.
      writer.setLogPixels(std::uint16_t(std::clamp(fonts.logPixelsY(), 0, 0xFFFF)));
      flex.writeTo(writer, path, table);
    }
    if (cancelled) {
      report(kProgressNotBuilt);
      return false;
    }
  }
  // Without a loader, a finished write counts as success.
  loaded = loadDatabase ? loadDatabase() : true;
  report(loaded ? kProgressBuilt : kProgressNotBuilt);
  return loaded;
}
