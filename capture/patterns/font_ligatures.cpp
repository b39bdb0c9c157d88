#include "capture/patterns/font_ligatures.h"

#include <algorithm>
#include <map>
#include <optional>

#include "capture/patterns/sfnt_bytes.h"

namespace {

using sfnt::read16;
using sfnt::read32;

constexpr char32_t kNoCharacter = 0xFFFFFFFF;
constexpr std::size_t kGlyphIds = 0x10000;

// For every glyph index, the lowest character that the subtable maps to it.
using GlyphCharacters = std::vector<char32_t>;

// Format 4: segments of 16-bit codes. A reader looks a code up in the first segment whose end
// is at or past it, so each segment holds the codes past the ends before it: unsorted segments
// of a damaged table cost no more than sorted ones, one pass over the codes.
bool readFormat4(std::span<const std::uint8_t> cmap, std::uint64_t at, GlyphCharacters& out) {
  const auto segCountX2 = read16(cmap, at + 6);
  if (!segCountX2) return false;
  const std::uint64_t segments = *segCountX2 / 2;
  const std::uint64_t ends = at + 14;
  const std::uint64_t starts = ends + 2 * segments + 2;
  const std::uint64_t deltas = starts + 2 * segments;
  const std::uint64_t rangeOffsets = deltas + 2 * segments;
  if (segments == 0 || !read16(cmap, rangeOffsets + 2 * segments - 2)) return false;
  std::uint32_t firstFree = 0;  // codes below belong to an earlier segment
  for (std::uint64_t segment = 0; segment < segments && firstFree < 0xFFFF; ++segment) {
    const std::uint32_t end = std::min<std::uint32_t>(*read16(cmap, ends + 2 * segment), 0xFFFE);
    const std::uint32_t start = *read16(cmap, starts + 2 * segment);
    const std::uint32_t delta = *read16(cmap, deltas + 2 * segment);
    const std::uint64_t rangeOffsetAt = rangeOffsets + 2 * segment;
    const std::uint32_t rangeOffset = *read16(cmap, rangeOffsetAt);
    for (std::uint32_t code = std::max(start, firstFree); code <= end; ++code) {
      std::uint32_t glyph = 0;
      if (rangeOffset == 0) {
        glyph = (code + delta) & 0xFFFF;
      } else {
        const auto indexed = read16(cmap, rangeOffsetAt + rangeOffset + 2 * std::uint64_t(code - start));
        if (!indexed) break;
        if (*indexed != 0) glyph = (*indexed + delta) & 0xFFFF;
      }
      if (glyph != 0) out[glyph] = std::min(out[glyph], char32_t(code));
    }
    firstFree = std::max(firstFree, end + 1);
  }
  return true;
}

// Format 12: groups of consecutive codes. They must ascend without overlapping (a reader finds
// codes by a binary search); the groups are read up to the first that does not, which also keeps
// the work to one pass over the code space.
bool readFormat12(std::span<const std::uint8_t> cmap, std::uint64_t at, GlyphCharacters& out) {
  const auto groups = read32(cmap, at + 12);
  if (!groups) return false;
  std::uint64_t firstFree = 0;
  for (std::uint64_t group = 0; group < *groups; ++group) {
    const std::uint64_t record = at + 16 + 12 * group;
    const auto start = read32(cmap, record);
    const auto end = read32(cmap, record + 4);
    const auto startGlyph = read32(cmap, record + 8);
    if (!start || !end || !startGlyph || *start < firstFree || *end < *start || *end > 0x10FFFF) break;
    firstFree = std::uint64_t(*end) + 1;
    for (std::uint64_t code = *start; code <= *end; ++code) {
      const std::uint64_t glyph = *startGlyph + (code - *start);
      if (glyph >= kGlyphIds) break;
      if (glyph != 0) out[glyph] = std::min(out[glyph], char32_t(code));
    }
  }
  return true;
}

// The preference among a cmap's encoding records, lower first; -1 for one that is not Unicode
// or not of a format read here.
int unicodeRank(std::uint32_t platform, std::uint32_t encoding, std::uint32_t format) {
  if (format != 4 && format != 12) return -1;
  if (platform == 3 && encoding == 10) return 0;
  if (platform == 0 && format == 12) return 1;
  if (platform == 3 && encoding == 1) return 2;
  if (platform == 0) return 3;
  return -1;
}

GlyphCharacters glyphCharacters(std::span<const std::uint8_t> cmap) {
  GlyphCharacters characters(kGlyphIds, kNoCharacter);
  struct Candidate {
    int rank;
    std::uint32_t format;
    std::uint64_t at;
  };
  std::vector<Candidate> candidates;
  const std::uint32_t records = read16(cmap, 2).value_or(0);
  for (std::uint32_t i = 0; i < records; ++i) {
    const auto platform = read16(cmap, 4 + 8 * i);
    const auto encoding = read16(cmap, 6 + 8 * i);
    const auto offset = read32(cmap, 8 + 8 * i);
    if (!platform || !encoding || !offset) break;
    const auto format = read16(cmap, *offset);
    if (!format) continue;
    const int rank = unicodeRank(*platform, *encoding, *format);
    if (rank >= 0) candidates.push_back({rank, *format, *offset});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
  for (const Candidate& candidate : candidates) {
    const bool read = candidate.format == 4 ? readFormat4(cmap, candidate.at, characters)
                                            : readFormat12(cmap, candidate.at, characters);
    if (read) break;
  }
  return characters;
}

constexpr std::uint32_t kLigatureSubstitution = 4;
constexpr std::uint32_t kExtension = 7;
// A real face's walk takes some hundreds of reads (DejaVu Sans: 541), one with many scripts and
// ligatures some ten thousand; offsets of a damaged table that point at the same long arrays
// again and again could take billions.
constexpr std::uint64_t kReadBudget = std::uint64_t(1) << 20;

// One walk over a GSUB table: the ligature lookups that liga and clig reach, and their
// ligatures whose components all stand for characters.
class LigatureWalk {
 public:
  LigatureWalk(std::span<const std::uint8_t> gsub, const GlyphCharacters& characters)
      : gsub_(gsub), characters_(characters) {}

  std::vector<FontLigature> run() {
    const auto major = at16(0);
    const auto scripts = at16(4);
    const auto features = at16(6);
    const auto lookups = at16(8);
    if (major != 1u || !scripts || !features || !lookups) return {};
    const std::vector<bool> reached = reachedFeatures(*scripts, *features);
    const std::vector<bool> wanted = ligatureLookups(*features, *lookups, reached);
    for (std::size_t index = 0; index < wanted.size(); ++index) {
      if (!wanted[index]) continue;
      const auto offset = at16(*lookups + 2 + 2 * std::uint64_t(index));
      if (!offset) continue;
      lookups_.emplace_back();
      readLookup(*lookups + *offset);
      indexByFirstGlyph(lookups_.back());
    }
    keepFormedLigatures();
    std::vector<FontLigature> ligatures;
    ligatures.reserve(found_.size());
    for (auto& [characters, glyph] : found_) ligatures.push_back({glyph, characters});
    return ligatures;
  }

 private:
  std::optional<std::uint32_t> at16(std::uint64_t at) {
    if (budget_ == 0) return std::nullopt;
    --budget_;
    return read16(gsub_, at);
  }
  std::optional<std::uint32_t> at32(std::uint64_t at) {
    const auto high = at16(at);
    const auto low = at16(at + 2);
    if (!high || !low) return std::nullopt;
    return *high << 16 | *low;
  }

  // The features that some language system of some script uses, its required one included.
  std::vector<bool> reachedFeatures(std::uint64_t scriptList, std::uint64_t featureList) {
    std::vector<bool> reached(at16(featureList).value_or(0), false);
    const auto markLangSys = [&](std::uint64_t langSys) {
      const auto required = at16(langSys + 2);
      if (required && *required < reached.size()) reached[*required] = true;
      const std::uint32_t count = at16(langSys + 4).value_or(0);
      for (std::uint32_t i = 0; i < count; ++i) {
        const auto feature = at16(langSys + 6 + 2 * std::uint64_t(i));
        if (!feature) break;
        if (*feature < reached.size()) reached[*feature] = true;
      }
    };
    const std::uint32_t scriptCount = at16(scriptList).value_or(0);
    for (std::uint32_t s = 0; s < scriptCount; ++s) {
      const auto offset = at16(scriptList + 2 + 6 * std::uint64_t(s) + 4);
      if (!offset) break;
      const std::uint64_t script = scriptList + *offset;
      const auto defaultLangSys = at16(script);
      if (defaultLangSys && *defaultLangSys != 0) markLangSys(script + *defaultLangSys);
      const std::uint32_t langSysCount = at16(script + 2).value_or(0);
      for (std::uint32_t l = 0; l < langSysCount; ++l) {
        const auto langSys = at16(script + 4 + 6 * std::uint64_t(l) + 4);
        if (!langSys) break;
        markLangSys(script + *langSys);
      }
    }
    return reached;
  }

  // The lookups of the reached liga and clig features, by lookup index.
  std::vector<bool> ligatureLookups(std::uint64_t featureList, std::uint64_t lookupList,
                                    const std::vector<bool>& reached) {
    std::vector<bool> wanted(at16(lookupList).value_or(0), false);
    for (std::size_t f = 0; f < reached.size(); ++f) {
      if (!reached[f]) continue;
      const std::uint64_t record = featureList + 2 + 6 * std::uint64_t(f);
      const auto tag = at32(record);
      const auto offset = at16(record + 4);
      if (!tag || !offset) break;
      if (*tag != sfntTag("liga") && *tag != sfntTag("clig")) continue;
      const std::uint64_t feature = featureList + *offset;
      const std::uint32_t count = at16(feature + 2).value_or(0);
      for (std::uint32_t i = 0; i < count; ++i) {
        const auto lookup = at16(feature + 4 + 2 * std::uint64_t(i));
        if (!lookup) break;
        if (*lookup < wanted.size()) wanted[*lookup] = true;
      }
    }
    return wanted;
  }

  void readLookup(std::uint64_t lookup) {
    const auto type = at16(lookup);
    const std::uint32_t subtables = at16(lookup + 4).value_or(0);
    if (type != kLigatureSubstitution && type != kExtension) return;
    for (std::uint32_t i = 0; i < subtables; ++i) {
      const auto offset = at16(lookup + 6 + 2 * std::uint64_t(i));
      if (!offset) break;
      const std::uint64_t subtable = lookup + *offset;
      if (type == kLigatureSubstitution) {
        readLigatureSubstitution(subtable);
        continue;
      }
      // An extension never leads to another extension, so there is no chain to follow.
      const auto format = at16(subtable);
      const auto extendedType = at16(subtable + 2);
      const auto extendedOffset = at32(subtable + 4);
      if (format == 1u && extendedType == kLigatureSubstitution && extendedOffset)
        readLigatureSubstitution(subtable + *extendedOffset);
    }
  }

  // Glyph of each coverage index below `count`, or -1 where the table gives none.
  std::vector<std::int32_t> coveredGlyphs(std::uint64_t coverage, std::uint32_t count) {
    std::vector<std::int32_t> glyphs(count, -1);
    const auto format = at16(coverage);
    const std::uint32_t entries = at16(coverage + 2).value_or(0);
    if (format == 1u) {
      for (std::uint32_t i = 0; i < entries && i < count; ++i) {
        const auto glyph = at16(coverage + 4 + 2 * std::uint64_t(i));
        if (!glyph) break;
        glyphs[i] = std::int32_t(*glyph);
      }
    } else if (format == 2u) {
      // Ranges ascend by glyph; a range that goes back is read only past the glyphs already
      // covered, which keeps the work to one pass over the glyph indices.
      std::uint32_t firstFree = 0;
      for (std::uint32_t r = 0; r < entries && firstFree < kGlyphIds; ++r) {
        const std::uint64_t record = coverage + 4 + 6 * std::uint64_t(r);
        const auto start = at16(record);
        const auto end = at16(record + 2);
        const auto startIndex = at16(record + 4);
        if (!start || !end || !startIndex) break;
        for (std::uint32_t glyph = std::max(*start, firstFree); glyph <= *end; ++glyph) {
          const std::uint32_t index = *startIndex + (glyph - *start);
          if (index >= count) break;
          if (glyphs[index] < 0) glyphs[index] = std::int32_t(glyph);
        }
        firstFree = std::max(firstFree, *end + 1);
      }
    }
    return glyphs;
  }

  void readLigatureSubstitution(std::uint64_t subtable) {
    const auto format = at16(subtable);
    const auto coverage = at16(subtable + 2);
    const auto setCount = at16(subtable + 4);
    if (format != 1u || !coverage || !setCount) return;
    const std::vector<std::int32_t> firstGlyphs = coveredGlyphs(subtable + *coverage, *setCount);
    for (std::uint32_t s = 0; s < *setCount; ++s) {
      const auto setOffset = at16(subtable + 6 + 2 * std::uint64_t(s));
      if (!setOffset) break;
      if (firstGlyphs[s] < 0) continue;
      const std::uint64_t set = subtable + *setOffset;
      const std::uint32_t ligatureCount = at16(set).value_or(0);
      for (std::uint32_t l = 0; l < ligatureCount; ++l) {
        const auto ligatureOffset = at16(set + 2 + 2 * std::uint64_t(l));
        if (!ligatureOffset) break;
        readLigature(set + *ligatureOffset, std::uint32_t(firstGlyphs[s]));
      }
    }
  }

  // Only ligatures of glyphs that characters map to are kept: the others can neither be
  // reported nor take a sequence of such glyphs away from a later ligature.
  void readLigature(std::uint64_t ligature, std::uint32_t firstGlyph) {
    const auto glyph = at16(ligature);
    const auto components = at16(ligature + 2);
    if (!glyph || !components || *components < 2) return;
    Ligature read{std::uint16_t(*glyph), {}};
    for (std::uint32_t c = 0; c < *components; ++c) {
      const auto component = c == 0 ? std::optional(firstGlyph) : at16(ligature + 4 + 2 * std::uint64_t(c - 1));
      if (!component || characters_[*component] == kNoCharacter) return;
      read.components.push_back(std::uint16_t(*component));
    }
    lookups_.back().ligatures.push_back(std::move(read));
  }

  // A lookup's ligatures in the order a shaper tries them, with their first glyphs sorted.
  struct Ligature {
    std::uint16_t glyph;
    std::vector<std::uint16_t> components;  // the first one included
  };
  struct Lookup {
    std::vector<Ligature> ligatures;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> byFirstGlyph;  // (glyph, ligature)
  };
  static constexpr std::uint32_t kNoLigature = 0xFFFFFFFF;

  static void indexByFirstGlyph(Lookup& lookup) {
    for (std::uint32_t i = 0; i < lookup.ligatures.size(); ++i)
      lookup.byFirstGlyph.emplace_back(lookup.ligatures[i].components[0], i);
    std::sort(lookup.byFirstGlyph.begin(), lookup.byFirstGlyph.end());
  }

  // The ligature that `lookup` forms at `position` of `glyphs`: its first that matches there.
  std::uint32_t formedAt(const Lookup& lookup, const std::vector<std::uint16_t>& glyphs, std::size_t position) {
    const auto first = std::equal_range(lookup.byFirstGlyph.begin(), lookup.byFirstGlyph.end(),
                                        std::pair(glyphs[position], std::uint32_t(0)),
                                        [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = first.first; it != first.second; ++it) {
      const std::vector<std::uint16_t>& components = lookup.ligatures[it->second].components;
      if (budget_ < components.size()) {
        budget_ = 0;
        return kNoLigature;
      }
      budget_ -= components.size();
      if (components.size() <= glyphs.size() - position &&
          std::equal(components.begin(), components.end(), glyphs.begin() + std::ptrdiff_t(position)))
        return it->second;
    }
    return kNoLigature;
  }

  // A shaper applies the lookups in order, each from left to right, taking the first ligature
  // that matches: a ligature is drawn for its own characters only if no earlier lookup changes
  // any of its glyphs and its own lookup forms it rather than a shorter one (DejaVu Serif's ffi
  // never is: its ff comes first). Each sequence is kept once, with the first glyph that forms it.
  void keepFormedLigatures() {
    for (std::size_t j = 0; j < lookups_.size(); ++j) {
      for (std::uint32_t l = 0; l < lookups_[j].ligatures.size(); ++l) {
        const Ligature& ligature = lookups_[j].ligatures[l];
        bool changedBefore = false;
        for (std::size_t i = 0; i < j && !changedBefore; ++i)
          for (std::size_t position = 0; position < ligature.components.size() && !changedBefore; ++position)
            changedBefore = formedAt(lookups_[i], ligature.components, position) != kNoLigature;
        if (budget_ == 0) return;
        if (changedBefore || formedAt(lookups_[j], ligature.components, 0) != l) continue;
        std::u32string characters;
        for (std::uint16_t component : ligature.components) characters.push_back(characters_[component]);
        found_.emplace(std::move(characters), ligature.glyph);
      }
    }
  }

  std::span<const std::uint8_t> gsub_;
  const GlyphCharacters& characters_;
  std::uint64_t budget_ = kReadBudget;
  std::vector<Lookup> lookups_;  // the wanted ones, in lookup order
  std::map<std::u32string, std::uint16_t> found_;  // emplace keeps the first glyph
};

constexpr std::uint32_t kCollection = 0x74746366;  // 'ttcf'

}  // namespace

std::vector<FontLigature> fontLigatures(std::span<const std::uint8_t> cmap, std::span<const std::uint8_t> gsub) {
  if (gsub.empty()) return {};
  const GlyphCharacters characters = glyphCharacters(cmap);
  return LigatureWalk(gsub, characters).run();
}

std::span<const std::uint8_t> sfntTable(std::span<const std::uint8_t> font, std::uint32_t tag) {
  std::uint64_t directory = 0;
  if (read32(font, 0) == kCollection) {
    const auto faces = read32(font, 8);
    const auto first = read32(font, 12);
    if (!faces || *faces == 0 || !first) return {};
    directory = *first;
  }
  const auto version = read32(font, directory);
  if (version != 0x00010000u && version != sfntTag("OTTO") && version != sfntTag("true")) return {};
  const std::uint32_t tables = read16(font, directory + 4).value_or(0);
  for (std::uint32_t i = 0; i < tables; ++i) {
    const std::uint64_t record = directory + 12 + 16 * std::uint64_t(i);
    const auto recordTag = read32(font, record);
    const auto offset = read32(font, record + 8);
    const auto length = read32(font, record + 12);
    if (!recordTag || !offset || !length) return {};
    if (*recordTag != tag) continue;
    if (*offset > font.size() || *length > font.size() - *offset) return {};
    return font.subspan(*offset, *length);
  }
  return {};
}
