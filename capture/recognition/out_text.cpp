#include "capture/recognition/out_text.h"

#include "capture/patterns/font_table.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Two colours are one colour of the document when their upper four bits agree in every channel.
constexpr std::uint32_t kColourMask = 0xF0F0F0F0;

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
    if (r.code == kOutLineStart)
      r.breaks = 1;
    else if (r.code > kOutBlank)
      r.flags = kOutCharFlags;
    records.push_back(r);
  }
}

QOutChar paragraphBreak() {
  QOutChar r;
  r.code = kOutLineStart;
  r.breaks = 1;
  return r;
}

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
      for (int i = 0; i < r.breaks; ++i) body_ += "\n\\par ";
    } else if (r.isBlank()) {
      body_ += ' ';
    } else if (r.isCharacter()) {
      writeCharacter(r);
    }
  }

  std::string document() const {
    std::string out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil MS Sans Serif;}";
    for (std::size_t i = 0; i < fontEntries_.size(); ++i) {
      append(out, "{\\f%d\\fnil\\fcharset%d ", static_cast<int>(i + 1), fontEntries_[i].charset);
      for (char c : fontEntries_[i].faceName) appendRtfByte(out, c);
      out += ";}";
    }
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
    bool colourChanged = !colour_ || ((colour ^ *colour_) & kColourMask) != 0;
    if (colourChanged) {
      colour_ = colour;
      colourIndex_ = colourIndexOf(colour);
    }

    Style style = styleOf(r);
    bool sizeOnly = false;
    if (!style_ || style.entry != style_->entry || style.bold != style_->bold ||
        style.italic != style_->italic || style.underlined != style_->underlined) {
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
    fontEntries_.push_back({font->faceName, font->charset});
    style.entry = static_cast<int>(fontEntries_.size() - 1);
    return style;
  }

  const RtfFontLookup& fonts_;
  std::vector<FontEntry> fontEntries_;
  std::vector<std::uint32_t> colours_;
  std::optional<std::uint32_t> colour_;
  int colourIndex_ = 0;
  std::optional<Style> style_;
  std::string body_;
};

}  // namespace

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
