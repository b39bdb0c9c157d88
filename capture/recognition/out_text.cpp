#include "capture/recognition/out_text.h"

#include "capture/patterns/font_table.h"
#include "capture/recognition/out_table.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Two colours are one colour of the document when their upper four bits agree in every channel.
constexpr std::uint32_t kColourMask = 0xF0F0F0F0;

// Output beyond 127 bytes is cut off, so this suits just short pieces of bounded length; face
// names are appended separately. snprintf returns the length it wanted to write, hence the clamp
// before the buffer is read.
void append(std::string& out, const char* format, auto... args) {
  char buffer[128];
  int n = std::snprintf(buffer, sizeof buffer, format, args...);
  if (n > 0) out.append(buffer, std::min(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// Writes one byte of text, escaping the three characters that RTF reserves.
void appendRtfByte(std::string& out, char c) {
  if (c == '\\' || c == '{' || c == '}') out += '\\';
  out += c;
}

// A prefix or suffix as records: one character record per byte, '\n' as a paragraph break.
void appendTextRecords(std::vector<QOutChar>& records, std::string_view text) {
  for (char c : text) {
    QOutChar r;
    r.code = static_cast<std::uint8_t>(c);
    // A '\n' has the same value as kOutLineStart, so the byte already is a line start and lacks
    // just its break count. A '\r' becomes a line end, which the writer ignores, so "\r\n" gives
    // one break. The size code stays 0, which selects the default font.
    if (r.code == kOutLineStart)
      r.breaks = 1;
    else if (r.code > kOutBlank)
      r.flags = kOutCharFlags;
    records.push_back(r);
  }
}

// Parts a prefix or suffix from the records. The first row has breaks 0, so without this record it
// would continue the prefix's last line.
QOutChar paragraphBreak() {
  QOutChar r;
  r.code = kOutLineStart;
  r.breaks = 1;
  return r;
}

// The entry at index i is written as font i + 1, since \f0 is the default font.
struct FontEntry {
  std::string faceName;
  int charset = 0;
};

// The style a character is written in: font table entry (-1: the default font \f0), size and
// the attributes of its own font.
struct Style {
  int entry = -1;
  std::uint8_t sizeCode = 0;
  bool bold = false;
  bool italic = false;
  bool underlined = false;
};

class RtfWriter {
 public:
  explicit RtfWriter(const RtfFontLookup& fonts) : fonts_(fonts) {}

  void write(const QOutChar& r) {
    if (r.isLineStart()) {
      // The space ends the control word and is swallowed by an RTF reader, so it does not indent
      // the new row.
      for (int i = 0; i < r.breaks; ++i) body_ += "\n\\par ";
    } else if (r.isBlank()) {
      body_ += ' ';
    } else if (r.isCharacter()) {
      writeCharacter(r);
    }
  }

  // Control words of the document's own (table rows and cells).
  void raw(std::string_view text) { body_ += text; }

  std::string document() const {
    std::string out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil MS Sans Serif;}";
    for (std::size_t i = 0; i < fontEntries_.size(); ++i) {
      append(out, "{\\f%d\\fnil\\fcharset%d ", static_cast<int>(i + 1), fontEntries_[i].charset);
      for (char c : fontEntries_[i].faceName) appendRtfByte(out, c);
      out += ";}";
    }
    // Colour 0 is a fixed black, so the gathered colours start at index 1 and \cf takes
    // colourIndex_ + 1.
    out += "}\r\n{\\colortbl\\red0\\green0\\blue0;";
    for (std::uint32_t c : colours_)
      append(out, "\\red%d\\green%d\\blue%d;", int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF));
    out += "}\n";
    out += body_;
    out += "}\r\n";
    return out;
  }

 private:
  void writeCharacter(const QOutChar& r) {
    const std::uint32_t colour = r.colour;  // a copy: records are packed, their fields unaligned
    // The comparison is with the colour last switched to, not with the previous character's.
    // 0x101010 and 0x1F1F1F count as one colour, while 0x1F1F1F and 0x202020 differ in the upper
    // bits and cause a switch.
    bool colourChanged = !colour_ || ((colour ^ *colour_) & kColourMask) != 0;
    if (colourChanged) {
      colour_ = colour;
      colourIndex_ = colourIndexOf(colour);
    }

    Style style = styleOf(r);
    bool sizeOnly = false;
    if (!style_ || style.entry != style_->entry || style.bold != style_->bold ||
        style.italic != style_->italic || style.underlined != style_->underlined) {
      // \plain clears all character formatting, so font, size, colour and attributes are all
      // stated again, even if just one of them changed.
      append(body_, "\\plain\\f%d\\fs%d\\cf%d%s%s%s ", style.entry + 1, rtfHalfPoints(style.sizeCode),
             colourIndex_ + 1, style.bold ? "\\b" : "", style.italic ? "\\i" : "",
             style.underlined ? "\\ul" : "");
    } else if (style.sizeCode != style_->sizeCode) {
      append(body_, "\\plain\\f%d\\fs%d%s%s%s ", style.entry + 1, rtfHalfPoints(style.sizeCode),
             style.bold ? "\\b" : "", style.italic ? "\\i" : "", style.underlined ? "\\ul" : "");
      sizeOnly = true;
    }
    style_ = style;
    // \plain resets the colour too, so a size change has to set it again.
    if (colourChanged || sizeOnly) append(body_, "\\cf%d ", colourIndex_ + 1);
    appendRtfByte(body_, static_cast<char>(r.code));
  }

  // The first colour of a group of similar ones enters the table and stands for the later ones,
  // which keeps shades of one colour from filling it.
  int colourIndexOf(std::uint32_t colour) {
    for (std::size_t i = 0; i < colours_.size(); ++i)
      if (((colours_[i] ^ colour) & kColourMask) == 0) return static_cast<int>(i);
    colours_.push_back(colour);
    return static_cast<int>(colours_.size() - 1);
  }

  Style styleOf(const QOutChar& r) {
    Style style;
    style.sizeCode = r.sizeCode;
    // Size code 0 marks text that did not come from the screen (a prefix or suffix).
    if (r.sizeCode == 0 || !fonts_) return style;
    std::optional<RtfFont> font = fonts_(r.fontNumber);
    // An unknown font number keeps the size but falls back to the default font without attributes.
    if (!font) return style;
    style.bold = font->weight >= 600;
    style.italic = font->italic;
    style.underlined = font->underlined;
    // Fonts are listed by face name: the bold, italic and underlined forms of a face share
    // its entry and are told apart by their attributes.
    for (std::size_t i = 0; i < fontEntries_.size(); ++i)
      if (fontEntries_[i].faceName == font->faceName) {
        style.entry = static_cast<int>(i);
        return style;
      }
    // The charset comes from the first font seen with this face name; later ones with another
    // charset reuse the entry.
    fontEntries_.push_back({font->faceName, font->charset});
    style.entry = static_cast<int>(fontEntries_.size() - 1);
    return style;
  }

  // A reference, so the look-up must outlive the writer.
  const RtfFontLookup& fonts_;
  std::vector<FontEntry> fontEntries_;
  std::vector<std::uint32_t> colours_;
  // Empty until the first character, which therefore sets its colour and style in full.
  std::optional<std::uint32_t> colour_;
  int colourIndex_ = 0;
  std::optional<Style> style_;
  std::string body_;
};

}  // namespace

// Each break writes one separator, so breaks 2 leaves one empty line. A prefix or suffix that is
// present but empty still brings its separator.
std::string RecordsToText(std::span<const QOutChar> records, std::string_view separator,
                          std::optional<std::string_view> prefix, std::optional<std::string_view> suffix) {
  std::string out;
  if (prefix) {
    out += *prefix;
    out += separator;
  }
  for (const QOutChar& r : records) {
    if (r.isLineStart()) {
      for (int i = 0; i < r.breaks; ++i) out += separator;
    } else if (r.isBlank()) {
      out += ' ';
    } else if (r.isCharacter()) {
      out += static_cast<char>(r.code);
    }
  }
  if (suffix) {
    out += separator;
    out += *suffix;
  }
  return out;
}

// Codes below 32 are point sizes, so 10 gives 20; 1 and 2 stand for 7.5 and 10.5 points. Higher
// codes hold a cell height in steps of 16: 160 gives (160 - 32) / 16 + 5 = 13 pixels, and (13 *
// 144 + 48) / 96 = 20.
int rtfHalfPoints(std::uint8_t sizeCode) {
  if (sizeCode == 0) return 24;
  if (sizeCode == 1) return 15;
  if (sizeCode == 2) return 21;
  if (sizeCode < 32) return 2 * sizeCode;
  // A raster cell: its height in pixels as half points at 96 dpi (MulDiv(h, 144, 96), rounded).
  int height = (sizeCode - 32) / 16 + 5;
  return (height * 144 + 48) / 96;
}

std::string RecordsToRtf(std::span<const QOutChar> records, const RtfFontLookup& fonts,
                         std::optional<std::string_view> prefix, std::optional<std::string_view> suffix) {
  if (records.empty() && !prefix && !suffix) return {};
  // Prefix, records and suffix pass through one writer, so they share its tables and the style in
  // force carries over from one to the next.
  RtfWriter writer(fonts);
  if (prefix) {
    std::vector<QOutChar> head;
    appendTextRecords(head, *prefix);
    head.push_back(paragraphBreak());
    for (const QOutChar& r : head) writer.write(r);
  }
  for (const QOutChar& r : records) writer.write(r);
  if (suffix) {
    std::vector<QOutChar> tail{paragraphBreak()};
    appendTextRecords(tail, *suffix);
    for (const QOutChar& r : tail) writer.write(r);
  }
  return writer.document();
}

RtfFontLookup rtfFontLookup(const QFontTable& fonts) {
  // The table is captured by reference and must outlive the returned look-up.
  return [&fonts](std::uint16_t number) -> std::optional<RtfFont> {
    if (number >= fonts.count()) return std::nullopt;
    const QFontDesc desc = fonts.record(number).desc;
    RtfFont f;
    f.faceName = desc.logFont.face();
    f.charset = desc.logFont.charSet;
    f.weight = desc.logFont.weight;
    f.italic = desc.italic();
    f.underlined = desc.underlined();
    return f;
  };
}

std::string Cp1252ToUtf8(std::uint8_t byte) {
  // 0x80..0x9F; 0 where the code page has no character there.
  static constexpr std::uint16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  unsigned code = byte;
  // Bytes without an entry keep their own value as the code point, as do those from 0xA0 up, where
  // the code page agrees with Unicode. 0x80 maps to 0x20AC and comes out as E2 82 AC; 0xE9 stays
  // and comes out as C3 A9.
  if (byte >= 0x80 && byte < 0xA0 && kHigh[byte - 0x80] != 0) code = kHigh[byte - 0x80];
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

namespace {

// The look of a run of characters in HTML.
struct HtmlStyle {
  std::string face;
  int halfPoints = 24;
  std::uint32_t colour = 0;
  bool bold = false, italic = false, underlined = false;
  // Compares every field, the exact colour included, so the caller must even out similar colours
  // first or each shade would open a new span.
  bool operator==(const HtmlStyle&) const = default;
};

// `quote`: also the apostrophe, for text inside a quoted style value (a face name).
void appendHtmlText(std::string& out, std::string_view text, bool quote = false) {
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += quote ? "&#39;" : "'"; break;
      default: out += Cp1252ToUtf8(static_cast<std::uint8_t>(c));
    }
  }
}

std::string openSpan(const HtmlStyle& style) {
  std::string out = "<span style=\"font-family:'";
  appendHtmlText(out, style.face, true);
  // Half points are printed without floating point: 21 gives "10.5pt". The mask keeps the colour
  // at six digits.
  append(out, "';font-size:%d%spt;color:#%06X", style.halfPoints / 2, style.halfPoints % 2 ? ".5" : "",
         static_cast<unsigned>(style.colour & 0xFFFFFF));
  if (style.bold) out += ";font-weight:bold";
  if (style.italic) out += ";font-style:italic";
  if (style.underlined) out += ";text-decoration:underline";
  out += "\">";
  return out;
}

std::string htmlFragment(std::span<const QOutChar> records, const RtfFontLookup& fonts) {
  std::string out;
  std::optional<HtmlStyle> current;
  std::optional<std::uint32_t> colour;  // the colour of the run, kept while only low bits change
  bool blankSeparates = false;          // a single blank here would collapse: write &nbsp;
  for (const QOutChar& r : records) {
    if (r.isLineStart()) {
      for (int i = 0; i < r.breaks; ++i) out += "<br>\r\n";
      blankSeparates = true;
    } else if (r.isBlank()) {
      // HTML collapses runs of spaces, so just the first blank after a character is a plain space:
      // two blanks between 'a' and 'b' give "a &nbsp;b". Blanks that begin a row are all written
      // as &nbsp;.
      out += blankSeparates ? "&nbsp;" : " ";
      blankSeparates = true;
    } else if (r.isCharacter()) {
      HtmlStyle style;
      style.face = "MS Sans Serif";
      style.halfPoints = rtfHalfPoints(r.sizeCode);
      const std::uint32_t own = r.colour;  // records are packed: copy before use
      if (!colour || ((own ^ *colour) & kColourMask) != 0) colour = own;
      style.colour = *colour;
      if (r.sizeCode != 0 && fonts) {
        if (std::optional<RtfFont> font = fonts(r.fontNumber)) {
          style.face = font->faceName;
          style.bold = font->weight >= 600;
          style.italic = font->italic;
          style.underlined = font->underlined;
        }
      }
      // A span stays open across blanks and line breaks and closes when a character with another
      // style arrives or the records end.
      if (!current || !(*current == style)) {
        if (current) out += "</span>";
        out += openSpan(style);
        current = style;
      }
      char c = static_cast<char>(r.code);
      appendHtmlText(out, std::string_view(&c, 1));
      blankSeparates = false;
    }
  }
  if (current) out += "</span>";
  return out;
}

}  // namespace

namespace {

// The clipboard's "HTML Format" around a fragment: the header with the byte offsets of the
// document and of the fragment.
std::string htmlDocument(const std::string& fragment) {
  static constexpr char kHeader[] =
      "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010d\r\nStartFragment:%010d\r\nEndFragment:%010d\r\n";
  static constexpr char kBefore[] =
      "<html><head><meta charset=\"utf-8\"></head><body>\r\n<!--StartFragment-->";
  static constexpr char kAfter[] = "<!--EndFragment-->\r\n</body></html>\r\n";
  std::string header;
  append(header, kHeader, 0, 0, 0, 0);  // the offsets have a fixed width
  const int startHtml = static_cast<int>(header.size());
  const int startFragment = startHtml + static_cast<int>(sizeof kBefore - 1);
  const int endFragment = startFragment + static_cast<int>(fragment.size());
  const int endHtml = endFragment + static_cast<int>(sizeof kAfter - 1);
  std::string out;
  append(out, kHeader, startHtml, endHtml, startFragment, endFragment);
  out += kBefore;
  out += fragment;
  out += kAfter;
  return out;
}

}  // namespace

std::string RecordsToHtml(std::span<const QOutChar> records, const RtfFontLookup& fonts) {
  if (records.empty()) return {};
  return htmlDocument(htmlFragment(records, fonts));
}

std::string TableToRtf(const OutTable& table, const RtfFontLookup& fonts) {
  if (table.cells.empty()) return {};
  constexpr int kTwipsPerPixel = 15;
  constexpr std::int32_t kLastCellMargin = 8;  // pixels after the last column's words
  std::string row = "\\trowd\\trgaph108";
  const std::int32_t origin = table.columns.front().left;
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    // A cell ends halfway to the next column.
    const std::int32_t right = c + 1 < table.columns.size()
                                   ? (table.columns[c].right + table.columns[c + 1].left) / 2
                                   : table.columns[c].right + kLastCellMargin;
    append(row, "\\cellx%d", static_cast<int>((right - origin) * kTwipsPerPixel));
  }
  row += "\n";
  RtfWriter writer(fonts);
  for (const auto& cells : table.cells) {
    writer.raw(row);
    for (const auto& cell : cells) {
      writer.raw("\\pard\\intbl ");
      for (const QOutChar& r : cell) writer.write(r);
      writer.raw("\\cell ");
    }
    writer.raw("\\row\n");
  }
  writer.raw("\\pard ");
  return writer.document();
}

std::string TableToHtml(const OutTable& table, const RtfFontLookup& fonts) {
  if (table.cells.empty()) return {};
  std::string fragment = "<table>\r\n";
  for (const auto& cells : table.cells) {
    fragment += "<tr>";
    for (const auto& cell : cells) fragment += "<td>" + htmlFragment(cell, fonts) + "</td>";
    fragment += "</tr>\r\n";
  }
  fragment += "</table>";
  return htmlDocument(fragment);
}
