/*
 * Turns a settings path into a file, section and key, and carries reads and writes through to the
 * profile backend. A relative path is formatted into the current base and split at its bars; a
 * read tries the translated location first if asked, then the plain one, and the mode settles what
 * a missing value gives. The backend, base, language template and caption sit in one process-wide
 * state, so a backend must be set before a read or write. Integers, byte arrays, cached settings
 * and message boxes are all built on these string reads and writes.
 */
#include "capture/general/settings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "capture/general/app_error.h"
#include "capture/general/ui_emulation.h"

namespace qlet {
namespace {

constexpr char kDefaultLanguage[] = "|%s|%s|%s";
constexpr char kNotFound[] = "%s [%s] %s= not found";
constexpr std::string_view kPrefixes = "+=?`";
// '1' is left out because readLocation reads KEY1 by itself: without it no other continuation key
// is looked at.
constexpr char kContinuationSuffixes[] = "23456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Built on the first call, so code that runs during static initialization can use it too. The
// backend is null and the base empty until they are set.
StoreSnapshot& state() {
  static StoreSnapshot instance{nullptr, {}, {}, kDefaultLanguage, "Message"};
  return instance;
}

// Constant initialization puts the null head in place before any constructor runs, so a setting
// read during static initialization finds a valid list.
constinit CachedSetting* gCachedSettings = nullptr;

ProfileBackend& backend() {
  ProfileBackend* current = state().backend;
  QLET_ASSERT(current != nullptr);
  return *current;
}

// Reads the prefix characters at the start of `text` into `path` and drops them.
void takePrefixes(std::string_view& text, ConfigPath& path) {
  // Prefixes may come in any order and repeat; the last mode wins, so "?=Key" ends in mode '='.
  while (!text.empty() && kPrefixes.find(text.front()) != std::string_view::npos) {
    if (text.front() == '`')
      path.translate = true;
    else
      path.mode = text.front();
    text.remove_prefix(1);
  }
}

RegistryRoot registryRoot(const std::string& name) {
  static constexpr struct {
    const char* name;
    RegistryRoot root;
  } kRoots[] = {
      {"HKEY_CLASSES_ROOT", RegistryRoot::ClassesRoot},     {"HKEY_CURRENT_USER", RegistryRoot::CurrentUser},
      {"HKEY_LOCAL_MACHINE", RegistryRoot::LocalMachine},   {"HKEY_USERS", RegistryRoot::Users},
      {"HKEY_CURRENT_CONFIG", RegistryRoot::CurrentConfig},
  };
  // The whole name must match, case included. "HKEY_NOWHERE" passes the "HKEY_" test of the
  // callers and is refused below.
  for (const auto& entry : kRoots)
    if (name == entry.name) return entry.root;
  QLET_ASSERT(false);
  return RegistryRoot::CurrentUser;
}

// One key at one location, without continuation keys.
std::optional<std::string> readOne(const std::string& file, const std::string& section,
                                   const std::string& key) {
  if (file.starts_with("HKEY_"))
    return backend().readRegistry(registryRoot(file), section, key, kReadBufferSize);
  // A key exists when the read does not give the sentinel default; a key that holds the
  // sentinel itself is told apart by reading again with an empty default.
  std::string value = backend().readProfile(file, section, key, kProfileSentinel, kProfileReadSize);
  // An empty text differs from the sentinel, so a key stored without a value counts as present.
  if (value != kProfileSentinel) return value;
  value = backend().readProfile(file, section, key, "", kProfileReadSize);
  if (!value.empty()) return value;
  return std::nullopt;
}

// The key, or the concatenation of its continuation keys KEY1, KEY2..KEY9, KEYA..KEYZ.
std::optional<std::string> readLocation(const std::string& file, const std::string& section,
                                        const std::string& key) {
  // The plain key wins: continuation keys are tried only when it is missing.
  if (auto value = readOne(file, section, key)) return value;
  auto value = readOne(file, section, key + "1");
  if (!value) return std::nullopt;
  // Gaps are skipped, not treated as the end: KEY1 and KEY3 without KEY2 give two lines. A text
  // without its plain key costs up to 34 further lookups.
  for (const char* suffix = kContinuationSuffixes; *suffix; ++suffix) {
    if (auto more = readOne(file, section, key + *suffix)) {
      *value += '\n';
      *value += *more;
    }
  }
  // The read buffer holds kReadBufferSize bytes with the terminator.
  if (value->size() > kReadBufferSize - 1) value->resize(kReadBufferSize - 1);
  return value;
}

void writeLocation(const ConfigPath& path, std::string_view value) {
  // The registry branch leaves first, so the line feed rule below binds profile files only.
  if (path.isRegistry()) {
    backend().writeRegistry(registryRoot(path.file), path.section, path.key, value);
    return;
  }
  // Profile files hold one line a key: multi-line texts go to continuation keys.
  QLET_ASSERT(value.find('\n') == std::string_view::npos);
  backend().writeProfile(path.file, path.section, path.key, value);
}

bool validLanguageTemplate(std::string_view text) {
  // Tested before parsing, because Parse would format a text without the leading bar into the
  // current base.
  if (!text.starts_with("|")) return false;
  ConfigPath path = ConfigPath::Parse(text);
  return !path.file.empty() && !path.section.empty() && !path.key.empty() && !path.value &&
         path.mode == '+' && !path.translate;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string escapePercent(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

ConfigPath ConfigPath::Parse(std::string_view text, std::optional<std::string_view> value) {
  ConfigPath path;
  // Owns the characters that `rest` and the pieces view, so it must live until the fields have
  // been copied.
  std::string absolute;
  if (text.starts_with("|")) {
    absolute = text;
  } else {
    // Prefixes must go before formatting, since a base can end inside a key. With the base
    // "|F|Message|Foo%s", "?`Title|%s" becomes "|F|Message|FooTitle|%s"; left in place, the
    // prefixes would land in the middle of the key.
    takePrefixes(text, path);
    absolute = FormatList(state().base, {text});
  }
  std::string_view rest = absolute;
  // The text before the first bar must be empty: a relative path read before
  // SetStoreFile or a broken base gets here.
  QLET_ASSERT(rest.starts_with("|"));
  rest.remove_prefix(1);
  auto piece = [&rest]() {
    // File and section must each be closed by a bar; only the key may end with the text.
    const std::size_t bar = rest.find('|');
    QLET_ASSERT(bar != std::string_view::npos);
    std::string_view result = rest.substr(0, bar);
    rest.remove_prefix(bar + 1);
    return result;
  };
  path.file = piece();
  std::string_view section = piece();
  takePrefixes(section, path);
  path.section = section;
  // Just the first bar after the key separates: in "Key|a|b" the default is "a|b".
  const std::size_t bar = rest.find('|');
  std::string_view key = rest.substr(0, bar);
  takePrefixes(key, path);
  path.key = key;
  if (value)
    path.value = std::string(*value);
  else if (bar != std::string_view::npos)
    path.value = std::string(rest.substr(bar + 1));
  // '+' is both the initial mode and a prefix, so a default turns either into '='.
  if (path.value && path.mode == '+') path.mode = '=';
  QLET_ASSERT(path.mode != '?' || path.value.has_value());
  return path;
}

ProfileBackend* SetProfileBackend(ProfileBackend* next) {
  return std::exchange(state().backend, next);
}
ProfileBackend* CurrentProfileBackend() {
  return state().backend;
}

bool SettingsAddressable() {
  if (!state().backend || state().base.empty() || !FormatFieldsWithin(state().base)) return false;
  // What "Section|Key|" becomes: "|file|...section|...key|" needs the leading bar and three more.
  const std::string probe = FormatList(state().base, {"Section|Key|"});
  // The base "|Q-Let.Ini|%s" gives "|Q-Let.Ini|Section|Key|", which has exactly the four bars
  // needed.
  return probe.starts_with('|') && std::count(probe.begin(), probe.end(), '|') >= 4;
}

void SetStoreFile(std::string_view fileName, bool checkLanguage) {
  state().file = fileName;
  // The base is a format, so a '%' in the file name is doubled: "100%.ini" gives "|100%%.ini|%s".
  state().base = "|" + escapePercent(fileName) + "|%s";
  if (checkLanguage) {
    // The first of the two bars ends the key and the second begins the default "|%s|%s|%s". Mode
    // '?' keeps the probe from writing the key it looks for.
    ConfigPath probe = ConfigPath::Parse("?Options|Language||%s|%s|%s");
    Read(probe);
    if (!probe.found) Raise("%s file not found", fileName);
  }
  std::string language = ReadString("=Options|Language||%s|%s|%s");
  // A damaged template would break every translated read: keep the identity template.
  state().language = validLanguageTemplate(language) ? language : kDefaultLanguage;
}

const std::string& StoreFile() {
  return state().file;
}

void SetLanguage(std::string_view languageTemplate) {
  QLET_ASSERT(validLanguageTemplate(languageTemplate));
  state().language = languageTemplate;
  // Mode '?' with an empty default compares without writing, so an unchanged template leaves the
  // file untouched.
  if (ReadString("?Options|Language|") != languageTemplate) WriteString("Options|Language", languageTemplate);
}

const std::string& LanguageTemplate() {
  return state().language;
}

std::string Read(ConfigPath& path) {
  path.found = false;
  if (path.translate) {
    // With the template "|%s.de|%s|%s", a key of "Q-Let.Ini" is looked up in "Q-Let.Ini.de" first.
    // A miss falls through to the plain location.
    const std::string translated = FormatList(state().language, {path.file, path.section, path.key});
    ConfigPath location = ConfigPath::Parse(translated);
    if (auto value = readLocation(location.file, location.section, location.key)) {
      path.found = true;
      return *value;
    }
  }
  if (auto value = readLocation(path.file, path.section, path.key)) {
    path.found = true;
    return *value;
  }
  switch (path.mode) {
    case '=': {
      // The default is written to the plain location, even when the path asked for translation.
      // Mode '=' without a default writes an empty text.
      std::string fallback = path.value.value_or("");
      writeLocation(path, fallback);
      return fallback;
    }
    case '?':
      return path.value.value_or("");
    default:
      return Format(kNotFound, path.file, path.section, path.key);
  }
}

std::string ReadString(std::string_view text) {
  ConfigPath path = ConfigPath::Parse(text);
  return Read(path);
}

std::string ReadString(std::string_view text, std::string_view defaultValue) {
  ConfigPath path = ConfigPath::Parse(text, defaultValue);
  return Read(path);
}

long ReadInt(std::string_view path, long defaultValue) {
  // "Options|Count" with 7 becomes "Options|Count|7", which is mode '=': a missing integer is also
  // stored, unless the path has the prefix '?'.
  const std::string value = ReadString(Format("%s|%ld", path, defaultValue));
  return std::strtol(value.c_str(), nullptr, 10);
}

// For a missing key and a start of 5, the read stores and returns 5, then 6 is written and
// returned.
long Increment(std::string_view path, long start) {
  const long value = ReadInt(path, start) + 1;
  WriteInt(path, value);
  return value;
}

void WriteString(std::string_view text, std::string_view value) {
  // Only file, section and key matter here: a mode prefix has no effect, and a '`' does not send
  // the write to the translated location.
  writeLocation(ConfigPath::Parse(text, value), value);
}

void WriteInt(std::string_view path, long value) {
  WriteFormatted(path, "%ld", value);
}

bool ReadBytes(std::string_view text, void* buffer, std::size_t count) {
  QLET_ASSERT(count <= 0xFFFF);
  ConfigPath path = ConfigPath::Parse(text);
  // Taken now because the mode may be changed to '?' below.
  const bool writeBack = path.mode == '=';
  if (path.mode == '=' && !path.value) {
    // Nothing to write as a default: a missing value is written from the buffer below.
    path.mode = '?';
    path.value = "";
  }
  const std::string stored = Read(path);
  auto* bytes = static_cast<unsigned char*>(buffer);
  // Two bytes take 2 * 3 + 4 = 10 characters, as in "0002 0A FF". Checking the length first keeps
  // all the indexing below within the text.
  bool ok = stored.size() == count * 3 + 4;
  if (ok) {
    unsigned storedCount = 0;
    for (int i = 0; i < 4 && ok; ++i) {
      const int digit = hexDigit(stored[i]);
      ok = digit >= 0;
      // A bad digit is added as well, but `ok` is then false and the count is not used.
      storedCount = storedCount * 16 + unsigned(digit);
    }
    ok = ok && storedCount == count;
  }
  for (std::size_t i = 0; ok && i < count; ++i) {
    const char* field = stored.data() + 4 + i * 3;
    const int high = hexDigit(field[1]), low = hexDigit(field[2]);
    ok = field[0] == ' ' && high >= 0 && low >= 0;
    if (ok) bytes[i] = static_cast<unsigned char>(high * 16 + low);
  }
  if (!ok && writeBack) WriteBytes(text, buffer, count);
  return ok;
}

void WriteBytes(std::string_view text, const void* buffer, std::size_t count) {
  // The count is stored in four hex digits, which end at FFFF.
  QLET_ASSERT(count <= 0xFFFF);
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  std::string value = Format("%04x", count);
  for (std::size_t i = 0; i < count; ++i) value += Format(" %02X", unsigned(bytes[i]));
  // The path may carry a default part or a mode: the bytes replace it.
  ConfigPath path = ConfigPath::Parse(text, value);
  writeLocation(path, value);
}

std::string PushBase(std::string_view format) {
  std::string saved = state().base;
  // "Log|%s" pushed onto "|Q-Let.Ini|%s" gives "|Q-Let.Ini|Log|%s": the inserted "%s" stays as the
  // place for the next path.
  state().base = format.starts_with("|") ? std::string(format) : FormatList(saved, {format});
  return saved;
}

void PopBase(std::string saved) {
  state().base = std::move(saved);
}

const std::string& BaseTemplate() {
  return state().base;
}

CachedSetting::~CachedSetting() {
  if (!registered_) return;
  // Walks the links rather than the objects, so the head needs no case of its own. A destroyed
  // setting left in the list would be touched by ClearCachedSettings.
  for (CachedSetting** link = &gCachedSettings; *link; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
}

long CachedSetting::get() {
  if (loaded_) return value_;
  // clear() leaves registered_ set, because linking an object a second time would corrupt the
  // list.
  if (!registered_) {
    next_ = gCachedSettings;
    gCachedSettings = this;
    registered_ = true;
  }
  value_ = ReadInt(key_, default_);
  // Set only after the read has returned, so a read that raises is tried again by the next get().
  loaded_ = true;
  return value_;
}

void ClearCachedSettings() {
  for (CachedSetting* setting = gCachedSettings; setting; setting = setting->next_) setting->clear();
}

int ShowMessageList(unsigned type, std::string_view keyFormat, std::initializer_list<FormatArg> args) {
  std::string text, title;
  {
    // The scope ends before the box is shown, so relative paths read from then on use the caller's
    // base again.
    ScopedBase base(keyFormat);
    text = ReadString("`Text");
    // The default "%s" turns into the default caption when no title is stored.
    title = ReadString("?`Title|%s");
  }
  text = FormatList(text, args);
  title = FormatList(FormatList(title, {DefaultCaption()}), args);
  return EmulatedMessageBox(type, text, title);
}

std::string MessageTitle(std::string_view name) {
  return Format(ReadString(Format("`Message|%sTitle", name)), DefaultCaption());
}

StoreSnapshot SaveStoreState() {
  return state();
}
// Cached settings are not in the snapshot: they keep what they read from the earlier store until
// cleared.
void RestoreStoreState(const StoreSnapshot& snapshot) {
  state() = snapshot;
}

void SetDefaultCaption(std::string_view text) {
  state().caption = text;
}
void ClearDefaultCaption() {
  state().caption = "Message";
}
const std::string& DefaultCaption() {
  return state().caption;
}

}  // namespace qlet
