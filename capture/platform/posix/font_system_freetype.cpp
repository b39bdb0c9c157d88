// The portable font system: families and styles from fontconfig, glyphs from FreeType.
//
// Metrics follow GDI's meaning at 96 dpi (or the DPI chosen by setLogPixelsY): a negative LOGFONT height is the em height in
// pixels; the cell is ascent + descent with both taken from the OS/2 table's Windows
// metrics, as GDI does for TrueType faces; advances are the hinted advances rounded to
// whole pixels; the cell's top is the text position, as TextOutA places it. Text is hinted
// and rendered in monochrome; smoothed glyphs (greyscale or LCD rendering at a hinting) are
// drawn one by one for the side pattern sets. Bold, italic and underline that the face lacks
// are made up: outlines are emboldened or slanted, underlines drawn.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_LCD_FILTER_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SIZES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "capture/patterns/coverage_cut.h"
#include "capture/patterns/font_system.h"

namespace {

// Characters 0x80 to 0x9F of Windows code page 1252 (0 where the page has none).
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t toUnicode(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) return kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : c;
  return c;
}

// One face file as fontconfig lists it, under the family name GDI would give it.
struct FaceEntry {
  std::string family;
  std::string file;
  int index = 0;
  int weight = 400;  // LOGFONT weight
  bool italic = false;
  bool scalable = true;
  std::vector<int> pixelSizes;   // bitmap strikes of a non-scalable face
  FcCharSet* charSet = nullptr;  // owned by the font set
};

int logFontWeight(int fcWeight) {
  const int w = FcWeightToOpenType(fcWeight);
  return w > 0 ? w : 400;
}

bool sameFace(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// A character that a face must have to be listed for a character set.
char32_t probeCharacter(std::uint8_t charSet) {
  switch (charSet) {
    case 204:
      return 0x0416;  // Cyrillic
    case 161:
      return 0x03A9;  // Greek
    case 238:
      return 0x0158;  // Central European
    case 162:
      return 0x011F;  // Turkish
    case 177:
      return 0x05D0;  // Hebrew
    case 178:
      return 0x0627;  // Arabic
    case 186:
      return 0x0160;  // Baltic
    default:
      return U'A';
  }
}

struct FtLibrary {
  FT_Library library = nullptr;
  FtLibrary() {
    if (FT_Init_FreeType(&library)) throw FontSystemError{"FreeType cannot be started"};
  }
  ~FtLibrary() { FT_Done_FreeType(library); }
  FtLibrary(const FtLibrary&) = delete;
  FtLibrary& operator=(const FtLibrary&) = delete;
};

// Owner of one FT_Face.
class UniqueFace {
 public:
  UniqueFace() = default;
  explicit UniqueFace(FT_Face face) : face_(face) {}
  ~UniqueFace() { reset(); }
  UniqueFace(UniqueFace&& other) noexcept : face_(std::exchange(other.face_, nullptr)) {}
  UniqueFace& operator=(UniqueFace&& other) noexcept {
    if (this != &other) {
      reset();
      face_ = std::exchange(other.face_, nullptr);
    }
    return *this;
  }
  UniqueFace(const UniqueFace&) = delete;
  UniqueFace& operator=(const UniqueFace&) = delete;
  FT_Face get() const { return face_; }
  void reset() {
    if (face_) FT_Done_Face(std::exchange(face_, nullptr));
  }

 private:
  FT_Face face_ = nullptr;
};

std::vector<std::string>& extraDirectories() {
  static std::vector<std::string> dirs;
  return dirs;
}

struct Glyph {
  int advance = 0;
  int left = 0;  // bitmap origin relative to the pen, x to the right
  int top = 0;   // rows above the baseline
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> ink;  // width × rows
};

class FreeTypeFontSystem final : public FontSystem {
 public:
  FreeTypeFontSystem() {
    config_ = FcInitLoadConfigAndFonts();
    if (!config_) throw FontSystemError{"fontconfig cannot be started"};
    for (const std::string& dir : extraDirectories())
      FcConfigAppFontAddDir(config_, reinterpret_cast<const FcChar8*>(dir.c_str()));
    listFaces();
  }
  ~FreeTypeFontSystem() override {
    selections_.clear();
    openFaces_.clear();
    if (fontSet_) FcFontSetDestroy(fontSet_);
    FcConfigDestroy(config_);
  }

  int logPixelsY() const override { return chosenLogPixelsY_ ? chosenLogPixelsY_ : 96; }
  void setLogPixelsY(int dpi) override { chosenLogPixelsY_ = std::max(dpi, 0); }
  bool isNtPlatform() const override { return true; }

  std::vector<FontStyle> families(std::uint8_t charSet) override {
    std::vector<FontStyle> result;
    const char32_t probe = probeCharacter(charSet);
    for (const FaceEntry& entry : faces_) {
      if (charSet != kDefaultCharSet && entry.charSet && !FcCharSetHasChar(entry.charSet, probe)) continue;
      const bool seen = std::any_of(result.begin(), result.end(),
                                    [&](const FontStyle& s) { return s.logFont.face() == entry.family; });
      if (seen) continue;
      FontStyle family = styleOf(entry, entry.scalable ? 0 : entry.pixelSizes.front());
      family.logFont.charSet = charSet == kDefaultCharSet ? 0 : charSet;
      result.push_back(family);
    }
    return result;
  }

  std::vector<FontStyle> styles(const LogFont& family) override {
    std::vector<FontStyle> result;
    const std::string name = family.face();
    for (const FaceEntry& entry : faces_) {
      if (entry.family != name) continue;
      if (entry.scalable) {
        result.push_back(styleOf(entry, 0));
      } else {
        for (int px : entry.pixelSizes) result.push_back(styleOf(entry, px));
      }
      result.back().logFont.charSet = family.charSet;
    }
    return result;
  }

  std::string selectFont(const LogFont& logFont) override {
    const FaceEntry* entry = bestFace(logFont);
    if (!entry) throw FontSystemError{"no font is installed"};
    ++clock_;
    const FaceKey faceKey{entry->file, entry->index};
    auto opened = openFaces_.find(faceKey);
    if (opened == openFaces_.end()) {
      if (openFaces_.size() >= kMaxOpenFaces) closeLeastUsedFace();
      FT_Face face = nullptr;
      if (FT_New_Face(ft_.library, entry->file.c_str(), entry->index, &face))
        throw FontSystemError{"cannot open font file " + entry->file};
      opened = openFaces_.emplace(faceKey, OpenFace{UniqueFace(face), 0}).first;
    }
    opened->second.lastUse = clock_;
    FT_Face face = opened->second.face.get();
    face_ = face;
    entry_ = entry;
    fakeBold_ = logFont.weight > 500 && entry->weight < 600;
    fakeItalic_ = logFont.italic && !entry->italic;
    underline_ = logFont.underline != 0;
    const SelKey key{entry->file, entry->index, logFont.height, fakeBold_, fakeItalic_};
    auto known = selections_.find(key);
    if (known != selections_.end()) {
      current_ = &known->second;
      current_->lastUse = clock_;
      FT_Activate_Size(current_->size);
      return entry->family;
    }
    if (selections_.size() >= kMaxSelections) dropLeastUsedSelection();
    Selection sel;
    sel.lastUse = clock_;
    if (FT_New_Size(face, &sel.size)) throw FontSystemError{"cannot size font " + entry->family};
    FT_Activate_Size(sel.size);

    if (entry->scalable) {
      const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      const long winAscent = os2 && os2->version != 0xFFFF ? os2->usWinAscent : face->ascender;
      const long winDescent = os2 && os2->version != 0xFFFF ? os2->usWinDescent : -face->descender;
      long ppem = 0;
      if (logFont.height < 0) {
        ppem = -logFont.height;
      } else if (logFont.height > 0 && winAscent + winDescent > 0) {
        ppem = std::lround(double(logFont.height) * face->units_per_EM / double(winAscent + winDescent));
      } else {
        ppem = 16;
      }
      ppem = std::max(1L, ppem);
      FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem));
      const FT_Fixed yScale = face->size->metrics.y_scale;
      sel.ascent = int((FT_MulFix(winAscent, yScale) + 32) >> 6);
      sel.descent = int((FT_MulFix(winDescent, yScale) + 32) >> 6);
      sel.underlinePosition = int(std::lround(-double(FT_MulFix(face->underline_position, yScale)) / 64.0));
      sel.underlineThickness = std::max(1, int((FT_MulFix(face->underline_thickness, yScale) + 32) >> 6));
    } else {
      int best = 0;
      const int want = logFont.height < 0 ? -logFont.height : logFont.height;
      for (int i = 0; i < face->num_fixed_sizes; ++i)
        if (std::abs(face->available_sizes[i].height - want) <
            std::abs(face->available_sizes[best].height - want))
          best = i;
      FT_Select_Size(face, best);
      sel.ascent = int((face->size->metrics.ascender + 32) >> 6);
      sel.descent = int((-face->size->metrics.descender + 32) >> 6);
    }
    current_ = &selections_.emplace(key, std::move(sel)).first->second;
    return entry->family;
  }

  TextExtent textExtent(std::string_view text) override {
    TextExtent extent;
    for (unsigned char c : text) extent.cx += glyph(c).advance;
    extent.cy = current_ ? current_->ascent + current_->descent : 0;
    return extent;
  }

  std::vector<Smoothing> smoothings() override {
    std::vector<Smoothing> offered;
    if (!subpixelOrder_) subpixelOrder_ = subpixelOrder();
    // Both stripe orders: a screenshot of another screen may have either, and the sets are
    // small (the desktop's own order first).
    const PixelModel other =
        *subpixelOrder_ == PixelModel::kSubpixelRgb ? PixelModel::kSubpixelBgr : PixelModel::kSubpixelRgb;
    for (PixelModel model : {PixelModel::kGreyscale, *subpixelOrder_, other})
      for (Hinting hinting : {Hinting::kNone, Hinting::kSlight, Hinting::kFull})
        offered.push_back({model, hinting});
    return offered;
  }

  CoverageGlyph coverageGlyph(unsigned char c, Smoothing smoothing = {}) override {
    if (!current_ || !face_) return {};
    const CoverageKey key = coverageKey(smoothing, false, c);
    auto found = current_->coverage.find(key);
    if (found == current_->coverage.end()) {
      // Measured first: measuring loads the glyph with other settings.
      const int advance = glyph(c).advance;
      found = current_->coverage
                  .emplace(key, renderCoverage(FT_Get_Char_Index(face_, toUnicode(c)), advance, smoothing))
                  .first;
    }
    return found->second;
  }

  CoverageGlyph glyphCoverage(std::uint16_t index, Smoothing smoothing) override {
    if (!current_ || !face_ || index >= face_->num_glyphs) return {};
    const CoverageKey key = coverageKey(smoothing, true, index);
    auto found = current_->coverage.find(key);
    if (found == current_->coverage.end()) {
      const int advance = glyphAdvance(index, smoothing.hinting);
      found = current_->coverage.emplace(key, renderCoverage(index, advance, smoothing)).first;
    }
    return found->second;
  }

  std::vector<std::uint8_t> fontTable(std::uint32_t tag) override {
    if (!face_ || !FT_IS_SFNT(face_)) return {};
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face_, tag, 0, nullptr, &length) || length == 0) return {};
    // A damaged directory may claim more than the file holds.
    if (face_->stream && length > face_->stream->size) return {};
    std::vector<std::uint8_t> table(length);
    if (FT_Load_Sfnt_Table(face_, tag, 0, table.data(), &length)) return {};
    return table;
  }

  void drawText(std::string_view text, int x, int y, InkMask& mask) override {
    int pen = x;
    if (!current_) return;
    const int baseline = y + current_->ascent;
    // Like GDI, ink below the cell (a bar that reaches past the descent) is not drawn.
    const int cellEnd = baseline + current_->descent;
    for (unsigned char c : text) {
      const Glyph& g = glyph(c);
      for (int row = 0; row < g.rows; ++row)
        for (int col = 0; col < g.width; ++col)
          if (g.ink[std::size_t(row) * std::size_t(g.width) + std::size_t(col)] &&
              baseline - g.top + row < cellEnd)
            setInk(mask, pen + g.left + col, baseline - g.top + row);
      pen += g.advance;
    }
    if (underline_) {
      const int top = baseline + current_->underlinePosition - current_->underlineThickness / 2;
      for (int row = 0; row < current_->underlineThickness; ++row)
        for (int col = x; col < pen; ++col) setInk(mask, col, top + row);
    }
  }

 private:
  static void setInk(InkMask& mask, int px, int py) {
    if (px >= 0 && py >= 0 && px < mask.width && py < mask.height)
      mask.ink[std::size_t(py) * std::size_t(mask.width) + std::size_t(px)] = 1;
  }

  static FontStyle styleOf(const FaceEntry& entry, int pixelSize) {
    FontStyle style;
    style.logFont.setFace(entry.family);
    style.logFont.weight = entry.weight;
    style.logFont.italic = entry.italic ? 1 : 0;
    style.logFont.outPrecision = entry.scalable ? 4 : 1;  // OUT_TT_PRECIS / OUT_STRING_PRECIS
    style.logFont.clipPrecision = 2;
    style.logFont.quality = 1;
    style.type = entry.scalable ? kTrueTypeFontType : kRasterFontType;
    if (!entry.scalable) {
      style.logFont.height = pixelSize;
      style.charHeight = pixelSize;
      style.internalLeading = 0;
    }
    return style;
  }

  void listFaces() {
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_SCALABLE, FC_FILE, FC_INDEX,
                                            FC_PIXEL_SIZE, FC_CHARSET, FC_FONTFORMAT, nullptr);
    fontSet_ = FcFontList(config_, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!fontSet_) return;
    for (int i = 0; i < fontSet_->nfont; ++i) {
      FcPattern* p = fontSet_->fonts[i];
      FcChar8* format = nullptr;
      if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
          std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0 &&
          std::strcmp(reinterpret_cast<const char*>(format), "CFF") != 0 &&
          std::strcmp(reinterpret_cast<const char*>(format), "PCF") != 0 &&
          std::strcmp(reinterpret_cast<const char*>(format), "Windows FNT") != 0)
        continue;  // Type 1 and other formats GDI does not list
      FaceEntry entry;
      // fontconfig lists the typographic family first and the legacy one, the name GDI
      // reports, last ("DejaVu Sans", "DejaVu Sans Condensed").
      FcChar8* name = nullptr;
      for (int n = 0; FcPatternGetString(p, FC_FAMILY, n, &name) == FcResultMatch; ++n)
        entry.family = reinterpret_cast<const char*>(name);
      if (entry.family.empty() || entry.family.size() > 31) continue;
      FcChar8* file = nullptr;
      if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
      entry.file = reinterpret_cast<const char*>(file);
      FcPatternGetInteger(p, FC_INDEX, 0, &entry.index);
      int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
      FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(p, FC_SLANT, 0, &slant);
      entry.weight = logFontWeight(weight);
      entry.italic = slant != FC_SLANT_ROMAN;
      FcBool scalable = FcTrue;
      FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
      entry.scalable = scalable;
      if (!entry.scalable) {
        double px = 0;
        for (int n = 0; FcPatternGetDouble(p, FC_PIXEL_SIZE, n, &px) == FcResultMatch; ++n)
          entry.pixelSizes.push_back(int(std::lround(px)));
        if (entry.pixelSizes.empty()) continue;
      }
      FcPatternGetCharSet(p, FC_CHARSET, 0, &entry.charSet);
      faces_.push_back(std::move(entry));
    }
    // A stable order: by family, then regular before bold, upright before italic.
    std::stable_sort(faces_.begin(), faces_.end(), [](const FaceEntry& a, const FaceEntry& b) {
      return std::tie(a.family, a.weight, a.italic, a.file, a.index) <
             std::tie(b.family, b.weight, b.italic, b.file, b.index);
    });
  }

  // GDI's choice among the faces of a family: the same slant if there is one, then the
  // nearest weight. A face name that is not installed is drawn as fontconfig matches it, or
  // else as a default face; the caller reads the name back.
  const FaceEntry* bestFace(const LogFont& logFont) const {
    const std::string name = logFont.face();
    const FaceEntry* best = nullptr;
    auto score = [&](const FaceEntry& e) {
      return (e.italic == bool(logFont.italic) ? 0 : 10000) +
             std::abs(e.weight - (logFont.weight ? logFont.weight : 400));
    };
    for (const FaceEntry& e : faces_)
      if (sameFace(e.family, name) && (!best || score(e) < score(*best))) best = &e;
    if (best) return best;
    const std::string& matched = matchedFamily(name);
    for (const FaceEntry& e : faces_)
      if (e.family == matched && (!best || score(e) < score(*best))) best = &e;
    if (best) return best;
    for (const char* fallback : {"DejaVu Sans", "Liberation Sans", "Tahoma"})
      for (const FaceEntry& e : faces_)
        if (e.family == fallback && (!best || score(e) < score(*best))) best = &e;
    if (best) return best;
    for (const FaceEntry& e : faces_)
      if (e.scalable) return &e;
    return faces_.empty() ? nullptr : &faces_.front();
  }

  // The listed family that fontconfig draws for a name that is not installed ("Arial" as
  // Liberation Sans, by the metric aliases), as desktop programs draw it; "" when its match is
  // not a listed face. Remembered, since the build asks for the same names over and over.
  const std::string& matchedFamily(const std::string& name) const {
    const auto known = matchedFamilies_.find(name);
    if (known != matchedFamilies_.end()) return known->second;
    std::string family;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* font = FcFontMatch(config_, pattern, &result)) {
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        for (const FaceEntry& e : faces_)
          if (e.file == reinterpret_cast<const char*>(file) && e.index == index) family = e.family;
      }
      FcPatternDestroy(font);
    }
    FcPatternDestroy(pattern);
    return matchedFamilies_.emplace(name, std::move(family)).first->second;
  }

  // fontconfig's rendering settings for the selected face at its pixel size: how this desktop
  // draws it smoothed.
  struct DesktopRendering {
    bool antialias = true;
    bool hinting = true;
    bool autohint = false;
    int hintStyle = FC_HINT_FULL;
    FT_LcdFilter lcdFilter = FT_LCD_FILTER_DEFAULT;
  };
  DesktopRendering desktopRendering() const {
    DesktopRendering desktop;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(entry_->file.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, entry_->index);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(entry_->family.c_str()));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, double(face_->size->metrics.y_ppem));
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(config_, pattern, &result);
    const FcPattern* settings = font ? font : pattern;
    FcBool antialias = FcTrue, hinting = FcTrue, autohint = FcFalse;
    int lcdFilter = FC_LCD_DEFAULT;
    FcPatternGetBool(settings, FC_ANTIALIAS, 0, &antialias);
    FcPatternGetBool(settings, FC_HINTING, 0, &hinting);
    FcPatternGetBool(settings, FC_AUTOHINT, 0, &autohint);
    FcPatternGetInteger(settings, FC_HINT_STYLE, 0, &desktop.hintStyle);
    FcPatternGetInteger(settings, FC_LCD_FILTER, 0, &lcdFilter);
    if (font) FcPatternDestroy(font);
    FcPatternDestroy(pattern);
    desktop.antialias = antialias;
    desktop.hinting = hinting;
    desktop.autohint = autohint;
    switch (lcdFilter) {
      case FC_LCD_NONE:
        desktop.lcdFilter = FT_LCD_FILTER_NONE;
        break;
      case FC_LCD_LIGHT:
        desktop.lcdFilter = FT_LCD_FILTER_LIGHT;
        break;
      case FC_LCD_LEGACY:
        desktop.lcdFilter = FT_LCD_FILTER_LEGACY;
        break;
      default:
        desktop.lcdFilter = FT_LCD_FILTER_DEFAULT;
        break;
    }
    return desktop;
  }

  // The stripe order fontconfig gives a default pattern: the screen's, where it is set.
  PixelModel subpixelOrder() const {
    FcPattern* pattern = FcPatternCreate();
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(config_, pattern, &result);
    int rgba = FC_RGBA_UNKNOWN;
    if (!font || FcPatternGetInteger(font, FC_RGBA, 0, &rgba) != FcResultMatch)
      FcPatternGetInteger(pattern, FC_RGBA, 0, &rgba);
    if (font) FcPatternDestroy(font);
    FcPatternDestroy(pattern);
    return rgba == FC_RGBA_BGR ? PixelModel::kSubpixelBgr : PixelModel::kSubpixelRgb;
  }

  // How FreeType draws the selected face in `smoothing`: the load flags, the render mode and
  // the LCD filter. The desktop's hinting follows fontconfig as cairo reads it (full hinting
  // of subpixel text is FreeType's LCD hinting; antialias off draws the face plainly); the
  // named hintings are FreeType's own modes, as programs that load glyphs themselves ask.
  struct SmoothRendering {
    FT_Int32 loadFlags = FT_LOAD_DEFAULT;
    FT_Render_Mode mode = FT_RENDER_MODE_NORMAL;
    FT_LcdFilter lcdFilter = FT_LCD_FILTER_DEFAULT;
  };
  SmoothRendering smoothRendering(Smoothing smoothing) {
    if (!current_->desktop) current_->desktop = desktopRendering();
    const DesktopRendering& desktop = *current_->desktop;
    const bool lcd = coverageChannels(smoothing.model) == 3;
    SmoothRendering rendering;
    rendering.mode = lcd ? FT_RENDER_MODE_LCD : FT_RENDER_MODE_NORMAL;
    rendering.lcdFilter = desktop.lcdFilter;
    Hinting hinting = smoothing.hinting;
    if (hinting == Hinting::kDesktop) {
      if (desktop.autohint) rendering.loadFlags |= FT_LOAD_FORCE_AUTOHINT;
      if (!desktop.antialias) {
        rendering.loadFlags |= FT_LOAD_TARGET_MONO;
        rendering.mode = FT_RENDER_MODE_MONO;
        return rendering;
      }
      if (!desktop.hinting || desktop.hintStyle == FC_HINT_NONE)
        hinting = Hinting::kNone;
      else if (desktop.hintStyle == FC_HINT_SLIGHT)
        hinting = Hinting::kSlight;
      else if (desktop.hintStyle == FC_HINT_FULL && lcd)
        hinting = Hinting::kFull;
      else
        rendering.loadFlags |= FT_LOAD_TARGET_NORMAL;  // medium, and full greyscale
    }
    switch (hinting) {
      case Hinting::kDesktop:
        break;
      case Hinting::kNone:
        rendering.loadFlags |= FT_LOAD_NO_HINTING;
        break;
      case Hinting::kSlight:
        rendering.loadFlags |= FT_LOAD_TARGET_LIGHT;
        break;
      case Hinting::kFull:
        rendering.loadFlags |= lcd ? FT_LOAD_TARGET_LCD : FT_LOAD_TARGET_NORMAL;
        break;
    }
    if (FT_IS_SCALABLE(face_)) rendering.loadFlags |= FT_LOAD_NO_BITMAP;
    return rendering;
  }

  // Slants or emboldens a loaded outline where the face lacks the style it was asked for.
  void applySyntheticStyle(FT_GlyphSlot slot) const {
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
    if (fakeItalic_) {
      FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
    if (fakeBold_) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
  }

  // The coverage of glyph `index` of the selected font drawn in `smoothing`, with `advance`.
  CoverageGlyph renderCoverage(FT_UInt index, int advance, Smoothing smoothing) {
    CoverageGlyph g;
    g.levels = 255;
    g.advance = advance;
    g.channels = coverageChannels(smoothing.model);
    const SmoothRendering rendering = smoothRendering(smoothing);
    FT_GlyphSlot slot = face_->glyph;
    if (FT_Load_Glyph(face_, index, rendering.loadFlags)) return g;
    applySyntheticStyle(slot);
    // The filter belongs to the library; a FreeType built without filters refuses it and
    // draws LCD bitmaps its own way, as it does for every program.
    if (rendering.mode == FT_RENDER_MODE_LCD) FT_Library_SetLcdFilter(ft_.library, rendering.lcdFilter);
    if (FT_Render_Glyph(slot, rendering.mode)) return g;
    const FT_Bitmap& bitmap = slot->bitmap;
    // An LCD bitmap holds three values a pixel, left to right over its subpixels; a bitmap
    // strike stays plain in every model.
    const bool subpixels = bitmap.pixel_mode == FT_PIXEL_MODE_LCD;
    const int pixels = subpixels ? int(bitmap.width) / 3 : int(bitmap.width);
    const bool plainChannels = !subpixels && g.channels == 3;
    auto value = [&](int col, int row, std::uint8_t* out) {
      const unsigned char* line = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
      if (subpixels) {
        coverageOfLcdTriplet(smoothing.model, line + std::ptrdiff_t(col) * 3, out);
        return;
      }
      std::uint8_t level = 0;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        level = line[col >> 3] & (0x80 >> (col & 7)) ? 255 : 0;
      else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays >= 2)
        level = std::uint8_t(line[col] * 255 / (bitmap.num_grays - 1));
      out[0] = level;
      if (plainChannels) out[1] = out[2] = level;
    };
    // Rows below the cell are not drawn (as drawText leaves them); the box shrinks to the
    // pixels with coverage, which the LCD filter spreads about a pixel each side of the ink.
    const int cellRows = current_->ascent + current_->descent;
    const int top = current_->ascent - slot->bitmap_top;
    const int rows = std::clamp(cellRows - top, 0, int(bitmap.rows));
    cutChannelCoverage(g, pixels, rows, g.channels, -slot->bitmap_left, -top, value);
    return g;
  }

  // The advance of a glyph by its index, as measuring a character gives it (the outline's
  // hinted advance); unhinted drawing advances by the unhinted width instead, rounded.
  int glyphAdvance(FT_UInt index, Hinting hinting) {
    FT_GlyphSlot slot = face_->glyph;
    const bool scalable = FT_IS_SCALABLE(face_);
    const FT_Int32 flags = scalable
                               ? FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH
                               : FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO;
    if (FT_Load_Glyph(face_, index, flags)) return 0;
    const int advance = scalable && hinting == Hinting::kNone ? int((slot->linearHoriAdvance + 0x8000) >> 16)
                                                              : int((slot->advance.x + 32) >> 6);
    return advance + (fakeBold_ && scalable ? 1 : 0);
  }

  const Glyph& glyph(unsigned char c) {
    static Glyph none;
    if (!current_) return none;
    auto found = current_->glyphs.find(c);
    if (found != current_->glyphs.end()) return found->second;
    Glyph& g = current_->glyphs[c];
    FT_Face face = face_;
    if (!face) return g;
    const FT_UInt index = FT_Get_Char_Index(face, toUnicode(c));
    FT_GlyphSlot slot = face->glyph;
    // GDI measures the outline with the normal (not the monochrome) hinting even where
    // the face carries a bitmap strike for the size, and draws with monochrome hinting or
    // the strike's bitmap.
    if (FT_IS_SCALABLE(face)) {
      if (FT_Load_Glyph(face, index,
                        FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH))
        return g;
      g.advance = int((slot->advance.x + 32) >> 6);
      if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO)) return g;
    } else {
      if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO)) return g;
      g.advance = int((slot->advance.x + 32) >> 6);
    }
    applySyntheticStyle(slot);
    if (fakeBold_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) g.advance += 1;
    // GDI renders an outline into the box of its control points on the pixel grid;
    // FreeType may set a pixel beyond it (dropout control), which GDI would not show.
    FT_BBox box{-(1L << 24), -(1L << 24), 1L << 24, 1L << 24};
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_Outline_Get_CBox(&slot->outline, &box);
      box.xMin = box.xMin >> 6;
      box.yMin = box.yMin >> 6;
      box.xMax = (box.xMax + 63) >> 6;
      box.yMax = (box.yMax + 63) >> 6;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO)) return g;
    const FT_Bitmap& bitmap = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(bitmap.width);
    g.rows = int(bitmap.rows);
    g.ink.assign(std::size_t(g.width) * std::size_t(g.rows), 0);
    for (int row = 0; row < g.rows; ++row) {
      const unsigned char* line = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
      for (int col = 0; col < g.width; ++col) {
        bool on = false;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
          on = line[col >> 3] & (0x80 >> (col & 7));
        else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
          on = line[col] >= 128;
        const long px = g.left + col, py = g.top - row;  // pixel spans px..px+1, py-1..py
        if (px < box.xMin || px + 1 > box.xMax || py > box.yMax || py - 1 < box.yMin) on = false;
        g.ink[std::size_t(row) * std::size_t(g.width) + std::size_t(col)] = on ? 1 : 0;
      }
    }
    return g;
  }

  FtLibrary ft_;
  FcConfig* config_ = nullptr;
  FcFontSet* fontSet_ = nullptr;
  int chosenLogPixelsY_ = 0;  // 0: 96
  std::vector<FaceEntry> faces_;
  mutable std::map<std::string, std::string> matchedFamilies_;  // name asked for -> listed family
  std::optional<PixelModel> subpixelOrder_;  // asked of fontconfig once
  // Opened faces and prepared sizes are kept for reuse: preparing a size reruns the font's
  // hinting program, by far the dearest step of drawing a glyph. Recognition switches between
  // a few fonts all the time; the bounds keep a database build over many fonts from holding
  // every file open and every glyph of every size.
  static constexpr std::size_t kMaxOpenFaces = 8;
  static constexpr std::size_t kMaxSelections = 32;
  using FaceKey = std::pair<std::string, int>;  // file, index
  struct OpenFace {
    UniqueFace face;
    std::uint64_t lastUse = 0;
  };
  // A smoothed glyph drawn so far: a character's, or a glyph's by its index, in a smoothing;
  // packed into one number, since recognition asks for glyphs far more often than it draws.
  using CoverageKey = std::uint32_t;
  static CoverageKey coverageKey(Smoothing smoothing, bool byIndex, std::uint16_t code) {
    return CoverageKey(smoothing.model) << 24 | CoverageKey(smoothing.hinting) << 17 |
           CoverageKey(byIndex) << 16 | code;
  }
  // A face at one height with its synthetic styles, with the glyphs drawn so far. The size
  // belongs to its face and goes with it.
  struct Selection {
    FT_Size size = nullptr;
    int ascent = 0, descent = 0, underlinePosition = 1, underlineThickness = 1;
    std::map<unsigned char, Glyph> glyphs;
    std::optional<DesktopRendering> desktop;
    std::map<CoverageKey, CoverageGlyph> coverage;
    std::uint64_t lastUse = 0;
  };
  using SelKey =
      std::tuple<std::string, int, int, bool, bool>;  // file, index, height, fake bold, fake italic

  void dropLeastUsedSelection() {
    auto oldest = selections_.end();
    for (auto it = selections_.begin(); it != selections_.end(); ++it)
      if (&it->second != current_ &&
          (oldest == selections_.end() || it->second.lastUse < oldest->second.lastUse))
        oldest = it;
    if (oldest == selections_.end()) return;
    FT_Done_Size(oldest->second.size);
    selections_.erase(oldest);
  }
  void closeLeastUsedFace() {
    auto oldest = openFaces_.end();
    for (auto it = openFaces_.begin(); it != openFaces_.end(); ++it)
      if (it->second.face.get() != face_ &&
          (oldest == openFaces_.end() || it->second.lastUse < oldest->second.lastUse))
        oldest = it;
    if (oldest == openFaces_.end()) return;
    // The face frees its sizes: forget the selections made on it first.
    std::erase_if(selections_, [&](const auto& s) {
      return std::get<0>(s.first) == oldest->first.first && std::get<1>(s.first) == oldest->first.second;
    });
    openFaces_.erase(oldest);
  }

  std::uint64_t clock_ = 0;
  std::map<FaceKey, OpenFace> openFaces_;
  std::map<SelKey, Selection> selections_;
  Selection* current_ = nullptr;
  FT_Face face_ = nullptr;
  const FaceEntry* entry_ = nullptr;
  bool fakeBold_ = false;
  bool fakeItalic_ = false;
  bool underline_ = false;
};

}  // namespace

std::unique_ptr<FontSystem> openFontSystem() {
  return std::make_unique<FreeTypeFontSystem>();
}

bool addFontDirectory(const std::string& dir) {
  extraDirectories().push_back(dir);
  return true;
}

int systemAnsiCodePage() {
  return 1252;
}
