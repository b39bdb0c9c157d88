/*
 * Turns the filter's settings texts into face patterns and byte sets, and decides with them which
 * fonts are taken. Each parser walks its text once and throws FilterSyntaxError at the first
 * fault, so a caller gets a complete result or none. The defaults go through the same parsers as a
 * user's settings. Matching then combines the style flags, the include list of the pass and the
 * exclusions.
 */
#include "capture/patterns/qfilter.h"

#include <cctype>
#include <cstdio>

bool FacePattern::matches(std::string_view face) const {
  switch (type) {
    case Type::All:
      return true;
    case Type::Contains:
      return face.find(text) != std::string_view::npos;
    case Type::Suffix:
      return face.ends_with(text);
    case Type::Prefix:
      return face.starts_with(text);
    case Type::Exact:
      return face == text;
  }
  return false;
}

std::vector<FacePattern> parseFaceList(std::string_view list) {
  std::vector<FacePattern> out;
  std::size_t pos = 0;
  // The position may equal the size, after a trailing comma or for an empty list; that last item
  // is empty and skipped. Without a further comma the position becomes size + 1, which ends the
  // loop.
  while (pos <= list.size()) {
    std::size_t comma = list.find(',', pos);
    if (comma == std::string_view::npos) comma = list.size();
    const std::string_view item = list.substr(pos, comma - pos);
    // Taken before the position moves on, so that an error can quote the list from the faulty
    // item: "Arial,**,Courier" reports "**,Courier".
    const std::string_view rest = list.substr(pos);
    pos = comma + 1;
    if (item.empty()) continue;
    if (item == "*") {
      out.push_back({FacePattern::Type::All, {}});
      continue;
    }
    const bool lead = item.front() == '*';
    const bool trail = item.size() > 1 && item.back() == '*';
    std::string_view text = item.substr(lead ? 1 : 0);
    if (trail) text.remove_suffix(1);
    // "**" ends up here: one star is taken as the lead, the other as the trail, and nothing is
    // left between them.
    if (text.empty()) throw FilterSyntaxError{"Xxclude", std::string(rest), "empty font name"};
    if (text.find('*') != std::string_view::npos)
      throw FilterSyntaxError{"Xxclude", std::string(rest), "'*' inside font name not allowed"};
    const FacePattern::Type type = lead && trail ? FacePattern::Type::Contains
                                   : lead        ? FacePattern::Type::Suffix
                                   : trail       ? FacePattern::Type::Prefix
                                                 : FacePattern::Type::Exact;
    out.push_back({type, std::string(text)});
  }
  return out;
}

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string formatDetail(const char* format, int a, int b) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

}  // namespace

QByteSet parseCharSet(std::string_view text) {
  QByteSet set;
  std::size_t pos = 0;
  // Does not return, so the code after a failed check may rely on the condition it tested.
  auto fail = [&](std::string detail) {
    throw FilterSyntaxError{"Chars", std::string(text), std::move(detail)};
  };
  // Reads one character, plain or escaped. A backslash before a hex digit needs two digits, so
  // "\21" is 2 * 16 + 1 = 33; before anything else it yields that character itself, as in "\-". A
  // letter from a to f therefore can't be escaped as itself.
  auto readChar = [&]() -> unsigned {
    if (pos >= text.size()) fail("Unexpected end of line");
    const char c = text[pos++];
    if (c != '\\') return static_cast<unsigned char>(c);
    if (pos >= text.size()) fail("Unexpected end of line");
    const int high = hexDigit(text[pos]);
    if (high < 0) return static_cast<unsigned char>(text[pos++]);
    ++pos;
    if (pos >= text.size()) fail("Unexpected end of line");
    const int low = hexDigit(text[pos]);
    if (low < 0) fail("Hex number expected");
    ++pos;
    return unsigned(high * 16 + low);
  };
  while (pos < text.size()) {
    const unsigned first = readChar();
    // A dash means a range only right after a single character. At the start or after a finished
    // range it is an ordinary character: "a-c-e" gives a, b, c, dash and e.
    if (pos < text.size() && text[pos] == '-') {
      ++pos;
      const unsigned last = readChar();
      if (first >= last) fail(formatDetail("Bad range specification %c-%c", int(first), int(last)));
      set.addRange(first, last);
    } else {
      set.add(first);
    }
  }
  return set;
}

QByteSet parseSizeSet(std::string_view text) {
  QByteSet set;
  std::size_t pos = 0;
  auto fail = [&](std::string detail) {
    throw FilterSyntaxError{"Sizes", std::string(text), std::move(detail)};
  };
  auto skipBlanks = [&] {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  };
  // Blanks are skipped on both sides of the number, so the caller finds a dash, a comma or the end
  // at the position.
  auto readNumber = [&]() -> long {
    skipBlanks();
    if (pos >= text.size()) fail("Unexpected end of line");
    if (!std::isdigit(static_cast<unsigned char>(text[pos]))) fail("Number expected");
    long n = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
      n = n * 10 + (text[pos++] - '0');
      if (n > 0xFFFFFF) n = 0xFFFFFF;  // numbers are taken modulo 256 below; keep them bounded
    }
    skipBlanks();
    return n;
  };
  // Only a truly empty text gives an empty set; one made of blanks fails in readNumber.
  if (text.empty()) return set;
  while (true) {
    const long a = readNumber();
    if (pos < text.size() && text[pos] == '-') {
      ++pos;
      const long b = readNumber();
      if (a >= b) fail(formatDetail("Bad range specification %d-%d", int(a), int(b)));
      // The bounds are compared before the modulo, so "250-260" is valid and adds 250 to 255 and 0
      // to 4. After 256 steps every code has been set, which bounds the work for huge ranges.
      for (long v = a; v <= b && v - a < 256; ++v) set.add(unsigned(v % 256));
    } else {
      set.add(unsigned(a % 256));
    }
    if (pos >= text.size()) break;
    // The comma commits the loop to another number, so "8," fails just as "8 9" does.
    if (text[pos] != ',') fail("Number expected");
    ++pos;
  }
  return set;
}

std::uint8_t charSetOfCodePage(int codePage) {
  switch (codePage) {
    case 1250:
      return 238;
    case 1251:
      return 204;
    case 1252:
      return 0;
    case 1253:
      return 161;
    case 1254:
      return 162;
    case 1255:
      return 177;
    case 1256:
      return 178;
    case 1257:
      return 186;
    default:
      return 0;
  }
}

// The style flags stay off and the second include list stays empty, so pass 1 accepts no font
// until settings fill it.
QFilter QFilter::defaults() {
  QFilter f;
  f.include[0] = parseFaceList(kDefaultInclude1);
  f.chars = parseCharSet(kDefaultChars);
  f.sizes = parseSizeSet(kDefaultSizes);
  return f;
}

bool QFilter::match(std::string_view face, bool isBold, bool isItalic, bool isUnderlined, int pass) const {
  if ((isBold && !bold) || (isItalic && !italic) || (isUnderlined && !underlined)) return false;
  bool included = false;
  for (const FacePattern& p : include[pass ? 1 : 0])
    if (p.matches(face)) {
      included = true;
      break;
    }
  if (!included) return false;
  // Exclusions apply in both passes and win over any include pattern.
  for (const FacePattern& p : exclude)
    if (p.matches(face)) return false;
  return true;
}
