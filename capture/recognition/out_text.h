#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "capture/recognition/out_char.h"

class QFontTable;
struct OutTable;

// The two text forms of recognised records: plain text (for the clipboard, files, mail and the
// text actions) and rich text (RTF) with the fonts, sizes and colours of the characters.

// Plain text: each line start writes `separator` once per line break it carries (none for the
// first row), each blank one " ", each character its code as one byte; line ends write
// nothing. A prefix is written before the records followed by the separator, a suffix after
// them preceded by it. Records with codes 0..31 other than the line marks are not text and
// write nothing.
std::string RecordsToText(std::span<const QOutChar> records, std::string_view separator,
                          std::optional<std::string_view> prefix = std::nullopt,
                          std::optional<std::string_view> suffix = std::nullopt);

// What the RTF conversion needs to know of a font number: the font table's description.
struct RtfFont {
  std::string faceName;
  int charset = 0;  // lfCharSet
  int weight = 400;
  bool italic = false;
  bool underlined = false;
};
// Gives the description of a font number, or nothing for a number the table does not hold
// (such characters are written in the document's default font, \f0).
using RtfFontLookup = std::function<std::optional<RtfFont>(std::uint16_t fontNumber)>;
// The look-up of a font table (which must outlive it): the table's description of the number.
RtfFontLookup rtfFontLookup(const QFontTable& fonts);

// The RTF font size of a size code in half points: 15 and 21 for 7.5 and 10.5 points, twice
// the points for 3..31, and for a raster cell its pixel height at 96 dots per inch; 24 (the
// RTF default) for code 0.
int rtfHalfPoints(std::uint8_t sizeCode);

// Rich text: a document with a font table (entry 0 is "MS Sans Serif", then one entry per face
// name used), a colour table (entry 0 black, then one entry per colour used, colours that agree
// in the upper four bits of every channel sharing an entry) and the records, line breaks as
// "\par". A prefix or suffix becomes characters of no font and size code 0, set off from the
// records by a paragraph break ('\n' in it also breaks the paragraph). Nothing in, nothing out:
// no records and no prefix or suffix give the empty string.
std::string RecordsToRtf(std::span<const QOutChar> records, const RtfFontLookup& fonts,
                         std::optional<std::string_view> prefix = std::nullopt,
                         std::optional<std::string_view> suffix = std::nullopt);

// The clipboard's "HTML Format" of the records: the header with the byte offsets of the
// document (StartHTML, EndHTML) and of the fragment between "<!--StartFragment-->" and
// "<!--EndFragment-->" (StartFragment, EndFragment), then the document. The text is in the
// same fonts, sizes and colours as the RTF, one span per change of style; characters are
// taken as code page 1252 and written in UTF-8, with <, >, & and " escaped, line breaks as
// <br>, and a blank after a blank or at a line's start as &nbsp; so that indentation shows.
// No records give the empty string.
std::string RecordsToHtml(std::span<const QOutChar> records, const RtfFontLookup& fonts);

// A table of recognised text (TableOf) as an RTF document: one row (\trowd ... \row) per table
// row, each cell's text in the fonts, sizes and colours of its characters, the cells as wide
// as their columns were on the screen (a pixel 15 twips, as at 96 dpi). An empty table gives
// the empty string.
std::string TableToRtf(const OutTable& table, const RtfFontLookup& fonts);
// The same table as "HTML Format" (the header and markers of RecordsToHtml) holding a <table>.
std::string TableToHtml(const OutTable& table, const RtfFontLookup& fonts);

// The UTF-8 form of a code page 1252 byte (bytes the code page leaves undefined keep their
// own value as a code point, as Windows converts them).
std::string Cp1252ToUtf8(std::uint8_t byte);
