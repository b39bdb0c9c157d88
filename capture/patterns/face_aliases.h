#pragma once

// The faces a system draws in place of the names programs ask for. Dialog fonts are aliases
// ("MS Shell Dlg"), settings name faces the system may lack ("Microsoft Sans Serif", "Segoe
// UI"), and a system draws every such name with some installed face: under Wine "MS Shell Dlg"
// is Tahoma and "Microsoft Sans Serif" is Liberation Sans; on Linux fontconfig draws "Arial" as
// Liberation Sans. The font table takes the face really drawn, so that the database holds what
// the screen shows, and the font report names each alias with it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture/patterns/font_system.h"
#include "capture/patterns/qfilter.h"

struct FaceAlias {
  std::string asked;  // a name a program may ask for
  std::string drawn;  // the installed face the system draws for it

  friend bool operator==(const FaceAlias&, const FaceAlias&) = default;
};

// The family the font system really draws when a program asks for `face` in `charSet`: the
// selected font's own family name (its 'name' table: GetTextFace reports an alias as the alias),
// or, for a face without one (a raster face), the name the font system reads back. "" when no
// font can be made. Leaves that font selected.
std::string drawnFamily(FontSystem& fonts, std::string_view face, std::uint8_t charSet);

// The names that enumeration pass `pass` (0 or 1) of `filter` asks for by name: the texts of its
// exact and prefix patterns ("Segoe UI*" asks for "Segoe UI"), then each of `substitutes` (the
// system's substitute names) that one of its patterns matches; each once, in that order.
std::vector<std::string> namesAskedFor(const QFilter& filter, int pass, const std::vector<std::string>& substitutes);

// Each of `names` that the system draws as another face, with that face, in the order of
// `names`: asked in `charSet` and in DEFAULT_CHARSET, which a system may resolve apart (Wine
// draws "MS Sans Serif" as Liberation Sans for Cyrillic, which the raster face lacks). Names are
// compared as GDI compares face names, ignoring case.
std::vector<FaceAlias> resolveAliases(FontSystem& fonts, const std::vector<std::string>& names, std::uint8_t charSet);

// The aliases of both passes of `filter`, once each: what the font report lists.
std::vector<FaceAlias> filterAliases(FontSystem& fonts, const QFilter& filter);
