#include "capture/patterns/font_ligatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Big-endian table bytes, written in order; offsets are patched in once their target is known.
struct Writer {
  Bytes bytes;
  std::size_t here() const { return bytes.size(); }
  std::size_t u16(std::uint32_t v) {
    bytes.push_back(std::uint8_t(v >> 8));
    bytes.push_back(std::uint8_t(v));
    return bytes.size() - 2;
  }
  std::size_t u32(std::uint32_t v) {
    const std::size_t at = u16(v >> 16);
    u16(v & 0xFFFF);
    return at;
  }
  void patch16(std::size_t at, std::uint32_t v) {
    bytes[at] = std::uint8_t(v >> 8);
    bytes[at + 1] = std::uint8_t(v);
  }
  void patch32(std::size_t at, std::uint32_t v) {
    patch16(at, v >> 16);
    patch16(at + 2, v & 0xFFFF);
  }
  // Points the offset field at `at` (relative to `base`) to what comes next.
  void pointHere(std::size_t at, std::size_t base) { patch16(at, std::uint32_t(here() - base)); }
};

constexpr std::uint16_t kF = 1, kI = 2, kL = 3, kUnmapped = 9;

// A cmap of one format-4 subtable (platform 3 encoding 1): f, i and l, the i..l segment through
// the glyph index array.
Bytes format4Cmap() {
  Writer w;
  w.u16(0);
  w.u16(1);
  w.u16(3);
  w.u16(1);
  w.u32(12);
  const std::size_t start = w.here();
  struct Segment {
    std::uint16_t start, end, delta, rangeOffset;
  };
  // idRangeOffset of segment 1 counts from its own field: past the last two rangeOffsets.
  const std::vector<Segment> segments = {
      {'f', 'f', std::uint16_t(kF - 'f'), 0}, {'i', 'l', 0, 4}, {0xFFFF, 0xFFFF, 1, 0}};
  w.u16(4);
  const std::size_t length = w.u16(0);
  w.u16(0);
  w.u16(std::uint32_t(2 * segments.size()));
  w.u16(0);
  w.u16(0);
  w.u16(0);
  for (const Segment& s : segments) w.u16(s.end);
  w.u16(0);
  for (const Segment& s : segments) w.u16(s.start);
  for (const Segment& s : segments) w.u16(s.delta);
  for (const Segment& s : segments) w.u16(s.rangeOffset);
  for (std::uint16_t glyph : {kI, std::uint16_t(0), std::uint16_t(0), kL}) w.u16(glyph);
  w.patch16(length, std::uint32_t(w.here() - start));
  return w.bytes;
}

struct Group {
  std::uint32_t start, end, glyph;
};

// A cmap of format-12 subtables, one per (platform, encoding) given.
Bytes format12Cmap(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& encodings,
                   const std::vector<Group>& groups) {
  Writer w;
  w.u16(0);
  w.u16(std::uint32_t(encodings.size()));
  const std::uint32_t subtable = 4 + 8 * std::uint32_t(encodings.size());
  for (auto [platform, encoding] : encodings) {
    w.u16(platform);
    w.u16(encoding);
    w.u32(subtable);
  }
  w.u16(12);
  w.u16(0);
  w.u32(16 + 12 * std::uint32_t(groups.size()));
  w.u32(0);
  w.u32(std::uint32_t(groups.size()));
  for (const Group& g : groups) {
    w.u32(g.start);
    w.u32(g.end);
    w.u32(g.glyph);
  }
  return w.bytes;
}

struct Ligature {
  std::uint16_t glyph;
  std::vector<std::uint16_t> components;  // the first one included
};

// A ligature substitution subtable, its coverage in format 2 (one range per first glyph).
// Returns where the first ligature's component count lies.
std::size_t writeLigatureSubstitution(Writer& w, const std::vector<Ligature>& ligatures) {
  std::vector<std::uint16_t> firsts;
  for (const Ligature& l : ligatures)
    if (std::find(firsts.begin(), firsts.end(), l.components[0]) == firsts.end()) firsts.push_back(l.components[0]);
  std::sort(firsts.begin(), firsts.end());
  const std::size_t base = w.here();
  w.u16(1);
  const std::size_t coverage = w.u16(0);
  w.u16(std::uint32_t(firsts.size()));
  std::vector<std::size_t> setOffsets;
  for (std::size_t i = 0; i < firsts.size(); ++i) setOffsets.push_back(w.u16(0));
  w.pointHere(coverage, base);
  w.u16(2);
  w.u16(std::uint32_t(firsts.size()));
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    w.u16(firsts[i]);
    w.u16(firsts[i]);
    w.u16(std::uint32_t(i));
  }
  std::size_t firstComponentCount = 0;
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    w.pointHere(setOffsets[i], base);
    const std::size_t set = w.here();
    std::vector<const Ligature*> members;
    for (const Ligature& l : ligatures)
      if (l.components[0] == firsts[i]) members.push_back(&l);
    w.u16(std::uint32_t(members.size()));
    std::vector<std::size_t> offsets;
    for (std::size_t m = 0; m < members.size(); ++m) offsets.push_back(w.u16(0));
    for (std::size_t m = 0; m < members.size(); ++m) {
      w.pointHere(offsets[m], set);
      w.u16(members[m]->glyph);
      const std::size_t count = w.u16(std::uint32_t(members[m]->components.size()));
      if (i == 0 && m == 0) firstComponentCount = count;
      for (std::size_t c = 1; c < members[m]->components.size(); ++c) w.u16(members[m]->components[c]);
    }
  }
  return firstComponentCount;
}

// A GSUB table and where its fields that the damage cases change lie.
struct Gsub {
  Bytes bytes;
  std::size_t lookupCount = 0;       // of the lookup list
  std::size_t ligaSetOffset = 0;     // lookup 0's only ligature set
  std::size_t extensionType = 0;     // lookup 2's extension subtable: the type it leads to
  std::size_t extensionOffset = 0;   // ... and its 32-bit offset
  std::size_t ligatureCount = 0;     // component count of lookup 0's first ligature (ffi)
};

const std::vector<Ligature> kLiga = {{12, {kF, kF, kI}}, {10, {kF, kI}}, {11, {kF, kL}}, {16, {kF, kUnmapped}}};
const std::vector<Ligature> kClig = {{14, {kF, kI}}, {15, {kI, kL}}};

// Script DFLT (default language system: liga and dlig) and script latn (language system TRK:
// clig only). liga is lookup 0 (type 4), dlig lookup 1 (ff), clig lookup 2 (type 7 leading to 4).
Gsub fixtureGsub(const std::vector<Ligature>& liga = kLiga, const std::vector<Ligature>& clig = kClig) {
  Gsub g;
  Writer w;
  w.u16(1);
  w.u16(0);
  const std::size_t scriptList = w.u16(0), featureList = w.u16(0), lookupList = w.u16(0);

  w.pointHere(scriptList, 0);
  const std::size_t scripts = w.here();
  w.u16(2);
  w.u32(sfntTag("DFLT"));
  const std::size_t dflt = w.u16(0);
  w.u32(sfntTag("latn"));
  const std::size_t latn = w.u16(0);
  w.pointHere(dflt, scripts);
  w.u16(4);  // the default language system follows the script's four bytes
  w.u16(0);
  w.u16(0);
  w.u16(0xFFFF);
  w.u16(2);
  w.u16(0);
  w.u16(1);
  w.pointHere(latn, scripts);
  const std::size_t latnScript = w.here();
  w.u16(0);
  w.u16(1);
  w.u32(sfntTag("TRK "));
  const std::size_t trk = w.u16(0);
  w.pointHere(trk, latnScript);
  w.u16(0);
  w.u16(0xFFFF);
  w.u16(1);
  w.u16(2);

  w.pointHere(featureList, 0);
  const std::size_t features = w.here();
  w.u16(3);
  std::vector<std::size_t> featureOffsets;
  for (std::uint32_t tag : {sfntTag("liga"), sfntTag("dlig"), sfntTag("clig")}) {
    w.u32(tag);
    featureOffsets.push_back(w.u16(0));
  }
  for (std::uint16_t f = 0; f < 3; ++f) {
    w.pointHere(featureOffsets[f], features);
    w.u16(0);
    w.u16(1);
    w.u16(f);
  }

  w.pointHere(lookupList, 0);
  const std::size_t lookups = w.here();
  g.lookupCount = w.u16(3);
  std::vector<std::size_t> lookupOffsets;
  for (int i = 0; i < 3; ++i) lookupOffsets.push_back(w.u16(0));
  const auto lookupHeader = [&](std::size_t index, std::uint16_t type) {
    w.pointHere(lookupOffsets[index], lookups);
    const std::size_t lookup = w.here();
    w.u16(type);
    w.u16(0);
    w.u16(1);
    const std::size_t subtable = w.u16(0);
    w.pointHere(subtable, lookup);
  };
  lookupHeader(0, 4);
  g.ligaSetOffset = w.here() + 6;
  g.ligatureCount = writeLigatureSubstitution(w, liga);
  lookupHeader(1, 4);
  writeLigatureSubstitution(w, {{13, {kF, kF}}});
  lookupHeader(2, 7);
  w.u16(1);
  g.extensionType = w.u16(4);
  g.extensionOffset = w.u32(8);
  writeLigatureSubstitution(w, clig);
  g.bytes = std::move(w.bytes);
  return g;
}

// "ffi=12 fi=10": the ligatures whose characters are all ASCII, or (`ascii` false) the others,
// written "FEDF+FE82=3248".
std::string describe(const std::vector<FontLigature>& ligatures, bool ascii = true) {
  std::string text;
  for (const FontLigature& l : ligatures) {
    const bool isAscii = std::all_of(l.characters.begin(), l.characters.end(), [](char32_t c) { return c < 0x80; });
    if (isAscii != ascii) continue;
    if (!text.empty()) text += ' ';
    for (std::size_t i = 0; i < l.characters.size(); ++i) {
      if (ascii) {
        text += char(l.characters[i]);
        continue;
      }
      char hex[16];
      std::snprintf(hex, sizeof hex, "%s%04X", i == 0 ? "" : "+", unsigned(l.characters[i]));
      text += hex;
    }
    text += '=' + std::to_string(l.glyph);
  }
  return text;
}

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<FontLigature> ligaturesOf(std::span<const std::uint8_t> font) {
  return fontLigatures(sfntTable(font, sfntTag("cmap")), sfntTable(font, sfntTag("GSUB")));
}

TEST(FontLigatures, LigaAndCligUnderEveryScriptAsAShaperFormsThem) {
  const Bytes cmap = format4Cmap();
  struct Case {
    const char* name;
    std::vector<Ligature> liga, clig;
    const char* expected;
  } cases[] = {
      // fi from the clig extension (14) is the sequence liga formed first; ff is only dlig's; f
      // with an unmapped glyph is left out.
      {"both features", kLiga, kClig, "ffi=12 fi=10 fl=11 il=15"},
      {"fi of the first lookup takes ffi's i", {{10, {kF, kI}}}, {{12, {kF, kF, kI}}, {15, {kI, kL}}}, "fi=10 il=15"},
      {"ff before ffi in one set", {{13, {kF, kF}}, {12, {kF, kF, kI}}}, kClig, "ff=13 fi=14 il=15"},
      {"ffi before ff in one set", {{12, {kF, kF, kI}}, {13, {kF, kF}}}, {}, "ff=13 ffi=12"},
      {"the same sequence twice in one set", {{10, {kF, kI}}, {17, {kF, kI}}}, {}, "fi=10"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe(fontLigatures(cmap, fixtureGsub(c.liga, c.clig).bytes)), c.expected) << c.name;
}

TEST(FontLigatures, CharactersComeFromThePreferredUnicodeSubtable) {
  const Gsub gsub = fixtureGsub();
  const std::vector<Group> fil = {{'f', 'f', kF}, {'i', 'i', kI}, {'l', 'l', kL}};
  // Here i and l swap glyphs, so that which subtable was read shows.
  const std::vector<Group> swapped = {{'f', 'f', kF}, {'i', 'i', kL}, {'l', 'l', kI}};
  struct Case {
    const char* name;
    Bytes cmap;
    const char* expected;
  } cases[] = {
      {"format 12 on 3/10", format12Cmap({{3, 10}}, fil), "ffi=12 fi=10 fl=11 il=15"},
      {"format 12 on 0/4", format12Cmap({{0, 4}}, swapped), "ffl=12 fi=11 fl=10 li=15"},
      {"3/10 before 0/4", format12Cmap({{0, 4}, {3, 10}}, fil), "ffi=12 fi=10 fl=11 il=15"},
      {"symbol only", format12Cmap({{3, 0}}, fil), ""},
      {"lowest character of a glyph", format12Cmap({{3, 10}}, {{'f', 'f', kF}, {'i', 'i', kI}, {0xFF46, 0xFF46, kF}}),
       "ffi=12 fi=10"},
      {"groups that go back are not read", format12Cmap({{3, 10}}, {{'f', 'f', kF}, {'l', 'l', kL}, {'i', 'i', kI}}),
       "fl=11"},
      {"no cmap", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(fontLigatures(c.cmap, gsub.bytes)), c.expected) << c.name;
}

TEST(FontLigatures, DamagedTablesGiveWhatCouldBeRead) {
  const Bytes cmap = format4Cmap();
  struct Case {
    const char* name;
    std::function<void(Writer&, const Gsub&)> damage;
    const char* expected;
  } cases[] = {
      {"lookup count 65535", [](Writer& w, const Gsub& g) { w.patch16(g.lookupCount, 0xFFFF); },
       "ffi=12 fi=10 fl=11 il=15"},
      {"ligature set past the end", [](Writer& w, const Gsub& g) { w.patch16(g.ligaSetOffset, 0xFFFF); },
       "fi=14 il=15"},
      {"65535 components", [](Writer& w, const Gsub& g) { w.patch16(g.ligatureCount, 0xFFFF); },
       "fi=10 fl=11 il=15"},
      {"extension past the end", [](Writer& w, const Gsub& g) { w.patch32(g.extensionOffset, 0xFFFFFFF0); },
       "ffi=12 fi=10 fl=11"},
      {"extension leading to itself",
       [](Writer& w, const Gsub& g) {
         w.patch16(g.extensionType, 7);
         w.patch32(g.extensionOffset, 0);
       },
       "ffi=12 fi=10 fl=11"},
      {"script list past the end", [](Writer& w, const Gsub&) { w.patch16(4, 0xFFF0); }, ""},
      {"version 2", [](Writer& w, const Gsub&) { w.patch16(0, 2); }, ""},
  };
  for (const Case& c : cases) {
    const Gsub gsub = fixtureGsub();
    Writer w{gsub.bytes};
    c.damage(w, gsub);
    EXPECT_EQ(describe(fontLigatures(cmap, w.bytes)), c.expected) << c.name;
  }
}

// Each cut of these tables gives only sequences that the whole table gives: their lookups lie in
// the order they apply, so no cut keeps a ligature while dropping an earlier one that takes its
// glyphs. The sanitizers of the native-asan build see any read past the cut.
void expectCutsGiveSubsets(std::span<const std::uint8_t> cmap, std::span<const std::uint8_t> gsub) {
  std::set<std::u32string> whole;
  for (const FontLigature& l : fontLigatures(cmap, gsub)) whole.insert(l.characters);
  for (std::size_t length = 0; length < gsub.size(); ++length) {
    // A copy of exactly `length` bytes, so that a read past it is a read past an allocation.
    const Bytes cut(gsub.begin(), gsub.begin() + std::ptrdiff_t(length));
    for (const FontLigature& l : fontLigatures(cmap, cut))
      ASSERT_TRUE(whole.count(l.characters)) << "GSUB cut at " << length;
  }
  // A cut cmap may map a glyph to another character, or fall back to another subtable.
  for (std::size_t length = 0; length < cmap.size(); ++length) {
    const Bytes cut(cmap.begin(), cmap.begin() + std::ptrdiff_t(length));
    for (const FontLigature& l : fontLigatures(cut, gsub))
      ASSERT_GE(l.characters.size(), 2u) << "cmap cut at " << length;
  }
}

TEST(FontLigatures, EveryCutOfATableIsReadSafely) {
  expectCutsGiveSubsets(format4Cmap(), fixtureGsub().bytes);
  const Bytes serif = readFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
  if (serif.empty()) GTEST_SKIP() << "DejaVu Serif is not installed";
  expectCutsGiveSubsets(sfntTable(serif, sfntTag("cmap")), sfntTable(serif, sfntTag("GSUB")));
}

// The ligatures of installed faces (Debian 12's), the Latin ones as HarfBuzz's hb-shape draws
// "ff ffi ffl fi fl" with them: DejaVu Serif has an ffi glyph that it never draws, since the
// ff of its first liga lookup takes the two f first. DejaVu's Arabic script has liga lookups:
// lam with alef (from the presentation forms that init and fina give) and marks over a space or
// tatweel.
struct InstalledFace {
  const char* path;
  const char* latin;
  const char* others;  // nullptr: not pinned
};

class InstalledFaces : public testing::TestWithParam<InstalledFace> {};

TEST_P(InstalledFaces, LigaturesAndGlyphsInsideTheFace) {
  const Bytes font = readFile(GetParam().path);
  if (font.empty()) GTEST_SKIP() << "not installed: " << GetParam().path;
  const std::vector<FontLigature> ligatures = ligaturesOf(font);
  EXPECT_EQ(describe(ligatures), GetParam().latin);
  if (GetParam().others) {
    EXPECT_EQ(describe(ligatures, false), GetParam().others);
  }
  const std::span<const std::uint8_t> maxp = sfntTable(font, sfntTag("maxp"));
  ASSERT_GE(maxp.size(), 6u);
  const std::uint32_t glyphs = std::uint32_t(maxp[4]) << 8 | maxp[5];
  for (const FontLigature& l : ligatures) EXPECT_LT(l.glyph, glyphs);
}

constexpr const char* kLamAlef = "FEDF+FE82=3248 FEDF+FE84=3250 FEDF+FE88=3252 FEE0+FE82=3249 FEE0+FE84=3251 FEE0+FE88=3253";

INSTANTIATE_TEST_SUITE_P(
    Fonts, InstalledFaces,
    testing::Values(
        InstalledFace{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "ff=5041 ffi=5044 ffl=5045 fi=5042 fl=5043",
                      nullptr},
        InstalledFace{"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "ff=3314 ffl=3318 fi=3315 fl=3316",
                      ""},
        InstalledFace{"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "", kLamAlef},
        InstalledFace{"/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf", "", ""},
        InstalledFace{"/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf", "", ""},
        InstalledFace{"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", "", ""},
        InstalledFace{"/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf", "", ""}));

// A font file of the given tables, each with its tag.
Bytes sfnt(const std::vector<std::pair<std::uint32_t, Bytes>>& tables, std::uint32_t base = 0) {
  Writer w;
  w.u32(0x00010000);
  w.u16(std::uint32_t(tables.size()));
  w.u16(0);
  w.u16(0);
  w.u16(0);
  std::uint32_t offset = base + 12 + 16 * std::uint32_t(tables.size());
  for (const auto& [tag, bytes] : tables) {
    w.u32(tag);
    w.u32(0);
    w.u32(offset);
    w.u32(std::uint32_t(bytes.size()));
    offset += std::uint32_t(bytes.size());
  }
  for (const auto& table : tables) w.bytes.insert(w.bytes.end(), table.second.begin(), table.second.end());
  return w.bytes;
}

TEST(SfntTable, FindsTablesOfAFontAndOfTheFirstFaceOfACollection) {
  const Bytes head = {1, 2, 3}, gsub = {4, 5, 6, 7};
  const Bytes font = sfnt({{sfntTag("head"), head}, {sfntTag("GSUB"), gsub}});
  const auto table = [](std::span<const std::uint8_t> file, const char(&tag)[5]) {
    const std::span<const std::uint8_t> found = sfntTable(file, sfntTag(tag));
    return Bytes(found.begin(), found.end());
  };
  EXPECT_EQ(table(font, "GSUB"), gsub);
  EXPECT_EQ(table(font, "head"), head);
  EXPECT_TRUE(table(font, "cmap").empty());

  // A collection of two faces, the first one after the 16-byte header.
  Writer collection;
  collection.u32(sfntTag("ttcf"));
  collection.u32(0x00010000);
  collection.u32(2);
  collection.u32(20);
  collection.u32(0);
  const Bytes face = sfnt({{sfntTag("GSUB"), gsub}}, 20);
  collection.bytes.insert(collection.bytes.end(), face.begin(), face.end());
  EXPECT_EQ(table(collection.bytes, "GSUB"), gsub);

  Bytes pastEnd = font;
  pastEnd.pop_back();
  EXPECT_TRUE(table(pastEnd, "GSUB").empty());
  EXPECT_EQ(table(pastEnd, "head"), head);
  EXPECT_TRUE(table(Bytes(font.begin(), font.begin() + 20), "head").empty());
  Bytes notAFont = font;
  notAFont[0] = 'X';
  EXPECT_TRUE(table(notAFont, "head").empty());
}

}  // namespace
