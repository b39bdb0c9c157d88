#pragma once

// The family name a font file gives itself, read from its raw 'name' table. Aliases hide the
// face a system really draws: under Wine a font asked for as "MS Shell Dlg" reports that name
// from GetTextFace yet is Tahoma, and one asked for as "Arial" is Liberation Sans. The selected
// font's own table tells the truth.
//
// The table comes from outside: a damaged or truncated one gives what could be read inside its
// span, or nothing, and never an exception.
#include <cstdint>
#include <span>
#include <string>

// The family name of a 'name' table as GDI enumerates families: name ID 1 (the legacy family,
// which keeps "Segoe UI Semibold" apart from "Segoe UI"), or ID 16 (the typographic family)
// when the table has no ID 1. Windows records (platform 3) come first, US English before other
// languages, then Unicode records (platform 0), then Macintosh Roman ones (platform 1 encoding
// 0). The name comes back in single bytes, as a LOGFONT holds it; a name with a character
// beyond U+00FF, or none, gives "".
std::string sfntFamilyName(std::span<const std::uint8_t> nameTable);
