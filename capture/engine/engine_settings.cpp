/*
 * Turns settings text into the recognition filter and wraps such reads in the callbacks that the
 * engine environment carries. Section names and defaults have their percent signs doubled before
 * they become part of a path pattern.
 */
#include "capture/engine/engine_settings.h"

#include "capture/general/app_error.h"
#include "capture/general/format.h"
#include "capture/general/settings.h"
#include "capture/patterns/db_build.h"

namespace {

// Doubling keeps a literal percent sign from being taken as a format directive: "50%" becomes
// "50%%".
std::string escapePercent(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '%' ? std::string("%%") : std::string(1, c);
  return out;
}

}  // namespace

QFilter loadFilter(const std::string& section) {
  QFilter filter;
  // Read before the base below is set, because this path names its own section and must not get
  // the prefix of `section`.
  filter.charSet = charSetOfCodePage(int(qlet::ReadInt("Recognition|CodePage", systemAnsiCodePage())));
  const qlet::ScopedBase base(escapePercent(section) + "|%s");
  std::string key, value;
  try {
    filter.italic = qlet::ReadInt("Italic", 0) != 0;
    filter.bold = qlet::ReadInt("Bold", 0) != 0;
    filter.underlined = qlet::ReadInt("Underlined", 0) != 0;
    for (int pass = 0; pass < 2; ++pass) {
      key = qlet::Format("Include%d", pass + 1);
      value = qlet::ReadString(key, pass == 0 ? kDefaultInclude1 : "");
      filter.include[pass] = parseFaceList(value);
    }
    key = "Exclude";
    value = qlet::ReadString("Exclude|");
    filter.exclude = parseFaceList(value);
    key = "Chars";
    // The default for Chars is itself a setting, one per character set, with kDefaultChars behind
    // it. The '?' keeps this lookup from writing the key when it is missing.
    const std::string charsDefault =
        qlet::ReadString(qlet::Format("?Chars%d|%s", int(filter.charSet), escapePercent(kDefaultChars)));
    value = qlet::ReadString("Chars", charsDefault);
    filter.chars = parseCharSet(value);
    key = "Sizes";
    value = qlet::ReadString("Sizes", kDefaultSizes);
    filter.sizes = parseSizeSet(value);
  } catch (const FilterSyntaxError& e) {
    // The parsers' own exception ends here; callers see the section as passed in, without doubled
    // percent signs.
    qlet::Raise(kIniEntrySyntaxError, section, e.key, e.value, e.detail);
  }
  return filter;
}

SettingReader settingsReader() {
  return [](const std::string& path) { return qlet::ReadString("?" + escapePercent(path) + "|"); };
}

QKle::Environment engineEnvironment(std::function<void(std::exception_ptr)> showError) {
  QKle::Environment env;
  // The callbacks read the settings when they are called, not when the environment is built.
  env.loadFilter = [](const std::string& section) { return loadFilter(section); };
  env.preload = [](const std::string& section) {
    return qlet::ReadInt(qlet::Format("%s|Database Preload", escapePercent(section)), 0) != 0;
  };
  env.greyscale = [] { return greyscaleWanted(settingsReader()); };
  env.showError = std::move(showError);
  return env;
}
