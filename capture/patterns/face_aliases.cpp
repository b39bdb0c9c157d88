/*
 * Finds which installed families the font system draws for the names a filter asks for. For each
 * of the two passes, filterAliases collects names with namesAskedFor and gives them to
 * resolveAliases, which probes each through drawnFamily and keeps those drawn as another face.
 * Every probe selects a font in the shared FontSystem, so a caller's earlier selection does not
 * survive.
 */
#include "capture/patterns/face_aliases.h"

#include <algorithm>
#include <cctype>

#include "capture/patterns/font_ligatures.h"
#include "capture/patterns/font_names.h"

namespace {

bool sameName(std::string_view a, std::string_view b) {
  // The size test comes first because std::equal reads as many characters of b as a has. The casts
  // matter too: std::tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

void addOnce(std::vector<std::string>& names, std::string name) {
  if (name.empty()) return;
  if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return sameName(n, name); }))
    names.push_back(std::move(name));
}

// Compares the pair, so one asked name can stay twice with different drawn faces.
void addOnce(std::vector<FaceAlias>& aliases, FaceAlias alias) {
  if (std::none_of(aliases.begin(), aliases.end(), [&](const FaceAlias& a) {
        return sameName(a.asked, alias.asked) && sameName(a.drawn, alias.drawn);
      }))
    aliases.push_back(std::move(alias));
}

// Dialog text is 8 to 10 points: a size every face of interest has a strike or an outline for.
constexpr std::int32_t kProbeHeight = -13;

}  // namespace

std::string drawnFamily(FontSystem& fonts, std::string_view face, std::uint8_t charSet) {
  LogFont lf;
  lf.height = kProbeHeight;
  lf.weight = 400;
  lf.charSet = charSet;
  lf.setFace(face);
  std::string chosen;
  try {
    chosen = fonts.selectFont(lf);
  } catch (const FontSystemError&) {
    return {};
  }
  // Reads the table of the font just selected, so it must follow selectFont.
  std::string family = sfntFamilyName(fonts.fontTable(sfntTag("name")));
  return family.empty() ? chosen : family;
}

std::vector<std::string> namesAskedFor(const QFilter& filter, int pass, const std::vector<std::string>& substitutes) {
  std::vector<std::string> names;
  const std::vector<FacePattern>& include = filter.include[pass];
  for (const FacePattern& pattern : include)
    if (pattern.type == FacePattern::Type::Exact || pattern.type == FacePattern::Type::Prefix)
      addOnce(names, pattern.text);
  for (const std::string& substitute : substitutes)
    if (std::any_of(include.begin(), include.end(), [&](const FacePattern& p) { return p.matches(substitute); }))
      addOnce(names, substitute);
  return names;
}

std::vector<FaceAlias> resolveAliases(FontSystem& fonts, const std::vector<std::string>& names, std::uint8_t charSet) {
  std::vector<FaceAlias> aliases;
  for (const std::string& name : names) {
    for (std::uint8_t set : {charSet, kDefaultCharSet}) {
      std::string drawn = drawnFamily(fonts, name, set);
      if (!drawn.empty() && !sameName(drawn, name)) addOnce(aliases, FaceAlias{name, std::move(drawn)});
      // When charSet is already the default, this saves a second, identical probe.
      if (set == kDefaultCharSet) break;
    }
  }
  return aliases;
}

std::vector<FaceAlias> filterAliases(FontSystem& fonts, const QFilter& filter) {
  std::vector<FaceAlias> all;
  // Fetched once, since both passes match against the same list.
  const std::vector<std::string> substitutes = fonts.substituteNames();
  for (int pass = 0; pass < 2; ++pass)
    for (FaceAlias& alias : resolveAliases(fonts, namesAskedFor(filter, pass, substitutes), filter.charSet))
      addOnce(all, std::move(alias));
  return all;
}
