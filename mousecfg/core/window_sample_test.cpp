/*
 * Pins the stored form of a sample, the tolerance of its reader, the list's texts and sort state,
 * and the UTF-8 and UTF-16 conversions.
 */
#include "mousecfg/core/window_sample.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(WindowSampleTest, TextFormatAndBack) {
  WindowSample sample{"notepad.exe", "Notepad", "Безымянный - Блокнот", 1};
  EXPECT_EQ(formatSampleText(sample), "notepad.exe\nNotepad\nБезымянный - Блокнот\n1");
  EXPECT_EQ(parseSampleText(formatSampleText(sample)), sample);
  // Every "any" field: three line feeds before the digit.
  EXPECT_EQ(formatSampleText(WindowSample{}), "\n\n\n0");
  EXPECT_EQ(parseSampleText("\n\n\n0"), WindowSample{});
}

TEST(WindowSampleTest, StoredTextsOfEveryShape) {
  struct Case {
    std::string stored;
    WindowSample expected;
  } cases[] = {
      {std::string("a\nb\nc\n1\0junk", 11), {"a", "b", "c", 1}},  // the zero ends the text
      {"a\nb\nc\n1", {"a", "b", "c", 1}},                         // written without its zero
      {"a\nb", {"a", "b", "", 0}},
      {"", {}},
      {"a\nb\nc\nx", {"a", "b", "c", 0}},
      {"a\nb\nc\n1\nmore", {"a", "b", "c", 1}},
  };
  // The cases differ in what follows or is absent from the four fields; none of them may fail,
  // they only fall back to empty fields and action 0.
  for (const Case& c : cases) EXPECT_EQ(parseSampleText(c.stored), c.expected) << c.stored;
}

TEST(WindowSampleTest, LineFeedsInsideFieldsCannotSplitThem) {
  WindowSample sample{"p", "c", "two\nlines\r", 0};
  // Each line break becomes one blank, so the title comes back changed, but still as one field.
  EXPECT_EQ(parseSampleText(formatSampleText(sample)), (WindowSample{"p", "c", "two lines ", 0}));
}

TEST(WindowSampleTest, ColumnTextsAndSortKeys) {
  WindowSample sample{"", "Cls", "", 0};
  EXPECT_EQ(sampleColumnText(sample, 0), "Все (*)");
  EXPECT_EQ(sampleColumnText(sample, 1), "Cls");
  EXPECT_EQ(sampleColumnText(sample, 2), "Все (*)");
  // 150 characters are cut to 99, so texts that differ only later compare equal.
  EXPECT_EQ(sortKey(std::string(150, 'a')).size(), 99u);
  EXPECT_EQ(sortKey("Все"), u"Все");
}

TEST(WindowSampleTest, HeaderClicks) {
  SortState state;
  state = state.afterClick(1);
  EXPECT_EQ(state.column, 1);
  EXPECT_TRUE(state.ascending);
  state = state.afterClick(1);
  EXPECT_FALSE(state.ascending);
  state = state.afterClick(2);
  EXPECT_EQ(state.column, 2);
  EXPECT_TRUE(state.ascending);
}

TEST(WindowSampleTest, Utf16Conversion) {
  EXPECT_EQ(toUtf16("Окно €𝄞"), u"Окно €𝄞");
  EXPECT_EQ(toUtf8(u"Окно €𝄞"), "Окно €𝄞");
  // The literal is split because the "b" would otherwise be taken as another digit of the
  // hexadecimal escape.
  EXPECT_EQ(toUtf16("a\xFF"
                    "b"),
            u"a\uFFFDb");
  // A high surrogate with nothing after it has no code point of its own and is written as U+FFFD.
  EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tarn
