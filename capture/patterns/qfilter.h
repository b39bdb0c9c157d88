#pragma once

// QFilter: which installed fonts, sizes and characters the pattern database covers.
// Read from the settings section that the engine facade names ("Recognition").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture/patterns/qsize.h"

// A syntax error in one of the filter's lists or sets. The settings loader turns it into
// ".Ini entry syntax error in\n\n[%s]\n%s=%s\n\n%s" (section, key, value, detail).
struct FilterSyntaxError {
  std::string key;     // "Xxclude" for face lists, "Chars", "Sizes"
  std::string value;   // the rest of a face list from the faulty item on; a whole set
  std::string detail;  // "empty font name", "Number expected", ...
};

struct FacePattern {
  enum class Type { All, Contains, Suffix, Prefix, Exact };
  Type type = Type::Exact;
  std::string text;

  bool matches(std::string_view face) const;
};

// Parses a comma-separated face list; throws FilterSyntaxError.
std::vector<FacePattern> parseFaceList(std::string_view list);
// Parses a character set text ("\21-\7F", "a-z\-"); throws FilterSyntaxError.
QByteSet parseCharSet(std::string_view text);
// Parses a size set text ("8,10", "8 - 12, 40"); throws FilterSyntaxError.
QByteSet parseSizeSet(std::string_view text);

// The character-set number of a Windows code page (1251 -> 204, anything unknown -> 0).
std::uint8_t charSetOfCodePage(int codePage);

struct QFilter {
  bool italic = false;
  bool bold = false;
  bool underlined = false;
  std::vector<FacePattern> include[2];
  std::vector<FacePattern> exclude;
  QByteSet chars;
  QByteSet sizes;
  std::uint8_t charSet = 0;  // from "Recognition|CodePage"

  // The defaults of an empty settings section.
  static QFilter defaults();

  // Whether a font may be chosen in enumeration pass 0 (Include1) or 1 (Include2).
  bool match(std::string_view face, bool isBold, bool isItalic, bool isUnderlined, int pass) const;
};

inline constexpr const char* kDefaultInclude1 = "MS Sans Serif,Arial*,Courier*,Terminal";
inline constexpr const char* kDefaultChars = "\\21-\\7F";
inline constexpr const char* kDefaultSizes = "8,10";
