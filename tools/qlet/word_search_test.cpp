/*
 * Searches rows built from plain strings and checks the boxes that come back, then the splitting
 * and decoding of typed phrases. rowsOf places the character at index k of a string at x 6 * k, so
 * an expected box can be worked out from the text alone, and find passes a phrase through
 * PhraseWords as FindPhrase requires.
 */
#include "tools/qlet/word_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/recognition/out_records_test_util.h"

using namespace out_test;

namespace {

// Rows at x 0, 20 pixels apart; characters 6 wide and 13 high, blanks 6 wide.
std::vector<QOutChar> rowsOf(std::initializer_list<std::string_view> texts) {
  std::vector<QOutChar> records;
  std::int32_t y = 0;
  for (std::string_view text : texts) {
    records.push_back(lineStart(records.empty() ? 0 : 1, 0, y, 100, 13));
    std::int32_t at = 0;
    for (char c : text) {
      if (c == ' ') records.push_back(blank(6));
      else records.push_back(character(static_cast<unsigned char>(c), at, y));
      // Two blanks in a row take 12 pixels here, though the searched text joins words by one
      // blank.
      at += 6;
    }
    records.push_back(lineEnd());
    y += 20;
  }
  return records;
}

std::vector<QOutRect> find(const std::vector<QOutChar>& records, std::string_view phrase, bool ignoreCase = false) {
  return FindPhrase(records, PhraseWords(phrase), ignoreCase);
}

TEST(FindPhrase, WholeWordsOfOneRow) {
  // In the second row "hello" begins at index 5 and "world" ends at index 15, so their box runs
  // from 5 * 6 = 30 to 16 * 6 = 96.
  const std::vector<QOutChar> records = rowsOf({"Hello, world.", "say  hello world", "worldly (world)"});
  struct Case {
    const char* phrase;
    bool ignoreCase;
    std::vector<QOutRect> boxes;
  } cases[] = {
      {"world", false, {{42, 0, 72, 13}, {66, 20, 96, 33}, {54, 40, 84, 53}}},  // not in "worldly"
      {"Hello world", false, {}},                                              // a comma between
      {"hello  world", false, {{30, 20, 96, 33}}},                            // blanks in the phrase and row
      {"Hello world", true, {{30, 20, 96, 33}}},
      {"Hello, world.", false, {{0, 0, 78, 13}}},
      {"ello", false, {}},
      {"world say", false, {}},  // the end of one row and the start of the next
      {"(world)", false, {{48, 40, 90, 53}}},
      {"HELLO,", true, {{0, 0, 36, 13}}},
  };
  for (const Case& c : cases) EXPECT_EQ(find(records, c.phrase, c.ignoreCase), c.boxes) << c.phrase;
}

TEST(FindPhrase, OverlappingOccurrencesAndBlankPhrases) {
  const std::vector<QOutChar> records = rowsOf({"a a a"});
  // The second match starts at index 2, inside the first, so the search has to resume one byte
  // after a match's start, not at its end.
  EXPECT_EQ(find(records, "a a"), (std::vector<QOutRect>{{0, 0, 18, 13}, {12, 0, 30, 13}}));
  EXPECT_TRUE(find(records, "  ").empty());
  EXPECT_TRUE(PhraseWords(" \t ").empty());
  EXPECT_EQ(PhraseWords(" two\twords "), (std::vector<std::string>{"two", "words"}));
}

TEST(FindPhrase, CaseFoldsCodePage1252Letters) {
  const std::vector<QOutChar> records = rowsOf({"\xC9t\xE9 \x8A\x9A"});  // Été Šš
  // Folding adds 0x20 to 0xC9 but only 0x10 to 0x8A, so this phrase covers both ranges of
  // capitals.
  EXPECT_EQ(find(records, "\xE9t\xE9 \x9A\x9A", true).size(), 1u);
  EXPECT_TRUE(find(records, "\xE9t\xE9", false).empty());
}

TEST(PhraseInCp1252, Utf8OrCp1252Bytes) {
  EXPECT_EQ(PhraseInCp1252("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xE9 \x80");  // UTF-8
  EXPECT_EQ(PhraseInCp1252("caf\xE9"), "caf\xE9");                       // code page 1252 already
  EXPECT_EQ(PhraseInCp1252("plain"), "plain");
  // Valid UTF-8 without a counterpart gives nothing, unlike the lone 0xE9 above, which is no UTF-8
  // and passes unchanged.
  EXPECT_EQ(PhraseInCp1252("\xE2\x88\x9E"), std::nullopt);  // the infinity sign is not in the code page
}

}  // namespace
