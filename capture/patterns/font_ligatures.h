#pragma once

// The ligature glyphs a face defines, read from its raw OpenType tables. Programs that shape
// text draw "office" with the face's ffi glyph, so the build draws each such glyph as a pattern
// standing for the characters it replaces. Both font systems hand out the raw tables (GDI's
// GetFontData, FreeType's FT_Load_Sfnt_Table); this module only reads bytes.
//
// Every table comes from outside: a damaged or truncated one gives what could be read inside
// its span, or nothing, and never an exception.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One ligature glyph of a face: its glyph index and the characters (Unicode code points) it
// stands for.
struct FontLigature {
  std::uint16_t glyph = 0;
  std::u32string characters;  // two or more

  friend bool operator==(const FontLigature&, const FontLigature&) = default;
};

// The ligatures that the face's 'liga' and 'clig' features substitute (GSUB lookup type 4,
// also reached through type 7 extension lookups), under every script and language system,
// whose every component glyph is the glyph of a character in 'cmap'. The characters come from
// one Unicode subtable of format 4 or 12, the first readable of platform 3 encoding 10, platform
// 0 format 12, platform 3 encoding 1, platform 0 format 4; a glyph that several characters map
// to stands for the lowest of them (U+0066 rather than a compatibility form).
//
// A ligature is reported when a shaper forms it from its own characters: it applies the lookups
// in lookup order, each from left to right taking the first ligature that matches, so a glyph
// whose sequence an earlier lookup or an earlier ligature of its own lookup takes is never
// drawn and left out (DejaVu Serif's ffi, behind its ff). Ordered by characters, each sequence
// once, with the glyph that forms it first. A lookup that only features other than liga/clig
// reach (dlig, hlig, rlig…) is left out, and so are contextual lookups and what lookup flags
// would skip (marks between the components).
//
// The reading work is bounded: offsets of a damaged table may share the same arrays over and
// over, so after a million reads of GSUB the walk stops with what it found (a real face needs
// some hundreds, or thousands).
std::vector<FontLigature> fontLigatures(std::span<const std::uint8_t> cmap, std::span<const std::uint8_t> gsub);

// The table `tag` ('cmap' is 0x636D6170) of a TrueType or OpenType font file, or of the first
// face of a .ttc collection: a view into `font`, empty when the file holds no such table or
// its directory or the table lies outside the file.
std::span<const std::uint8_t> sfntTable(std::span<const std::uint8_t> font, std::uint32_t tag);

// The four characters of a table tag as its number: sfntTag("GSUB").
constexpr std::uint32_t sfntTag(const char (&name)[5]) {
  return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
         std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}
