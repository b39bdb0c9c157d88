#include "capture/patterns/font_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "capture/general/app_error.h"
#include "capture/general/format.h"
#include "capture/patterns/face_aliases.h"
#include "capture/patterns/patterns_channels.h"

std::string LogFont::face() const {
  // The length is bounded by the field size, so a name that fills the field without a terminating
  // zero is still read correctly.
  return std::string(faceName, strnlen(faceName, sizeof faceName));
}

// Copies at most one byte less than the field holds, so the last byte stays zero and a longer name
// is cut. The field is cleared before the copy, so `name` must not be a view of this same field.
void LogFont::setFace(std::string_view name) {
  std::memset(faceName, 0, sizeof faceName);
  std::memcpy(faceName, name.data(), std::min(name.size(), sizeof faceName - 1));
}

std::string QFontDesc::name() const {
  const std::string face = logFont.face();
  // A face that already ends in " Bold" does not get the word twice: "Arial Bold" at weight 700
  // stays "Arial Bold".
  const bool nameSaysBold = face.size() > 4 && face.ends_with(" Bold");
  return face + (bold() && !nameSaysBold ? " Bold" : "") + (italic() ? " Italic" : "") +
         (underlined() ? " Underlined" : "");
}

std::string QFontDesc::longName() const {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%s,%s%s%s%s%s, height %d, weight %d, charset %d",
                logFont.face().c_str(), bold() ? " Bold" : "", italic() ? " Italic" : "",
                underlined() ? " Underlined" : "", type & kTrueTypeFontType ? " TTF" : "",
                type & kRasterFontType ? " Raster" : "", int(logFont.height), int(logFont.weight),
                int(logFont.charSet));
  return buffer;
}

std::size_t QFontRecord::storedLength() const {
  // 66 bytes precede the description, and 543 are its bytes before the face name (542) plus one
  // for the terminating zero. For "Arial" this gives 66 + 543 + 5 = 614.
  return 66 + 543 + strnlen(desc.logFont.faceName, 31);
}

QFontTable QFontTable::load(std::vector<std::uint8_t> index, std::vector<std::uint8_t> data) {
  // Font numbers are 16 bits wide, hence the limit of 65536 entries.
  if (index.size() % 4 != 0 || index.size() / 4 > 65536) throw FontTableFormatError{};
  QFontTable table;
  table.index_.resize(index.size() / 4);
  for (std::size_t i = 0; i < table.index_.size(); ++i) {
    const std::uint32_t offset = std::uint32_t(index[4 * i]) | std::uint32_t(index[4 * i + 1]) << 8 |
                                 std::uint32_t(index[4 * i + 2]) << 16 |
                                 std::uint32_t(index[4 * i + 3]) << 24;
    // The sum is formed in 64 bits; in 32 bits an offset near the top of the range would wrap to a
    // small number and pass the test.
    if (std::uint64_t(offset) + sizeof(QFontRecord) > data.size()) throw FontTableFormatError{};
    table.index_[i] = offset;
  }
  table.data_ = std::move(data);
  return table;
}

// Returns a copy of a full-size record although the stored one may be shorter: after a one-letter
// face the last 30 bytes are whatever follows in the block. The zero stored with the name keeps
// face() from reading them. A number outside the index throws std::out_of_range.
QFontRecord QFontTable::record(std::size_t number) const {
  QFontRecord r;
  const std::uint32_t offset = index_.at(number);
  std::memcpy(&r, data_.data() + offset, sizeof r);
  r.desc.logFont.faceName[31] = 0;
  return r;
}

namespace {

// One byte of a per-size metric table of the record at `offset`, read in place.
int metricAt(const std::vector<std::uint8_t>& data, std::uint32_t offset, std::size_t table, QSize code) {
  // The tables begin at size code 1, hence the - 1. Code 0 has no byte here and must be answered
  // by the caller.
  const std::size_t at = offset + offsetof(QFontRecord, desc) + table + code - 1;
  return at < data.size() ? data[at] : 0;
}

}  // namespace

int QFontTable::spaceWidthOf(std::size_t number, QSize code) const {
  // The number is tested before the code, so an unknown font gives 0 even at code 0, while a known
  // font gives 1 there, as QFontDesc::spaceWidthOf() does.
  if (number >= index_.size()) return 0;
  if (code == 0) return 1;
  return metricAt(data_, index_[number], offsetof(QFontDesc, spaceWidth), code);
}

int QFontTable::textHeightOf(std::size_t number, QSize code) const {
  if (number >= index_.size()) return 0;
  if (code == 0) return 10;
  return metricAt(data_, index_[number], offsetof(QFontDesc, textHeight), code);
}

std::vector<std::uint8_t> QFontTable::indexBytes() const {
  std::vector<std::uint8_t> out;
  out.reserve(index_.size() * 4);
  // Shifting out the low byte first makes the result independent of the machine's byte order and
  // matches what load() reassembles.
  for (std::uint32_t v : index_)
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(v >> shift));
  return out;
}

std::uint16_t QFontTable::add(const QFontRecord& record) {
  // With an odd count, a font that is not underlined first repeats the last offset as a filler, so
  // that it lands on an even number. After one font at 0, the next plain font gets 2 and number 1
  // reads the same record as 0; an underlined font would take 1 itself.
  if (index_.size() % 2 == 1 && !record.desc.underlined()) index_.push_back(index_.back());
  const auto number = std::uint16_t(index_.size());
  QFontRecord stored = record;
  stored.number = number;
  const std::size_t length = stored.storedLength();
  // The offset must be taken before the bytes are appended, while the block's size is still the
  // start of the new record.
  index_.push_back(std::uint32_t(data_.size()));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&stored);
  data_.insert(data_.end(), bytes, bytes + length);
  return number;
}

// Extends the block just far enough for the record with the highest offset; a block already long
// enough is left alone. A single record with a one-letter face grows from 610 to 640 bytes.
void QFontTable::pad() {
  if (index_.empty()) return;
  std::uint32_t last = 0;
  for (std::uint32_t v : index_) last = std::max(last, v);
  if (data_.size() < std::size_t(last) + sizeof(QFontRecord))
    data_.resize(std::size_t(last) + sizeof(QFontRecord), 0);
}

std::string selectFontAt(FontSystem& fonts, const QFontDesc& desc, QSize code) {
  // Height and width are set on a copy, so the description keeps its own values while it is tried
  // at many sizes.
  LogFont lf = desc.logFont;
  logFontSizeOf(code, fonts.logPixelsY(), lf.height, lf.width);
  return fonts.selectFont(lf);
}

bool measureMetrics(FontSystem& fonts, QFontDesc& desc, const QByteSet& sizes, std::string* chosenFace) {
  const std::string face = desc.logFont.face();
  for (unsigned s = 1; s < 256; ++s) {
    if (sizes.has(s)) {
      // The selection has to come before the extents below, which measure the current font. On a
      // mismatch the function returns at once, leaving the metrics of the remaining sizes unset.
      const std::string chosen = selectFontAt(fonts, desc, QSize(s));
      if (chosen != face) {
        if (chosenFace) *chosenFace = chosen;
        return false;
      }
      const int wide = fonts.textExtent("O        O").cx;
      const int narrow = fonts.textExtent("OO").cx;
      // The difference is the width of eight spaces, since the two letters cancel out. Adding 5
      // rounds a remainder of 3 or more up: 26 gives 31 / 8 = 3, and 27 gives 32 / 8 = 4.
      desc.spaceWidth[s - 1] = std::uint8_t((wide - narrow + 5) / 8);
      desc.textHeight[s - 1] = std::uint8_t(fonts.textExtent("0A_^|{;%").cy & 0xFF);
    } else {
      // Sizes outside the set get the same values that the accessors return for code 0.
      desc.spaceWidth[s - 1] = 1;
      desc.textHeight[s - 1] = 10;
    }
  }
  return true;
}

namespace {

using qlet::kLogFast;
using qlet::kLogHard;
using qlet::kLogSummary;

// Font enumeration traces cost a level look-up when the channel is off.
void traceAtLeast(int level, std::string_view text) {
  if (qlet::channels::fontEnum.level() >= level) qlet::WriteLog(qlet::channels::fontEnum, text);
}

std::string styleText(const LogFont& lf) {
  // The two empty arguments stand where longName() prints the TTF and Raster marks; a LogFont
  // carries no type flags.
  return qlet::Format("%s,%s%s%s%s%s, height %d, width %d, weight %d, charset %d", lf.face(),
                      lf.weight >= 700 ? " Bold" : "", lf.italic ? " Italic" : "", lf.underline ? " Underlined" : "",
                      "", "", int(lf.height), int(lf.width), int(lf.weight), int(lf.charSet));
}

bool startsWith(const LogFont& lf, const char* prefix) {
  return lf.face().starts_with(prefix);
}

// One enumeration of the installed fonts for one character set, with the merging of
// styles into descriptions.
class Enumeration {
 public:
  Enumeration(FontSystem& fonts, const QFilter& filter, const SettingReader& readSetting, QFontTable& table,
              int pass)
      : fonts_(fonts), filter_(filter), readSetting_(readSetting), table_(table), pass_(pass) {}

  // The faces the enumeration listed but the system draws as another face.
  const std::vector<std::string>& drawnAsAnother() const { return drawnAsAnother_; }

  // Goes through the families of one character set. merge() holds a description back until a
  // different one arrives, so the last one is still waiting after the loop and is emitted there.
  void run(std::uint8_t charSet) {
    for (const FontStyle& family : fonts_.families(charSet)) {
      if (!(family.type & (kRasterFontType | kTrueTypeFontType))) continue;
      traceAtLeast(kLogHard, qlet::Format("%s\n", styleText(family.logFont)));
      std::vector<FontStyle> styles = fonts_.styles(family.logFont);
      // A family that lists no styles is treated as its own single style.
      if (styles.empty()) styles.push_back(family);
      for (const FontStyle& style : styles) {
        if (!(style.type & (kRasterFontType | kTrueTypeFontType))) continue;
        traceAtLeast(kLogHard, qlet::Format("  %s\n", styleText(style.logFont)));
        // A raster style's size comes from its character height; a style that reports another
        // cell height than it draws would file its patterns under a wrong size.
        if ((style.type & kRasterFontType) && style.logFont.height != style.charHeight) {
          traceAtLeast(kLogFast, qlet::Format("QFontTable::QFontTable, %s: height %d, character height %d, skipped\n",
                                              style.logFont.face(), int(style.logFont.height), int(style.charHeight)));
          continue;
        }
        QFontDesc desc;
        desc.type = style.type;
        desc.logFont = style.logFont;
        const std::string face = desc.logFont.face();
        desc.logFont.setFace(face);  // zero-padded to 32 bytes
        QByteSet sizes;
        // A raster style contributes the one size it was drawn for, and a TrueType style the whole
        // range 1 to 31, which filterStep() later narrows.
        if (style.type & kRasterFontType)
          sizes.add(sizeFromPixelHeight(style.charHeight - style.internalLeading, fonts_.logPixelsY()));
        else
          sizes.addRange(1, 31);
        merge(desc, sizes);
      }
    }
    traceAtLeast(kLogHard, qlet::Format("%s, %sall\n", pending_ ? pending_->logFont.face() : std::string(),
                                        pending_ ? "C" : "NoC"));
    if (pending_) emit(*pending_, pendingSizes_);
    pending_.reset();
  }

 private:
  // Compares a style with the one held back. Equal type, weight, slant and face mean another size
  // of the same font, so the sizes are united: raster styles of 11 and 13 pixels become one
  // description with sizes 8 and 10. Otherwise the held one is emitted and replaced. Underlined
  // styles are dropped, as emit() makes the underlined twins itself.
  void merge(const QFontDesc& desc, const QByteSet& sizes) {
    if (desc.underlined()) return;
    if (!pending_) {
      pending_ = desc;
      pendingSizes_ = sizes;
      boldSeen_ = italicSeen_ = false;
      return;
    }
    // `p` refers into pending_, so what is needed from it must be read before pending_ is
    // overwritten at the end.
    const QFontDesc& p = *pending_;
    const bool sameFace = p.logFont.face() == desc.logFont.face();
    if (p.type == desc.type && p.logFont.weight == desc.logFont.weight && p.italic() == desc.italic() &&
        sameFace) {
      pendingSizes_ |= sizes;
      return;
    }
    emit(p, pendingSizes_);
    const bool pendingRaster = p.type & kRasterFontType;
    const bool pendingBold = p.bold(), pendingItalic = p.italic();
    // This runs on leaving a raster face, when its listed styles are known. Leaving a plain
    // Courier for Courier New emits Courier, then a made-up bold, then a made-up italic, all with
    // the held sizes.
    if (pendingRaster && (!sameFace || p.type != desc.type)) {
      // Raster faces come in few styles; make up the bold and italic ones GDI would
      // synthesise, so that text in them can be recognised too.
      if (!pendingBold && !boldSeen_) {
        QFontDesc bold = p;
        bold.logFont.italic = 0;
        bold.logFont.weight = 700;
        emit(bold, pendingSizes_);
      }
      if (!pendingItalic && !italicSeen_) {
        QFontDesc italic = p;
        italic.logFont.italic = 1;
        if (italic.logFont.weight >= 600) italic.logFont.weight = 400;
        emit(italic, pendingSizes_);
      }
    }
    // The seen flags survive only between raster styles of one face. If bold is followed by
    // italic, boldSeen_ stays set, and no second bold is made up when the face ends.
    const bool carry = pendingRaster && (desc.type & kRasterFontType) && sameFace;
    boldSeen_ = carry && (boldSeen_ || pendingBold);
    italicSeen_ = carry && (italicSeen_ || pendingItalic);
    pending_ = desc;
    pendingSizes_ = sizes;
  }

  // Sends a description through the filter, followed by its twin. The plain one must go first:
  // add() gives it an even number and the underlined twin the odd number after it. For Terminal
  // and Lucida Console the twin is bold instead, so it takes an even number of its own.
  void emit(const QFontDesc& desc, const QByteSet& sizes) {
    filterStep(desc, sizes);
    QFontDesc twin = desc;
    if (startsWith(desc.logFont, "Terminal") || startsWith(desc.logFont, "Lucida Console"))
      twin.logFont.weight = 700;
    else
      twin.logFont.underline = 1;
    filterStep(twin, sizes);
  }

  void filterStep(const QFontDesc& desc, const QByteSet& descSizes) {
    const std::string face = desc.logFont.face();
    if (!filter_.match(face, desc.bold(), desc.italic(), desc.underlined(), pass_)) return;
    QByteSet sizes = descSizes;
    // A program asks for a point size and the system draws a raster face with its nearest
    // strike, which on a scaled desktop has none of the listed sizes: every strike goes in.
    // Terminal faces are known by their cells instead.
    if (!(desc.type & kRasterFontType) || face.starts_with("Terminal")) sizes &= filter_.sizes;
    if (face.starts_with("Terminal")) {
      const QSize cell = cellCode(desc.logFont.width, desc.logFont.height);
      if (cell) sizes.add(cell);
    } else if (face.starts_with("Lucida Console") && readSetting_) {
      const std::string key = std::string("Fonts ") + (fonts_.isNtPlatform() ? "NT" : "9x") + "|" + face +
                              (desc.logFont.weight > 400 ? " Bold" : "");
      const std::string cells = readSetting_(key);
      std::size_t pos = 0;
      while (pos <= cells.size()) {
        std::size_t comma = cells.find(',', pos);
        if (comma == std::string::npos) comma = cells.size();
        if (const QSize cell = cellCodeFromText(std::string_view(cells).substr(pos, comma - pos)))
          sizes.add(cell);
        pos = comma + 1;
      }
    }
    if (sizes.empty()) return;
    addRecord(desc, sizes);
  }

  void addRecord(const QFontDesc& desc, const QByteSet& sizes) {
    const std::string face = desc.logFont.face();
    for (std::size_t n = 0; n < table_.count(); ++n) {
      const QFontRecord r = table_.record(n);
      const LogFont& a = r.desc.logFont;
      const LogFont& b = desc.logFont;
      if (r.desc.type == desc.type && a.weight == b.weight && a.width == b.width && a.italic == b.italic &&
          a.underline == b.underline && a.strikeOut == b.strikeOut && a.face() == face)
        return;
    }
    QFontRecord record;
    record.desc = desc;
    record.sizes = sizes;
    record.chars = filter_.chars;
    std::string chosen;
    if (!measureMetrics(fonts_, record.desc, sizes, &chosen)) {
      // The system drew another face in its place (a substitute or an alias): its patterns
      // belong to that face, which the table takes in the alias step.
      traceAtLeast(kLogFast, qlet::Format("QFontTable::QFontTable, %s is drawn as %s, not added\n", face, chosen));
      if (std::find(drawnAsAnother_.begin(), drawnAsAnother_.end(), face) == drawnAsAnother_.end())
        drawnAsAnother_.push_back(face);
      return;
    }
    traceAtLeast(kLogFast, qlet::Format("+ %s, sizes %s\n", desc.longName(), sizeListText(sizes)));
    table_.add(record);
  }

  FontSystem& fonts_;
  const QFilter& filter_;
  const SettingReader& readSetting_;
  QFontTable& table_;
  int pass_;
  std::optional<QFontDesc> pending_;
  QByteSet pendingSizes_;
  bool boldSeen_ = false;
  bool italicSeen_ = false;
  std::vector<std::string> drawnAsAnother_;
};

// The alias step of a pass: the faces the system draws for the names the pass asks for (its
// exact and prefix patterns, the substitute names it matches, the faces it listed that came out
// as another face) are enumerated too, as if the pass named them, unless the pass's patterns
// already take them or "Exclude" refuses them. So "Microsoft Sans Serif" in the filter brings
// Liberation Sans into the table on a system that draws one for the other.
void addFacesDrawnForAliases(FontSystem& fonts, const QFilter& filter, const SettingReader& readSetting,
                             QFontTable& table, int pass, const std::vector<std::string>& drawnAsAnother) {
  std::vector<std::string> names = namesAskedFor(filter, pass, fonts.substituteNames());
  for (const std::string& face : drawnAsAnother)
    if (std::find(names.begin(), names.end(), face) == names.end()) names.push_back(face);
  auto matchesAny = [](const std::vector<FacePattern>& patterns, const std::string& face) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const FacePattern& p) { return p.matches(face); });
  };
  QFilter drawnFaces = filter;
  drawnFaces.include[pass].clear();
  for (const FaceAlias& alias : resolveAliases(fonts, names, filter.charSet)) {
    const bool taken = matchesAny(filter.include[pass], alias.drawn) || matchesAny(filter.exclude, alias.drawn) ||
                       matchesAny(drawnFaces.include[pass], alias.drawn);
    traceAtLeast(kLogFast, qlet::Format("QFontTable::QFontTable, %s is drawn as %s%s\n", alias.asked, alias.drawn,
                                        taken ? "" : ", which is added"));
    if (!taken) drawnFaces.include[pass].push_back(FacePattern{FacePattern::Type::Exact, alias.drawn});
  }
  if (drawnFaces.include[pass].empty()) return;
  for (std::uint8_t charSet : {filter.charSet, kDefaultCharSet})
    Enumeration(fonts, drawnFaces, readSetting, table, pass).run(charSet);
}

}  // namespace

QFontTable QFontTable::build(FontSystem& fonts, const QFilter& filter, const SettingReader& readSetting) {
  QFontTable table;
  table.index_.reserve(256);
  table.data_.reserve(0x28000);
  traceAtLeast(kLogSummary, "QFontTable::QFontTable, Start font enumeration\n");
  try {
    for (int pass = 0; pass < 2; ++pass) {
      if (filter.include[pass].empty()) continue;  // nothing can match this pass
      std::vector<std::string> drawnAsAnother;
      for (std::uint8_t charSet : {filter.charSet, kDefaultCharSet}) {
        Enumeration enumeration(fonts, filter, readSetting, table, pass);
        enumeration.run(charSet);
        drawnAsAnother.insert(drawnAsAnother.end(), enumeration.drawnAsAnother().begin(),
                              enumeration.drawnAsAnother().end());
      }
      addFacesDrawnForAliases(fonts, filter, readSetting, table, pass, drawnAsAnother);
    }
  } catch (const qlet::AppError& error) {
    traceAtLeast(kLogSummary,
                 qlet::Format("QFontTable::QFontTable, error %s was found during font enumeration\n", error.text()));
    throw;
  }
  traceAtLeast(kLogSummary, "QFontTable::QFontTable, Finish font enumeration\n");
  table.pad();
  return table;
}
