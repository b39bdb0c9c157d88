#pragma once

// The font table: one record per chosen font, numbered, with the font's description, its
// size and character sets and two small metric tables per size. Built by enumerating the
// installed fonts through the filter, written into the pattern database and read back.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "capture/patterns/font_system.h"
#include "capture/patterns/qfilter.h"
#include "capture/patterns/qsize.h"

#pragma pack(push, 1)
// 574 bytes, stored as is inside a font record.
struct QFontDesc {
  std::uint32_t type = 0;             // kRasterFontType, kTrueTypeFontType
  std::uint8_t spaceWidth[255] = {};  // for size codes 1..255
  std::uint8_t textHeight[255] = {};  // for size codes 1..255
  LogFont logFont;

  bool bold() const { return logFont.weight >= 600; }
  bool italic() const { return logFont.italic != 0; }
  bool underlined() const { return logFont.underline != 0; }
  int spaceWidthOf(QSize code) const { return code == 0 ? 1 : spaceWidth[code - 1]; }
  int textHeightOf(QSize code) const { return code == 0 ? 10 : textHeight[code - 1]; }
  // "Arial Bold Italic Underlined"
  std::string name() const;
  // "Arial, Bold TTF, height -13, weight 700, charset 0"
  std::string longName() const;
};
static_assert(sizeof(QFontDesc) == 574);

// One font of the table (640 bytes at most; stored up to the face name's zero).
struct QFontRecord {
  QByteSet chars;
  QByteSet sizes;
  std::uint16_t number = 0;
  QFontDesc desc;

  // 66 + 543 + length of the face name: 610 for a one-letter face, 640 for 31 letters.
  std::size_t storedLength() const;
};
#pragma pack(pop)
static_assert(sizeof(QFontRecord) == 640);
static_assert(offsetof(QFontRecord, desc) == 66);

// Raised for table contents that cannot be right (an index outside the data block).
struct FontTableFormatError {};

// Reads the cells of "Fonts %s|%s%s" for Lucida Console (value text, or empty).
using SettingReader = std::function<std::string(const std::string& path)>;

class QFontTable {
 public:
  // The enumeration of the installed fonts through the filter, in two passes (Include1,
  // Include2), each over the filter's character set and DEFAULT_CHARSET. `readSetting`
  // reads the Lucida Console cell keys; it may be empty (no such cells).
  static QFontTable build(FontSystem& fonts, const QFilter& filter, const SettingReader& readSetting = {});
  // Takes over the two blocks of a database file. Throws FontTableFormatError when the
  // index length is not a multiple of 4 or an entry does not leave a full record inside
  // the data block.
  static QFontTable load(std::vector<std::uint8_t> index, std::vector<std::uint8_t> data);

  QFontTable() = default;

  std::size_t count() const { return index_.size(); }
  // The record of a font number (several numbers may name one record). Copies 640 bytes.
  QFontRecord record(std::size_t number) const;
  // The space width of a font number at a size code without copying its record (recognition
  // asks for it at every glyph); 0 for a number the table does not hold.
  int spaceWidthOf(std::size_t number, QSize code) const;
  // The same for the text height (the reading of overlapping glyphs asks for it per face).
  int textHeightOf(std::size_t number, QSize code) const;
  std::uint32_t offsetOf(std::size_t number) const { return index_[number]; }

  // The file forms: the index as little-endian 32-bit offsets, and the data block.
  std::vector<std::uint8_t> indexBytes() const;
  const std::vector<std::uint8_t>& dataBytes() const { return data_; }

  // Appends a record under the numbering rule (plain fonts even, underlined twins the next
  // number) and returns its number. Used by the enumeration and by tests.
  std::uint16_t add(const QFontRecord& record);
  // Pads the data block so that every record can be read as a full 640-byte record.
  void pad();

 private:
  std::vector<std::uint32_t> index_;
  std::vector<std::uint8_t> data_;
};

// The space width and text height of a description at each size code of `sizes`, measured with
// the font system (space: "O        O" against "OO"; height: "0A_^|{;%"). Returns false, with
// the face the system chose in `chosenFace`, when the system draws another face at some size
// (it substitutes fonts it cannot make): the description's patterns would be another face's.
bool measureMetrics(FontSystem& fonts, QFontDesc& desc, const QByteSet& sizes, std::string* chosenFace = nullptr);

// Selects a description at a size code in the font system; returns the face read back.
std::string selectFontAt(FontSystem& fonts, const QFontDesc& desc, QSize code);
