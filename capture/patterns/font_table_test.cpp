/*
 * Runs the font table against a scripted font system, so that its records, numbering and choice of
 * faces can be compared with exact values, whatever fonts the machine has. FakeFonts holds the
 * families, the substitutes and a fixed measuring rule; QFontTable::build and filterAliases read
 * it through the FontSystem interface, and names() turns the finished table into short texts such
 * as "Arial/8,10". The first tests need no fonts: they pin the stored layout, the twin numbers and
 * the checks on loading. Measuring depends on the font selected last, so selectFont has to run
 * before textExtent.
 */
#include "capture/patterns/font_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "capture/patterns/face_aliases.h"

namespace {

// A scripted font system: families with their styles; every font measures the same.
class FakeFonts final : public FontSystem {
 public:
  struct Family {
    FontStyle family;
    std::vector<FontStyle> styles;
  };
  // families() reports these in this order, and the expected tables below follow it.
  std::vector<Family> installed;
  std::vector<std::string> selected;
  std::map<std::string, std::string> substitutes;  // face asked for -> face drawn
  std::vector<std::string> substituteList;         // what the system's substitutes table names

  static FontStyle style(const char* face, std::uint32_t type, int weight = 400, bool italic = false,
                         int height = 0, int width = 0) {
    FontStyle s;
    s.logFont.setFace(face);
    s.logFont.weight = weight;
    s.logFont.italic = italic;
    s.logFont.height = height;
    s.logFont.width = width;
    s.type = type;
    // A strike reports the cell height it was asked for, until a test changes one of the two to
    // make an inconsistent style.
    s.charHeight = height;
    return s;
  }
  void addTrueType(const char* face, std::initializer_list<std::pair<int, bool>> styles) {
    Family f{style(face, kTrueTypeFontType), {}};
    for (auto [weight, italic] : styles) f.styles.push_back(style(face, kTrueTypeFontType, weight, italic));
    installed.push_back(f);
  }
  // The family entry takes the first height, so `heights` must not be empty. A width makes a cell
  // font: Terminal with 8 and 12 is listed as "8x12", while faces of width 0 are listed in points.
  void addRaster(const char* face, std::initializer_list<int> heights, int weight = 400, int width = 0) {
    Family f{style(face, kRasterFontType, weight, false, *heights.begin(), width), {}};
    for (int h : heights) f.styles.push_back(style(face, kRasterFontType, weight, false, h, width));
    installed.push_back(f);
  }

  int logPixelsY() const override { return logPixelsY_; }
  // Zero brings back 96, the resolution at which the expected point sizes work out: 11 pixels are
  // 11 * 72 / 96 = 8.25, listed as 8.
  void setLogPixelsY(int dpi) override { logPixelsY_ = dpi ? dpi : 96; }
  int logPixelsY_ = 96;
  std::vector<std::string> substituteNames() override { return substituteList; }
  bool isNtPlatform() const override { return true; }
  // The character set is ignored, so a build that enumerates more than once sees the same faces
  // again and has to record them once.
  std::vector<FontStyle> families(std::uint8_t) override {
    std::vector<FontStyle> out;
    for (const Family& f : installed) out.push_back(f.family);
    return out;
  }
  // Matches by face alone. A name known only as a substitute has no styles here; the face drawn
  // for it has.
  std::vector<FontStyle> styles(const LogFont& family) override {
    for (const Family& f : installed)
      if (f.family.logFont.face() == family.face()) return f.styles;
    return {};
  }
  std::string selectFont(const LogFont& lf) override {
    selected.push_back(lf.face());
    // Fonts are asked for with negative heights: -13 is kept as 13, and textExtent then reports 13
    // + 3 = 16.
    height_ = -lf.height;
    const auto substitute = substitutes.find(lf.face());
    // The caller gets the face drawn, not the one asked for, and tells an alias by the difference.
    // A name without a substitute, such as "Arial CE", comes back unchanged.
    return substitute == substitutes.end() ? lf.face() : substitute->second;
  }
  TextExtent textExtent(std::string_view text) override {
    // Characters are 7 pixels wide. The ten-character probe with eight spaces gets 8 * 3 - 14 = 10
    // more, so it measures 80 and the space width derived from it differs from a plain character's
    // 7.
    return {int(text.size()) * 7 + (text == "O        O" ? 8 * 3 - 14 : 0), height_ + 3};
  }
  // Leaves the mask as it is: the tests look at names, sizes and measurements, not at ink.
  void drawText(std::string_view, int, int, InkMask&) override {}

 private:
  int height_ = 0;
};

// Goes through the numbers, not the distinct fonts. An odd number without a font of its own reads
// the plain font before it, so "Arial/8,10" twice in an expected table is one record and its twin,
// not a duplicate. A plain font at the end of the table has no twin yet and appears once.
std::vector<std::string> names(const QFontTable& table) {
  std::vector<std::string> out;
  for (std::size_t n = 0; n < table.count(); ++n)
    out.push_back(table.record(n).desc.name() + "/" + sizeListText(table.record(n).sizes));
  return out;
}

TEST(QFontRecord, StoredLengths) {
  QFontRecord r;
  r.desc.logFont.setFace("A");
  // The stored length grows by one byte per face character: 609 + 1 here, 609 + 31 = 640 for the
  // longest face.
  EXPECT_EQ(r.storedLength(), 610u);
  r.desc.logFont.setFace("ABCDEFGHIJKLMNOPQRSTUVWXYZ12345");
  EXPECT_EQ(r.storedLength(), 640u);
  r.desc.logFont.setFace("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890");  // truncated to 31
  EXPECT_EQ(r.storedLength(), 640u);
  EXPECT_EQ(offsetof(QFontDesc, logFont), 514u);
}

TEST(QFontRecord, Names) {
  QFontDesc d;
  d.logFont.setFace("Arial");
  d.logFont.weight = 700;
  d.logFont.italic = 1;
  d.logFont.height = -13;
  d.type = kTrueTypeFontType;
  EXPECT_EQ(d.name(), "Arial Bold Italic");
  EXPECT_EQ(d.longName(), "Arial, Bold Italic TTF, height -13, weight 700, charset 0");
  d.logFont.setFace("Arial Bold");
  d.logFont.underline = 1;
  // The face already ends in "Bold", so weight 700 must not add the word a second time.
  EXPECT_EQ(d.name(), "Arial Bold Italic Underlined");
}

TEST(QFontTable, NumberingKeepsPlainFontsEven) {
  QFontTable t;
  QFontRecord a, b, u;
  a.desc.logFont.setFace("A");
  b.desc.logFont.setFace("B");
  u = a;
  u.desc.logFont.underline = 1;
  EXPECT_EQ(t.add(a), 0);
  EXPECT_EQ(t.add(b), 2);
  // B is plain and needs an even number, so number 1 is filled with A's offset and reads as A. The
  // underlined font may take an odd number and goes straight to 3.
  EXPECT_EQ(t.offsetOf(1), t.offsetOf(0));
  EXPECT_EQ(t.add(u), 3);
  t.pad();
  // Records are stored at their own shorter length; pad() extends the data so that a full 640
  // bytes can be read from the last one too.
  EXPECT_EQ(t.dataBytes().size(), t.offsetOf(3) + 640u);
  EXPECT_EQ(t.record(3).number, 3);
  EXPECT_EQ(t.record(1).desc.logFont.face(), "A");

  const QFontTable back = QFontTable::load(t.indexBytes(), t.dataBytes());
  EXPECT_EQ(back.count(), 4u);
  EXPECT_EQ(back.record(2).desc.logFont.face(), "B");
}

TEST(QFontTable, SpaceWidthsAndTextHeightsWithoutCopyingRecords) {
  QFontTable t;
  QFontRecord a, b;
  a.desc.logFont.setFace("A");
  // Slots are numbered from the size code less one, so code 8 is slot 7 and code 255 is slot 254.
  a.desc.spaceWidth[8 - 1] = 3;
  a.desc.spaceWidth[255 - 1] = 9;
  a.desc.textHeight[8 - 1] = 11;
  a.desc.textHeight[255 - 1] = 200;
  b.desc.logFont.setFace("B");
  b.desc.spaceWidth[8 - 1] = 5;
  b.desc.textHeight[1 - 1] = 2;
  t.add(a);
  t.add(b);
  t.pad();
  // Code 0 has no slot, as 0 - 1 would lie before the array; 1 and 255 use slots 0 and 254. The
  // direct readers must agree with a copied record for all four.
  for (std::size_t n = 0; n < t.count(); ++n)
    for (QSize code : {QSize(0), QSize(1), QSize(8), QSize(255)}) {
      EXPECT_EQ(t.spaceWidthOf(n, code), t.record(n).desc.spaceWidthOf(code)) << n << " " << int(code);
      EXPECT_EQ(t.textHeightOf(n, code), t.record(n).desc.textHeightOf(code)) << n << " " << int(code);
    }
  EXPECT_EQ(t.spaceWidthOf(1, 8), 3) << "the twin number reads its plain font";
  EXPECT_EQ(t.spaceWidthOf(2, 8), 5);
  EXPECT_EQ(t.spaceWidthOf(3, 8), 0) << "outside the table";
  EXPECT_EQ(t.textHeightOf(3, 8), 0) << "outside the table";
}

TEST(QFontTable, LoadRefusesIndexesOutsideTheData) {
  QFontTable t;
  QFontRecord a;
  a.desc.logFont.setFace("A");
  t.add(a);
  t.pad();
  // Three bytes do not make up one 4-byte offset.
  EXPECT_THROW(QFontTable::load({1, 2, 3}, t.dataBytes()), FontTableFormatError);
  // The data is a single padded record of 640 bytes, so 0 is the one offset at which a whole
  // record fits.
  std::vector<std::uint8_t> index = t.indexBytes();
  index[0] = 1;  // the record would end past the data
  EXPECT_THROW(QFontTable::load(index, t.dataBytes()), FontTableFormatError);
  index[0] = 0;
  // Sets the top bit of the little-endian offset, giving 0x80000000, which would be negative in a
  // signed 32-bit integer. Byte 0 is put back first so that this alone causes the refusal.
  index[3] = 0x80;
  EXPECT_THROW(QFontTable::load(index, t.dataBytes()), FontTableFormatError);
}

TEST(QFontTable, DefaultFilterChoosesItsFacesOnce) {
  FakeFonts fonts;
  fonts.addTrueType("Arial", {{400, false}, {700, false}, {400, true}});
  fonts.addTrueType("Arial Black", {{900, false}});
  fonts.addTrueType("Tahoma", {{400, false}});
  fonts.addRaster("MS Sans Serif", {11, 13, 16});
  fonts.addRaster("Terminal", {12}, 400, 8);
  const QFontTable table = QFontTable::build(fonts, QFilter::defaults());
  // Each face appears in both enumerations of pass 0 and is recorded once; Arial Black is
  // too heavy for a filter without bold; MS Sans Serif keeps every strike, 11, 13 and 16 px (8,
  // 10 and 12 points), whatever the size list; Terminal takes only its cell.
  EXPECT_EQ(names(table), (std::vector<std::string>{"Arial/8,10", "Arial/8,10", "MS Sans Serif/8,10,12",
                                                    "MS Sans Serif/8,10,12", "Terminal/8x12"}));
  const QFontRecord arial = table.record(0);
  // The probe measures 24 - 14 + 70 = 80; less 14 for its two letters that leaves 66 for eight
  // spaces, and (66 + 5) / 8 gives 8.
  EXPECT_EQ(arial.desc.spaceWidthOf(8), (8 * 3 - 14 + 70 - 14 + 5) / 8);
  EXPECT_EQ(arial.desc.textHeightOf(10), 13 + 3);
  // The record has sizes 8 and 10, so 12 was not measured; 10 and 1 are what such a size reads as.
  EXPECT_EQ(arial.desc.textHeightOf(12), 10);
  EXPECT_EQ(arial.desc.spaceWidthOf(12), 1);
  EXPECT_EQ(arial.chars, QFilter::defaults().chars);
}

TEST(QFontTable, FacesDrawnAsAnotherAndInconsistentRasterStylesAreLeftOut) {
  FakeFonts fonts;
  fonts.addTrueType("Arial", {{400, false}});
  fonts.addTrueType("Arial Narrow", {{400, false}});
  fonts.substitutes["Arial Narrow"] = "Arial";  // listed, but the system draws Arial for it
  fonts.addRaster("MS Sans Serif", {11, 13});
  fonts.installed.back().styles[1].charHeight = 16;  // reports a 13-pixel cell, draws 16
  const QFontTable table = QFontTable::build(fonts, QFilter::defaults());
  // The check works strike by strike: the 13-pixel one is dropped, and the face stays with its
  // 11-pixel strike, 8 points.
  EXPECT_EQ(names(table), (std::vector<std::string>{"Arial/8,10", "Arial/8,10", "MS Sans Serif/8"}));
}

TEST(QFontTable, RasterFacesKeepTheStrikesTheSizeListLacks) {
  // A scaled desktop draws 10 points with a 15 or 19 pixel strike: 11 and 14 points at 96 dpi.
  FakeFonts fonts;
  fonts.addRaster("Courier", {15, 19});
  fonts.addTrueType("Courier New", {{400, false}});
  const QFontTable table = QFontTable::build(fonts, QFilter::defaults());
  EXPECT_EQ(names(table), (std::vector<std::string>{"Courier/11,14", "Courier/11,14", "Courier New/8,10"}));
}

// Wine's way with the faces dialogs ask for: aliases and missing faces come out as Tahoma or
// Liberation Sans.
FakeFonts wineLikeFonts() {
  FakeFonts fonts;
  fonts.addTrueType("Tahoma", {{400, false}, {700, false}});
  fonts.addTrueType("Liberation Sans", {{400, false}, {700, false}, {400, true}});
  fonts.addTrueType("DejaVu Sans", {{400, false}});
  fonts.addRaster("MS Sans Serif", {11, 13});
  fonts.substitutes = {{"MS Shell Dlg", "Tahoma"},
                       {"MS Shell Dlg 2", "Tahoma"},
                       {"Microsoft Sans Serif", "Liberation Sans"},
                       {"Segoe UI", "Liberation Sans"},
                       {"Helv", "MS Sans Serif"},
                       {"Arial", "Liberation Sans"}};
  // The names a wildcard can be matched against. "Microsoft Sans Serif" and "Segoe UI" are missing
  // although they are drawn as another face, so they are found just by being asked for; "Arial CE"
  // is listed but drawn as itself.
  fonts.substituteList = {"MS Shell Dlg", "MS Shell Dlg 2", "Helv", "Arial CE"};
  return fonts;
}

// Replaces the first include list and the exclude list; the rest of the filter keeps its defaults.
QFilter filterOf(const char* include1, const char* exclude = "") {
  QFilter filter = QFilter::defaults();
  filter.include[0] = parseFaceList(include1);
  filter.exclude = parseFaceList(exclude);
  return filter;
}

// Several names may lead to one face, by itself or through aliases, and the table must still hold
// it once. In the first case Tahoma is both named and drawn for "MS Shell Dlg"; its second entry
// is the twin number.
TEST(QFontTable, TheFaceDrawnForAnAliasIsTakenOnce) {
  struct Case {
    const char* include1;
    const char* exclude;
    std::vector<std::string> table;
  } cases[] = {
      // The shipped kind of filter: Tahoma is named, Liberation Sans stands in for two names.
      {"Tahoma,Microsoft Sans Serif,MS Shell Dlg*,Segoe UI*",
       "",
       {"Tahoma/8,10", "Tahoma/8,10", "Liberation Sans/8,10"}},
      // "MS Shell Dlg*" brings in the face behind the aliases it matches.
      {"MS Shell Dlg*", "", {"Tahoma/8,10"}},
      // "Exclude" refuses a face whatever name brings it.
      {"Tahoma,Microsoft Sans Serif", "Liberation*", {"Tahoma/8,10"}},
      // A raster face behind a substitute keeps its strikes.
      {"Helv", "", {"MS Sans Serif/8,10"}},
      // Installed faces named as themselves bring nothing else.
      {"DejaVu Sans", "", {"DejaVu Sans/8,10"}},
  };
  for (const Case& c : cases) {
    FakeFonts fonts = wineLikeFonts();
    EXPECT_EQ(names(QFontTable::build(fonts, filterOf(c.include1, c.exclude))), c.table) << c.include1;
  }
}

TEST(FaceAliases, TheReportNamesEachAliasWithTheFaceDrawn) {
  FakeFonts fonts = wineLikeFonts();
  QFilter filter = filterOf("Tahoma,Microsoft Sans Serif,MS Shell Dlg*,Segoe UI*");
  filter.include[1] = parseFaceList("Arial,Segoe UI");
  // The order is part of the result: the names of the first list come first, a pattern also
  // counting as the name before its star, then the listed substitutes that the patterns match,
  // then the second list. "Segoe UI" is in both lists and reported once; Tahoma is drawn as itself
  // and left out.
  EXPECT_EQ(filterAliases(fonts, filter),
            (std::vector<FaceAlias>{{"Microsoft Sans Serif", "Liberation Sans"},
                                    {"MS Shell Dlg", "Tahoma"},
                                    {"Segoe UI", "Liberation Sans"},
                                    {"MS Shell Dlg 2", "Tahoma"},
                                    {"Arial", "Liberation Sans"}}));
}

TEST(QFontTable, TwinsAndMadeUpRasterStyles) {
  FakeFonts fonts;
  fonts.addRaster("Courier", {11, 13});
  fonts.addTrueType("Courier New", {{400, false}});
  fonts.addRaster("Terminal", {12}, 400, 8);
  QFilter filter = QFilter::defaults();
  filter.bold = filter.italic = filter.underlined = true;
  const QFontTable table = QFontTable::build(fonts, filter);
  // Courier has one installed weight, yet gets bold and italic records, because raster styles can
  // be made up; Courier New gets none beyond its installed style. Underlined fonts take the odd
  // twin numbers. Terminal has no underlined record, so its twin repeats the plain one before
  // Terminal Bold takes the next even number.
  EXPECT_EQ(names(table), (std::vector<std::string>{"Courier/8,10", "Courier Underlined/8,10",
                                                    "Courier Bold/8,10", "Courier Bold Underlined/8,10",
                                                    "Courier Italic/8,10", "Courier Italic Underlined/8,10",
                                                    "Courier New/8,10", "Courier New Underlined/8,10",
                                                    "Terminal/8x12", "Terminal/8x12", "Terminal Bold/8x12"}));
}

}  // namespace
