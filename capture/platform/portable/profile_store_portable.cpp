/*
 * Works on INI profile files and a text registry by loading the file, changing it in memory and
 * writing it back whole. Profile calls find the path with resolveProfile, split the file into
 * lines and let parseLine and findSection locate the entry. Registry calls parse the file into
 * keys and values, look them up by the path that keyPath builds, and regenerate the text with
 * saveRegistry. The object holds just two paths and caches no content, so a call sees what the
 * last write left. Values can be set only under a key that exists, so createRegistryKey comes
 * first for a new one.
 */
#include "capture/platform/portable/profile_store_portable.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "common/files/replace_file.h"

namespace qlet {
namespace {

namespace fs = std::filesystem;

bool isBlank(char c) {
  // The line feed is absent because splitLines has already cut the text there. A line holding only
  // 0x1A trims to nothing and so matches no section or key.
  return c == ' ' || c == '\t' || c == '\x1a' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

char lower(char c) {
  // Folds ASCII letters only, whatever the locale; bytes from 0x80 up must match exactly.
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
  // The size check has to come first: std::equal with three iterators reads as many characters
  // from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool hasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

std::optional<std::string> readFile(const fs::path& path) {
  // Binary mode keeps CR LF pairs and other bytes as they are in the file on any platform.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // An empty file gives an empty string, which callers can tell from the nullopt of a file that
  // did not open.
  return bytes.str();
}

std::vector<std::string> splitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A final line feed ends the last line and starts no new one: "a\r\nb\r\n" gives "a" and "b".
  // Without this, each load and save would add a blank line.
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    // The last line may lack a line feed; it then runs to the end of the bytes.
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    // The last line gets an ending too, so an entry appended later starts on a line of its own.
    bytes += "\r\n";
  }
  return bytes;
}

// One line of a profile file as the profile functions see it.
struct IniLine {
  // Other covers blank lines, comments and a '[' without ']'. Such lines neither match a lookup
  // nor end a section.
  enum Kind { Other, Section, Key } kind = Other;
  // Both views point into the line given to parseLine, so they are valid only while that string is
  // unchanged.
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed (empty for a key without '=')
};

IniLine parseLine(std::string_view line, bool first) {
  // A UTF-8 byte order mark would hide a '[' at the start of the file. Only the view skips it; the
  // stored line keeps the mark, so a rewrite preserves it.
  if (first && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  line = trim(line);
  IniLine result;
  if (line.empty() || line.front() == ';') return result;  // comments are kept, never matched
  if (line.front() == '[') {
    // The last ']' closes the header, so "[a]b]" names the section "a]b", and text after that
    // bracket is ignored.
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos) return result;  // not a section header
    result.kind = IniLine::Section;
    result.name = trim(line.substr(1, close - 1));
    return result;
  }
  result.kind = IniLine::Key;
  const std::size_t equals = line.find('=');
  // Without '=', equals is npos and substr takes the whole line as the name. The first '='
  // divides, so "a=b=c" gives the name "a" and the value "b=c".
  result.name = trim(line.substr(0, equals));
  if (equals != std::string_view::npos) result.value = trim(line.substr(equals + 1));
  return result;
}

// Line range [begin, end) of the first section named `section` (begin is its header), or
// nothing.
struct SectionRange {
  std::size_t header, end;
};

std::optional<SectionRange> findSection(const std::vector<std::string>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const IniLine line = parseLine(lines[i], i == 0);
    // The first match wins, so a later section of the same name is neither read nor changed.
    if (line.kind != IniLine::Section || !sameName(line.name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && parseLine(lines[end], false).kind != IniLine::Section) ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

// ---- registry file ----

const char* rootName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case RegistryRoot::CurrentUser:
      return "HKEY_CURRENT_USER";
    case RegistryRoot::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case RegistryRoot::Users:
      return "HKEY_USERS";
    case RegistryRoot::CurrentConfig:
      return "HKEY_CURRENT_CONFIG";
  }
  // Reached only for a value outside the enumerators; it is then treated as the current user's
  // root.
  return "HKEY_CURRENT_USER";
}

// "HKEY_CURRENT_USER\Software\Name" with single separators and no trailing one.
std::string keyPath(RegistryRoot root, std::string_view subkey) {
  // "\Software\\Name\" under CurrentUser becomes "HKEY_CURRENT_USER\Software\Name", and an empty
  // subkey gives the root name alone. findKey compares whole paths, so both sides need this one
  // form.
  std::string path = rootName(root);
  for (std::size_t i = 0; i < subkey.size();) {
    while (i < subkey.size() && subkey[i] == '\\') ++i;
    std::size_t end = subkey.find('\\', i);
    if (end == std::string_view::npos) end = subkey.size();
    // A trailing separator leaves an empty part here, which must not add a '\' to the path.
    if (end > i) {
      path += '\\';
      path.append(subkey.substr(i, end - i));
    }
    i = end;
  }
  return path;
}

struct RegistryValue {
  // Empty for the default value, which the file writes as @.
  std::string name;
  PortableProfileBackend::ValueType type = PortableProfileBackend::ValueType::Text;
  std::string data;  // the text, or the DWORD in decimal
  // saveRegistry writes this for anything but Text, so a change to a DWORD has to update raw as
  // well as data.
  std::string raw;   // the value part of a line of another type, kept as it was
};

struct RegistryKey {
  // The full path with its root name, compared without regard to case.
  std::string path;
  std::vector<RegistryValue> values;
};

// Inverse of takeQuoted: C:\Q-Let is stored as C:\\Q-Let. Line breaks must be escaped because
// loadRegistry works line by line and would cut the text at a real one.
std::string escapeText(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '\r') {
      out += "\\r";
      continue;
    }
    out += c;
  }
  return out;
}

// Reads a quoted text at the start of `text`; leaves `text` after the closing quote.
std::optional<std::string> takeQuoted(std::string_view& text) {
  if (!text.starts_with('"')) return std::nullopt;
  std::string out;
  std::size_t i = 1;
  for (; i < text.size() && text[i] != '"'; ++i) {
    // A backslash takes the next character with it, so an escaped quote does not end the text.
    // After it, n and r become line breaks and any other character stands for itself.
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      out += text[i] == 'n' ? '\n' : text[i] == 'r' ? '\r' : text[i];
    } else {
      out += text[i];
    }
  }
  // No closing quote was found; `text` is still untouched at this point.
  if (i >= text.size()) return std::nullopt;
  text.remove_prefix(i + 1);
  return out;
}

std::vector<RegistryKey> loadRegistry(const fs::path& file) {
  std::vector<RegistryKey> keys;
  const auto bytes = readFile(file);
  // A file that cannot be opened counts as an empty registry, which lets createRegistryKey start a
  // new file.
  if (!bytes) return keys;
  for (const std::string& rawLine : splitLines(*bytes)) {
    std::string_view line = trim(rawLine);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      keys.push_back({std::string(line.substr(1, line.size() - 2)), {}});
      continue;
    }
    // Lines above the first key have no owner, and keys.back() below needs a non-empty list.
    if (keys.empty()) continue;
    RegistryValue value;
    if (line.starts_with('@')) {
      line.remove_prefix(1);
    } else {
      auto name = takeQuoted(line);
      // A line that does not parse is passed over, and loading goes on with the next one.
      if (!name) continue;
      value.name = *name;
    }
    line = trim(line);
    if (!line.starts_with('=')) continue;
    line = trim(line.substr(1));
    if (line.starts_with('"')) {
      auto text = takeQuoted(line);
      if (!text) continue;
      value.data = *text;
    } else if (line.starts_with("dword:")) {
      value.type = PortableProfileBackend::ValueType::Dword;
      // The file holds hexadecimal and data holds decimal: dword:0000002a becomes "42". The
      // original spelling stays in raw for saving.
      value.data = std::to_string(std::strtoul(std::string(line.substr(6)).c_str(), nullptr, 16));
      value.raw = line;
    } else {
      // The value equals neither enumerator, so readRegistry refuses it and saveRegistry copies
      // raw back unchanged.
      value.type = PortableProfileBackend::ValueType(-1);  // any other type: kept, never REG_SZ
      value.raw = line;
    }
    keys.back().values.push_back(std::move(value));
  }
  return keys;
}

std::string saveRegistry(const std::vector<RegistryKey>& keys) {
  std::vector<std::string> lines;
  for (const RegistryKey& key : keys) {
    // Puts a blank line between keys but none at the top of the file.
    if (!lines.empty()) lines.push_back("");
    lines.push_back("[" + key.path + "]");
    for (const RegistryValue& value : key.values) {
      std::string line = value.name.empty() ? "@=" : "\"" + escapeText(value.name) + "\"=";
      if (value.type == PortableProfileBackend::ValueType::Text)
        line += "\"" + escapeText(value.data) + "\"";
      else
        line += value.raw;
      lines.push_back(std::move(line));
    }
  }
  return joinLines(lines);
}

// The pointer refers into `keys` and is invalid once a key is added to the vector; adding values
// to the key found leaves it valid.
RegistryKey* findKey(std::vector<RegistryKey>& keys, std::string_view path) {
  for (RegistryKey& key : keys)
    if (sameName(key.path, path)) return &key;
  return nullptr;
}

RegistryValue* findValue(RegistryKey& key, std::string_view name) {
  for (RegistryValue& value : key.values)
    if (sameName(value.name, name)) return &value;
  return nullptr;
}

}  // namespace

PortableProfileBackend::PortableProfileBackend(fs::path windowsDirectory, fs::path registryFile)
    : windowsDirectory_(std::move(windowsDirectory)), registryFile_(std::move(registryFile)) {}

fs::path PortableProfileBackend::resolveProfile(std::string_view file) const {
  // A name with a separator is used as given, without the search that ignores case.
  if (file.find_first_of("/\\") != std::string_view::npos) return fs::path(std::string(file));
  std::error_code error;
  // The error_code overloads keep a missing or unreadable folder from throwing; the loop then ends
  // and the plain joined path is returned.
  for (fs::directory_iterator it(windowsDirectory_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (sameName(name, file)) return it->path();
  }
  return windowsDirectory_ / std::string(file);
}

std::string PortableProfileBackend::readProfile(std::string_view file, std::string_view section,
                                                std::string_view key, std::string_view defaultValue,
                                                std::size_t capacity) {
  while (!defaultValue.empty() && defaultValue.back() == ' ') defaultValue.remove_suffix(1);
  std::string result(defaultValue);
  if (const auto bytes = readFile(resolveProfile(file))) {
    const std::vector<std::string> lines = splitLines(*bytes);
    if (const auto range = findSection(lines, section)) {
      for (std::size_t i = range->header + 1; i < range->end; ++i) {
        const IniLine line = parseLine(lines[i], false);
        if (line.kind != IniLine::Key || !sameName(line.name, key)) continue;
        std::string_view value = line.value;
        // The size test keeps a lone quote from being taken as both ends of a pair: "" gives an
        // empty value, while a single " stays.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
          value = value.substr(1, value.size() - 2);
        result = value;
        break;
      }
    }
  }
  // Capacity counts the terminating null of the Windows call, so 64 leaves room for 63 characters.
  // Zero must return first, since capacity - 1 would wrap around.
  if (capacity == 0) return {};
  if (result.size() > capacity - 1) result.resize(capacity - 1);
  return result;
}

void PortableProfileBackend::writeProfile(std::string_view file, std::string_view section,
                                          std::string_view key, std::string_view value) {
  // A line break would split the line and could add keys of its own.
  if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return;
  const fs::path path = resolveProfile(file);
  const auto bytes = readFile(path);
  std::vector<std::string> lines = bytes ? splitLines(*bytes) : std::vector<std::string>{};
  const std::string entry = std::string(trim(key)) + "=" + std::string(value);
  if (const auto range = findSection(lines, section)) {
    // Starts right below the header, the place for a new key when the section has none.
    std::size_t insertAt = range->header + 1;
    bool replaced = false;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
      const IniLine line = parseLine(lines[i], false);
      if (line.kind != IniLine::Key) continue;
      if (sameName(line.name, key)) {
        // Keeps the key's spelling from the file. The name is a view into lines[i], but the new
        // string is complete before it is assigned over that line.
        lines[i] = std::string(line.name) + "=" + std::string(value);
        replaced = true;
        break;
      }
      insertAt = i + 1;  // after the last key: comments and blank lines below it stay below
    }
    if (!replaced) lines.insert(lines.begin() + std::ptrdiff_t(insertAt), entry);
  } else {
    // The section is new, or the file is missing or empty; header and key then go at the end.
    lines.push_back("[" + std::string(trim(section)) + "]");
    lines.push_back(entry);
  }
  files::replaceFileContent(path, joinLines(lines));
}

std::optional<std::string> PortableProfileBackend::readRegistry(RegistryRoot root, std::string_view subkey,
                                                                std::string_view name, std::size_t capacity) {
  std::vector<RegistryKey> keys = loadRegistry(registryFile_);
  RegistryKey* key = findKey(keys, keyPath(root, subkey));
  if (!key) return std::nullopt;
  RegistryValue* value = findValue(*key, name);
  // A text that does not fit is refused, not cut as in readProfile: the 8 characters of C:\Q-Let
  // need a capacity of 9.
  if (!value || value->type != ValueType::Text || value->data.size() + 1 > capacity) return std::nullopt;
  return value->data;
}

void PortableProfileBackend::writeRegistry(RegistryRoot root, std::string_view subkey, std::string_view name,
                                           std::string_view data) {
  std::vector<RegistryKey> keys = loadRegistry(registryFile_);
  RegistryKey* key = findKey(keys, keyPath(root, subkey));
  // A missing key is not created here, and the file is left unwritten.
  if (!key) return;
  RegistryValue* value = findValue(*key, name);
  if (!value) value = &key->values.emplace_back(RegistryValue{std::string(name), ValueType::Text, {}, {}});
  // A DWORD or other type turns into text here; saveRegistry then writes data and ignores any old
  // raw.
  value->type = ValueType::Text;
  value->data = data;
  files::replaceFileContent(registryFile_, saveRegistry(keys));
}

bool PortableProfileBackend::createRegistryKey(RegistryRoot root, std::string_view subkey) {
  std::vector<RegistryKey> keys = loadRegistry(registryFile_);
  const std::string full = keyPath(root, subkey);
  // Parents first, as RegCreateKeyEx makes them.
  for (std::size_t at = full.find('\\');; at = full.find('\\', at + 1)) {
    const std::string path = full.substr(0, at);
    if (!findKey(keys, path)) keys.push_back({path, {}});
    // On the last round at is npos and path is the full key. The break must come before the loop
    // step, where npos + 1 wraps to 0 and the search would start over.
    if (at == std::string::npos) break;
  }
  return bool(files::replaceFileContent(registryFile_, saveRegistry(keys)));
}

bool PortableProfileBackend::setRegistryValue(RegistryRoot root, std::string_view subkey,
                                              std::string_view name, ValueType type, std::string_view data) {
  std::vector<RegistryKey> keys = loadRegistry(registryFile_);
  RegistryKey* key = findKey(keys, keyPath(root, subkey));
  if (!key) return false;
  RegistryValue* value = findValue(*key, name);
  if (!value) value = &key->values.emplace_back(RegistryValue{std::string(name), type, {}, {}});
  value->type = type;
  value->data = data;
  if (type == ValueType::Dword) {
    char hex[16];
    // Decimal "42" becomes dword:0000002a: 14 characters and the null, within the 16 of hex.
    std::snprintf(hex, sizeof hex, "dword:%08lx", std::strtoul(std::string(data).c_str(), nullptr, 10));
    value->raw = hex;
  }
  return bool(files::replaceFileContent(registryFile_, saveRegistry(keys)));
}

}  // namespace qlet
