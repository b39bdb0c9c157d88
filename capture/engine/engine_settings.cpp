/*
 * Turns entries of the settings store into the structures the engine works with. loadFilter parses
 * the face lists, character set and sizes of one section, while recognitionSettings copies cached
 * switches into a fresh struct. engineEnvironment wraps these in callbacks, so the store is read
 * when the engine asks and not when the environment is made. The charset that loadFilter derives
 * from the code page picks the default for the characters.
 */
#include "capture/engine/engine_settings.h"

#include <algorithm>
#include <climits>

#include "capture/general/app_error.h"
#include "capture/general/format.h"
#include "capture/general/settings.h"
#include "capture/patterns/db_build.h"

QFilter loadFilter(const std::string& section) {
  QFilter filter;
  // Read before the section's base is pushed, so the code page comes from the Recognition section
  // whatever section the filter itself belongs to.
  filter.charSet = charSetOfCodePage(int(qlet::ReadInt("Recognition|CodePage", systemAnsiCodePage())));
  const qlet::ScopedBase base(qlet::escapePercent(section) + "|%s");
  std::string key, value;
  try {
    filter.italic = qlet::ReadInt("Italic", 0) != 0;
    filter.bold = qlet::ReadInt("Bold", 0) != 0;
    filter.underlined = qlet::ReadInt("Underlined", 0) != 0;
    // Include1 falls back to a built-in face list, Include2 to an empty string.
    for (int pass = 0; pass < 2; ++pass) {
      key = qlet::Format("Include%d", pass + 1);
      value = qlet::ReadString(key, pass == 0 ? kDefaultInclude1 : "");
      filter.include[pass] = parseFaceList(value);
    }
    key = "Exclude";
    value = qlet::ReadString("Exclude|");
    filter.exclude = parseFaceList(value);
    key = "Chars";
    // A charset's own entry, such as ?Chars204 for charset 204, supplies the default for Chars,
    // with kDefaultChars behind it.
    const std::string charsDefault =
        qlet::ReadString(qlet::Format("?Chars%d|%s", int(filter.charSet), qlet::escapePercent(kDefaultChars)));
    value = qlet::ReadString("Chars", charsDefault);
    filter.chars = parseCharSet(value);
    key = "Sizes";
    value = qlet::ReadString("Sizes", kDefaultSizes);
    filter.sizes = parseSizeSet(value);
  } catch (const FilterSyntaxError& e) {
    qlet::Raise(kIniEntrySyntaxError, section, e.key, e.value, e.detail);
  }
  return filter;
}

RecognitionSettings recognitionSettings() {
  static qlet::CachedSetting skipBadLines("Options|Skip Bad Lines", 1);
  static qlet::CachedSetting byTrash("Recognition|QIl1ByTrash", 1);
  static qlet::CachedSetting bySyntax("Recognition|QIl1BySyntax", 1);
  static qlet::CachedSetting bySpacing("Recognition|QIl1BySpacing", 1);
  static qlet::CachedSetting byFontAndColor("Recognition|QIl1ByFontAndColor", 1);
  static qlet::CachedSetting byWords("Recognition|QIl1ByWords", 1);
  static qlet::CachedSetting maxDepth("Recognition|MaxDepth", 1);
  static qlet::CachedSetting flip("Recognition|Flip", 1);
  RecognitionSettings s;
  s.skipBadLines = skipBadLines.get() != 0;
  s.il1ByTrash = byTrash.get() != 0;
  s.il1BySyntax = bySyntax.get() != 0;
  s.il1BySpacing = bySpacing.get() != 0;
  s.il1ByFontAndColor = byFontAndColor.get() != 0;
  s.il1ByWords = byWords.get() != 0;
  // Clamped while still a long, before the narrowing to int: -3 becomes 0, and where long has 64
  // bits 5000000000 becomes 2147483647.
  s.maxDepth = int(std::clamp(maxDepth.get(), 0L, long(INT_MAX)));
  s.flips = flip.get() != 0;
  return s;
}

SettingReader settingsReader() {
  return [](const std::string& path) { return qlet::ReadString("?" + qlet::escapePercent(path) + "|"); };
}

QKle::Environment engineEnvironment(std::function<void(std::exception_ptr)> showError) {
  QKle::Environment env;
  env.loadFilter = [](const std::string& section) { return loadFilter(section); };
  env.preload = [](const std::string& section) {
    return qlet::ReadInt(qlet::Format("%s|Database Preload", qlet::escapePercent(section)), 0) != 0;
  };
  env.sidePatterns = [] { return sidePatternsWanted(settingsReader()); };
  env.recognitionSettings = [] { return recognitionSettings(); };
  env.showError = std::move(showError);
  return env;
}
