/*
 * Finds and edits one key of an INI text without rebuilding the rest. The text is cut into lines
 * held as byte offsets, each line is parsed on demand, and find() walks them to the key or to the
 * place where it belongs. Reading and editing share that walk, so a written key is the one read
 * back. An edit copies the text before and after the changed spot unchanged. readSetting and
 * writeSetting put file access around this, with the section fixed.
 */
#include "launcher/settings_file.h"

#include <vector>

namespace hopline {

namespace {

constexpr std::string_view kSettingsSection = "Settings";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Bytes outside A to Z must match exactly, so accented letters of a code page don't fold.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

bool isQuote(char c) { return c == '"' || c == '\''; }

// One line of the text: its content is [begin, contentEnd), its line end [contentEnd, end).
struct Line {
  // For "a\r\nb" the first line is 0, 1, 3 and the second 3, 4, 4. Equal contentEnd and end mean
  // that the line has no line end.
  std::size_t begin, contentEnd, end;
};

// CR LF, LF and a lone CR each end a line; a last line without one still counts.
std::vector<Line> linesOf(std::string_view text) {
  std::vector<Line> lines;
  // A UTF-8 mark is stepped over, otherwise it would hide the '[' of a header on the first line.
  // Offsets still count from the start of the text, so edits keep the mark.
  std::size_t begin = text.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
  while (begin < text.size()) {
    std::size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) {
      lines.push_back({begin, text.size(), text.size()});
      break;
    }
    std::size_t next = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    lines.push_back({begin, end, next});
    begin = next;
  }
  return lines;
}

enum class LineKind { kOther, kSection, kKey };

// The views point into the parsed text and are valid no longer than it is.
struct Parsed {
  LineKind kind = LineKind::kOther;
  std::string_view name;   // the section's or the key's
  std::string_view value;  // a key's, trimmed, quotes kept
};

Parsed parse(std::string_view content) {
  std::string_view s = trimmed(content);
  if (s.empty() || s.front() == ';') return {};
  if (s.front() == '[') {
    s.remove_prefix(1);
    // Without a ']' find() gives npos and the rest of the line is the name, so "[Settings" still
    // opens the section.
    return {LineKind::kSection, trimmed(s.substr(0, s.find(']'))), {}};
  }
  std::size_t equals = s.find('=');
  if (equals == std::string_view::npos) return {};
  return {LineKind::kKey, trimmed(s.substr(0, equals)), trimmed(s.substr(equals + 1))};
}

// Where `key` of the first section `section` is, or where it would go.
struct Place {
  std::optional<std::size_t> header;  // the section's line
  std::optional<std::size_t> key;     // the key's line
  std::size_t lastInSection = 0;      // the section's last key line, or its header
};

Place find(std::string_view text, const std::vector<Line>& lines, std::string_view section,
           std::string_view key) {
  Place place;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Parsed line = parse(text.substr(lines[i].begin, lines[i].contentEnd - lines[i].begin));
    if (line.kind == LineKind::kSection) {
      // The next header of any name ends the search, so a second section of the same name is never
      // looked into.
      if (place.header) break;
      if (sameName(line.name, section)) place.header = place.lastInSection = i;
    } else if (line.kind == LineKind::kKey && place.header) {
      // Comments and blank lines don't move this mark, so a new key goes above those that close
      // the section.
      place.lastInSection = i;
      if (sameName(line.name, key)) {
        place.key = i;
        break;
      }
    }
  }
  return place;
}

}  // namespace

std::optional<std::string> iniValue(std::string_view text, std::string_view section, std::string_view key) {
  const std::vector<Line> lines = linesOf(text);
  const Place place = find(text, lines, section, key);
  if (!place.key) return std::nullopt;
  const Line& line = lines[*place.key];
  std::string_view value = parse(text.substr(line.begin, line.contentEnd - line.begin)).value;
  // The size check keeps a lone quote from counting as both the opening and the closing one.
  if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

bool iniNameStorable(std::string_view name) {
  // A ']' is refused because a section name is read up to the first one.
  return !name.empty() && name == trimmed(name) && name.find_first_of("\r\n=]") == std::string_view::npos &&
         name.front() != ';' && name.front() != '[';
}

bool iniValueStorable(std::string_view value) {
  if (value != trimmed(value) || value.find_first_of("\r\n") != std::string_view::npos) return false;
  // Reading strips one pair of quotes, so "'1'" would come back as "1".
  return !(value.size() >= 2 && isQuote(value.front()) && value.back() == value.front());
}

std::string withIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value) {
  const std::vector<Line> lines = linesOf(text);
  std::string_view eol = "\r\n";
  for (const Line& line : lines) {
    if (line.end != line.contentEnd) {
      eol = text.substr(line.contentEnd, line.end - line.contentEnd);
      break;
    }
  }
  const std::string entry = std::string(key) + "=" + std::string(value);
  const Place place = find(text, lines, section, key);
  std::string out;
  if (place.key) {
    const Line& line = lines[*place.key];
    // The line is replaced from its start, so indentation, old spelling of the key and quotes go,
    // while its own line end stays.
    out.append(text.substr(0, line.begin)).append(entry).append(text.substr(line.contentEnd));
  } else if (place.header) {
    const Line& after = lines[place.lastInSection];
    out.append(text.substr(0, after.end));
    // Without this, adding Time=0 after a final "Run=1" would give "Run=1Time=0".
    if (after.end == after.contentEnd) out.append(eol);
    out.append(entry).append(eol).append(text.substr(after.end));
  } else {
    out.append(text);
    // A text with no lines, empty or just the mark, takes the header directly.
    if (!lines.empty() && lines.back().end == lines.back().contentEnd) out.append(eol);
    out.append("[").append(section).append("]").append(eol).append(entry).append(eol);
  }
  return out;
}

std::optional<std::string> readSetting(const std::filesystem::path& file, std::string_view key) {
  ReadResult read = readFileBytes(file);
  if (read.missing || !read.status) return std::nullopt;
  return iniValue(read.bytes, kSettingsSection, key);
}

FileResult writeSetting(const std::filesystem::path& file, std::string_view key, std::string_view value) {
  ReadResult read = readFileBytes(file);
  // A missing file passes with empty bytes, so the edit starts a new text. An unreadable one stops
  // here and is left alone.
  if (!read.status) return read.status;
  return replaceFileContent(file, withIniValue(read.bytes, kSettingsSection, key, value));
}

}  // namespace hopline
