#pragma once

// The settings store: every setting, message text and menu text of the capture program,
// reached through one string syntax, the settings path.
//
//   [prefixes]section|key[|default]            relative: in the settings file (SetStoreFile)
//   |file|[prefixes]section|[prefixes]key[|default]   absolute: another profile file
//   |HKEY_CURRENT_USER|subkey\path|value[|default]    absolute: a registry value
//
// Prefixes: '+' the value must exist (the default mode), '=' a missing value is written
// with the default, '?' a missing value yields the default and nothing is written, '`'
// (grave accent) look the value up through the language template first. A path with a
// default and no mode prefix is in mode '='; a '?' path must have a default. Missing
// values never raise: mode '+' yields the text "FILE [SECTION] KEY= not found".
// Malformed paths are internal errors (app_error.h).
//
// There is no cache: every read goes to the profile file or registry, writes go straight
// through (CachedSetting is the exception, for hot paths). Single-threaded; the base and
// language templates, the backend and the default caption are process-wide.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "capture/general/format.h"
#include "capture/general/profile_backend.h"

namespace qlet {

// Sizes of the reads: one profile read, and the whole value with continuation keys.
inline constexpr std::size_t kProfileReadSize = 1024;
inline constexpr std::size_t kReadBufferSize = 2048;
// The default of the existence test: a stored value equal to it still counts as present.
inline constexpr char kProfileSentinel[] = ")(@*#_$)*R&";

// The parsed form of one settings path.
struct ConfigPath {
  std::string file;                  // profile file, or a registry root "HKEY_..."
  std::string section;               // profile section, or registry subkey path
  std::string key;                   // profile key, or registry value name
  std::optional<std::string> value;  // the default (reads) or the value (writes)
  char mode = '+';
  bool translate = false;
  bool found = false;  // result of the last Read

  // Parses `path` against the current base; `value`, when given, replaces the default part.
  static ConfigPath Parse(std::string_view path, std::optional<std::string_view> value = std::nullopt);
  bool isRegistry() const { return file.starts_with("HKEY_"); }
};

// The backend all reads and writes go to. Returns the previous one. Must be set before the
// first read (an internal error otherwise); must outlive its use.
ProfileBackend* SetProfileBackend(ProfileBackend* backend);
ProfileBackend* CurrentProfileBackend();
// Whether relative paths can be read now: a backend is set and the base template turns a
// relative path into one that names a file, a section and a key. A base pushed from a broken
// format (a menu's key format without "%s") can't; code that reads settings on its own
// behalf while an error is reported (the error report, the emulation's record) reads nothing
// then, instead of failing again on every read.
bool SettingsAddressable();

// Points the store at the settings file: relative paths are read from `fileName`. With
// `checkLanguage`, a file without "Options|Language" stops the start with the error
// "%s file not found". The language template is then read from "Options|Language"
// (written with "|%s|%s|%s" when missing).
void SetStoreFile(std::string_view fileName, bool checkLanguage);
// The settings file of SetStoreFile (empty before).
const std::string& StoreFile();

// Sets the language template: an absolute path "|file|section|key" with three "%s" for
// file, section and key of a translated location; "|%s|%s|%s" maps every location to
// itself. Written to "Options|Language" when it differs.
void SetLanguage(std::string_view languageTemplate);
const std::string& LanguageTemplate();

// Reads a parsed path by its mode and sets `path.found`.
std::string Read(ConfigPath& path);
std::string ReadString(std::string_view path);
// `defaultValue` replaces the path's default part; the mode becomes '=' unless a prefix
// says otherwise.
std::string ReadString(std::string_view path, std::string_view defaultValue);
// Reads "PATH|DEFAULT" and converts the text like the C library's atol: leading blanks
// skipped, trailing text ignored, a non-number gives 0.
long ReadInt(std::string_view path, long defaultValue);
// Reads the integer with default `start`, stores it + 1 and returns the stored value.
long Increment(std::string_view path, long start);

// A value with a line feed cannot go to a profile file (an internal error): multi-line
// texts are stored as continuation keys KEY1, KEY2, ...
void WriteString(std::string_view path, std::string_view value);
void WriteInt(std::string_view path, long value);
template <typename... Args>
void WriteFormatted(std::string_view path, std::string_view format, const Args&... args) {
  WriteString(path, Format(format, args...));
}

// Byte arrays, stored as "%04x" with the count and " %02X" for each byte. A read fills
// `buffer` and succeeds only when the stored text is exactly that; otherwise the buffer
// keeps what was parsed before the mismatch (callers pass their default in it) and, in
// mode '=', the buffer is written back.
bool ReadBytes(std::string_view path, void* buffer, std::size_t count);
void WriteBytes(std::string_view path, const void* buffer, std::size_t count);

// `text` with every '%' doubled, for a file, section or key name that goes into a base
// template or a Format pattern: a '%' in the name then stands for itself and never acts as a
// conversion when the template is formatted.
std::string escapePercent(std::string_view text);

// The base template: "|FILE|%s" after SetStoreFile. PushBase makes `format` the base (an
// absolute path if it begins with '|', otherwise formatted into the current base first)
// and returns the previous base for PopBase. Calls nest strictly.
std::string PushBase(std::string_view format);
void PopBase(std::string saved);
const std::string& BaseTemplate();

class ScopedBase {
 public:
  explicit ScopedBase(std::string_view format) : saved_(PushBase(format)) {}
  ~ScopedBase() { PopBase(std::move(saved_)); }
  ScopedBase(const ScopedBase&) = delete;
  ScopedBase& operator=(const ScopedBase&) = delete;

 private:
  std::string saved_;
};

// An integer setting read once: the first get() registers the object in the process-wide
// list and reads `key` with the default; later calls return the kept value until clear()
// (or ClearCachedSettings) makes the next get() read again. `key` must outlive the object.
class CachedSetting {
 public:
  constexpr CachedSetting(const char* key, long defaultValue) : value_(defaultValue), key_(key) {}
  ~CachedSetting();
  CachedSetting(const CachedSetting&) = delete;
  CachedSetting& operator=(const CachedSetting&) = delete;

  long get();
  operator long() { return get(); }
  void clear() { loaded_ = false; }
  const char* key() const { return key_; }

 private:
  bool loaded_ = false;
  bool registered_ = false;
  long value_;
  long default_ = value_;
  const char* key_;
  CachedSetting* next_ = nullptr;

  friend void ClearCachedSettings();
};

// Clears every registered cached setting, so that each reads its key again.
void ClearCachedSettings();

// The process-wide state of the store, for tests and tools that change it for a while.
struct StoreSnapshot {
  ProfileBackend* backend = nullptr;
  std::string file, base, language, caption;
};
StoreSnapshot SaveStoreState();
void RestoreStoreState(const StoreSnapshot& snapshot);

// The settings-driven message box. `keyFormat` is a relative path whose key ends in "%s",
// such as "Message|HotkeyCannotLoad%s": the text is read from KEY"Text" (translated, mode
// '+') and formatted with `args`; the title from KEY"Title" (translated, optional), formatted
// with the default caption and then with `args`. The box goes through the user-interface
// emulation. Returns the button. Types: 16, 48, 20, 33, 68 (system_host.h, namespace mb).
int ShowMessageList(unsigned type, std::string_view keyFormat, std::initializer_list<FormatArg> args);
template <typename... Args>
int ShowMessage(unsigned type, std::string_view keyFormat, const Args&... args) {
  return ShowMessageList(type, keyFormat, {FormatArg(args)...});
}

// The text of "Message|NAMETitle" (translated), formatted with the default caption.
std::string MessageTitle(std::string_view name);

// The caption of messages without a title of their own: "Message" until replaced.
void SetDefaultCaption(std::string_view text);
void ClearDefaultCaption();
const std::string& DefaultCaption();

}  // namespace qlet
