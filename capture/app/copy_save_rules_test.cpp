/*
 * Checks the copy and save rules on values alone, with no clipboard, dialog or file involved.
 * Tables of cases pair an input with its expected result, and the loops print the input so that a
 * failing row can be found. Rejected user input is expected as an AppError whose whole text is
 * compared, so a changed message in the rules must be changed here too. Internal errors are
 * expected as assertions instead.
 */
#include "capture/app/copy_save_rules.h"

#include <gtest/gtest.h>

#include "capture/general/app_error.h"
#include "capture/general/expect_assertion.h"

namespace qlet::app {
namespace {

// Sets only the code and the breaks; the other fields keep the defaults of QOutChar.
QOutChar record(std::uint8_t code, std::uint8_t breaks = 0) {
  QOutChar r;
  r.code = code;
  r.breaks = breaks;
  return r;
}

// The error text of a rejected specification, or "" when it parses.
std::string specError(std::string_view spec) {
  try {
    ParseSaveSpec(spec);
    return "";
  } catch (const AppError& error) {
    // Checks the error's identity as well as its text, so an AppError of another kind with similar
    // wording fails here. Exceptions of other types are not caught.
    EXPECT_TRUE(error.is(kBadSaveSpec));
    return error.text();
  }
}

// Each row states the flags of one argument and how many records remain after it. Starting from 2
// records with 1 selected, an append leaves 3, a replacing copy 1, and Graphics 0, because it
// clears the old records and takes none.
TEST(CopyArguments, ClipboardFormatsAndAccumulation) {
  struct Case {
    const char* name;
    bool appends, text, rtf, bitmap;
    std::size_t recordsAfter;  // accumulated before: 2 records, selection: 1
  } cases[] = {
      {"PlainText", false, true, false, false, 1}, {"AppPlainText", true, true, false, false, 3},
      {"RTF", false, false, true, false, 1},       {"AppRTF", true, false, true, false, 3},
      {"All", false, true, true, true, 1},         {"AppAll", true, true, true, false, 3},
      {"Graphics", false, false, false, true, 0},
      {"Table", false, true, true, false, 1},      {"Reflowed", false, true, false, false, 1},
  };
  // This record is no line start, so an append finds no row to give a line break and the count
  // alone is under test.
  const QOutChar selection[] = {record('c')};
  for (const Case& c : cases) {
    const CopyArgument& argument = FindCopyArgument(c.name);
    EXPECT_EQ(argument.appends, c.appends) << c.name;
    EXPECT_EQ(argument.text, c.text) << c.name;
    EXPECT_EQ(argument.rtf, c.rtf) << c.name;
    EXPECT_EQ(argument.bitmap, c.bitmap) << c.name;
    AccumulatedCopy copy;
    copy.records = {record('a'), record('b')};
    copy.take(argument, selection);
    EXPECT_EQ(copy.records.size(), c.recordsAfter) << c.name;
  }
  // Names are matched with their case, so a lower-case spelling is an unknown argument.
  EXPECT_ASSERTION(FindCopyArgument("plaintext"));
}

TEST(CopyArguments, AnAppendedCaptureStartsOnALineOfItsOwn) {
  // Appends a selection of three records to `earlier` and returns the breaks of its line start.
  // Being the first of the last three records, that one sits at size - 3 whatever came before.
  const auto firstRowBreaks = [](std::initializer_list<QOutChar> earlier, std::uint8_t selectionBreaks) {
    AccumulatedCopy copy;
    copy.records = earlier;
    const QOutChar selection[] = {record(kOutLineStart, selectionBreaks), record('c'), record(kOutLineEnd)};
    copy.take(FindCopyArgument("AppPlainText"), selection);
    return int(copy.records[copy.records.size() - 3].breaks);
  };
  EXPECT_EQ(firstRowBreaks({}, 0), 0);  // nothing before: as read
  // Without a break of its own the appended row is given one; the row below, which has 2, keeps
  // them and does not become 3.
  EXPECT_EQ(firstRowBreaks({record(kOutLineStart), record('a'), record(kOutLineEnd)}, 0), 1);
  EXPECT_EQ(firstRowBreaks({record(kOutLineStart), record('a'), record(kOutLineEnd)}, 2), 2);
}

// The register is compared before the final inversion that the usual CRC-32 applies, so the
// expected value is 0x340BC6D9. Stored check values depend on this form.
TEST(CopyArguments, CheckValueIsTheArleCrcRegisterWithoutTheZero) {
  // The complement of the usual CRC-32 of "123456789" (0xCBF43926).
  EXPECT_EQ(ClipboardCheck("123456789"), ~0xCBF43926u);
  EXPECT_EQ(ClipboardCheck(""), 0xFFFFFFFFu);
}

// The last two flags matter only to the append arguments, and mode and hasText only to the others.
// Rows for one group therefore vary its own inputs, and some set the foreign ones to show that
// they have no effect.
TEST(CopyLabel, EnabledByModeTextAndClipboard) {
  struct Case {
    const char* argument;
    long mode;
    bool hasText, textMatches, rtfMatches;
    char state;
  } cases[] = {
      // Rectangle selection without characters: only Graphics.
      {"PlainText", 1, false, false, false, '.'},  {"All", 1, false, false, false, '.'},
      {"Graphics", 1, false, false, false, '+'},   {"RTF", 3, true, false, false, '+'},
      {"Graphics", 6, true, false, false, '+'},    {"PlainText", 4, true, false, false, '+'},
      // Graphics rectangle: only Graphics, even with text.
      {"PlainText", 5, true, false, false, '.'},   {"Graphics", 5, true, false, false, '+'},
      // Native text: text only.
      {"PlainText", 2, true, false, false, '+'},   {"Graphics", 2, true, false, false, '.'},
      {"RTF", 2, false, false, false, '.'},
      // The table and the paragraphs need text, as plain text does.
      {"Table", 3, true, false, false, '+'},       {"Table", 1, false, false, false, '.'},
      {"Reflowed", 5, true, false, false, '.'},    {"Reflowed", 2, true, false, false, '+'},
      // Appending: by what the clipboard still holds, whatever the mode and text.
      {"AppPlainText", 5, false, true, false, '+'}, {"AppPlainText", 1, true, false, true, '.'},
      {"AppRTF", 1, true, false, true, '+'},        {"AppRTF", 1, true, true, false, '.'},
      {"AppAll", 1, true, true, true, '+'},         {"AppAll", 1, true, true, false, '.'},
      {"AppAll", 1, true, false, true, '.'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CopyLabelState(FindCopyArgument(c.argument), c.mode, c.hasText, c.textMatches, c.rtfMatches), c.state)
        << c.argument << " mode " << c.mode;
  // 7 and 0 lie just outside the valid range on either side. The argument must be one that does
  // not append, because the append arguments return before the mode is looked at.
  EXPECT_ASSERTION(CopyLabelState(FindCopyArgument("PlainText"), 7, true, false, false));
  EXPECT_ASSERTION(CopyLabelState(FindCopyArgument("PlainText"), 0, true, false, false));
}

TEST(SaveSpec, ParsesModesFormatsAndStamp) {
  SaveSpec spec = ParseSaveSpec("Over RTF");
  EXPECT_EQ(spec.mode, SaveMode::Over);
  EXPECT_EQ(spec.format, SaveFormat::Rtf);
  EXPECT_FALSE(spec.stamp);
  // Extra blanks at both ends and between the words must not produce empty words, which would
  // shift the format out of second place.
  spec = ParseSaveSpec("  append   text Stamp ");
  EXPECT_EQ(spec.mode, SaveMode::Append);
  EXPECT_EQ(spec.format, SaveFormat::Text);
  EXPECT_TRUE(spec.stamp);
  // The mode is folded to lower case but the key is not. The bar in the key does not split it,
  // since only blanks separate words.
  spec = ParseSaveSpec("DIALOG Menu|SaveTypes");
  EXPECT_EQ(spec.mode, SaveMode::Dialog);
  EXPECT_EQ(spec.typesKey, "Menu|SaveTypes");
  EXPECT_EQ(ParseSaveSpec("over gif").format, SaveFormat::Gif);
  EXPECT_EQ(ParseSaveSpec("over bmp Stamp").format, SaveFormat::Bmp);
  EXPECT_EQ(ParseSaveSpec("over Table").format, SaveFormat::Table);
}

// The message holds the specification as written, then the reason. "append table" shows that the
// format check comes first and passes, and that the append rule then names the format by its
// extension.
TEST(SaveSpec, ErrorsNameTheSpecificationAndTheReason) {
  struct Case {
    const char* spec;
    const char* text;
  } cases[] = {
      {"over", "Incorrect menu item spec Save;over - must be >=2 arguments"},
      {"", "Incorrect menu item spec Save; - must be >=2 arguments"},
      {"save text", "Incorrect menu item spec Save;save text - save not in dialog|over|append"},
      {"over html", "Incorrect menu item spec Save;over html - html not in text|rtf|bmp|gif|table"},
      {"append table", "Incorrect menu item spec Save;append table - append is not supported for .csv"},
      {"over text stamp", "Incorrect menu item spec Save;over text stamp - stamp incorrect (Stamp?)"},
      {"append rtf", "Incorrect menu item spec Save;append rtf - append is not supported for .rtf"},
      {"append gif Stamp", "Incorrect menu item spec Save;append gif Stamp - append is not supported for .gif"},
  };
  for (const Case& c : cases) EXPECT_EQ(specError(c.spec), c.text) << c.spec;
}

// Single-digit stamp fields show the zero padding: month 3 is written "03". The paths cover a dot
// in a folder name, a drive letter without a backslash, a name with two dots, and forward slashes.
TEST(SaveTarget, ExtensionAndStamp) {
  const StampTime stamp{2026, 3, 4, 5, 6, 7};
  struct Case {
    const char* saveName;
    SaveFormat format;
    bool stamped;
    const char* target;
  } cases[] = {
      {"C:\\Q-Let\\capture.txt", SaveFormat::Rtf, false, "C:\\Q-Let\\capture.rtf"},
      {"C:\\Q-Let\\capture.txt", SaveFormat::Text, true, "C:\\Q-Let\\capture 2026 03 04 - 05 06 07.txt"},
      {"C:\\my.dir\\notes", SaveFormat::Gif, false, "C:\\my.dir\\notes.gif"},
      {"D:shot.old.bmp", SaveFormat::Bmp, true, "D:shot.old 2026 03 04 - 05 06 07.bmp"},
      {"/tmp/a.b/c", SaveFormat::Text, false, "/tmp/a.b/c.txt"},
      {"C:\\Q-Let\\capture.txt", SaveFormat::Table, false, "C:\\Q-Let\\capture.csv"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SaveTarget(c.saveName, c.format, c.stamped ? std::optional(stamp) : std::nullopt), c.target)
        << c.saveName;
}

// The same label gives either variant, chosen by the last argument alone; no file of that name has
// to exist. The blanks around the bar are trimmed away.
TEST(SaveLabel, VariantByTheTargetFile) {
  const SaveSpec over = ParseSaveSpec("over text");
  EXPECT_EQ(SaveLabel(" Save as %s | Overwrite %s ", over, "over text", "C:\\a.txt", false), "+Save as C:\\a.txt");
  EXPECT_EQ(SaveLabel(" Save as %s | Overwrite %s ", over, "over text", "C:\\a.txt", true), "+Overwrite C:\\a.txt");
  const SaveSpec dialog = ParseSaveSpec("dialog Menu|SaveTypes");
  EXPECT_EQ(SaveLabel("Save &As...", dialog, "dialog Menu|SaveTypes", "", false), "+Save &As...");
  // One label has no bar and the other has two, the two ways to miss the required pair of
  // variants.
  for (const char* label : {"Save", "New|Append|Third"}) {
    try {
      SaveLabel(label, over, "over text", "a.txt", false);
      // Reached only when SaveLabel returns, so a label that is wrongly accepted fails the test.
      ADD_FAILURE() << label;
    } catch (const AppError& error) {
      EXPECT_EQ(error.text(), "Incorrect menu item spec Save;over text - must be new title|append/overwrite title");
    }
  }
}

// A label is a format: a field wider than the bound is the item's own error, not an internal
// one, in whichever variant the target file selects.
TEST(SaveLabel, FieldsBeyondTheBoundAreTheItemsError) {
  const SaveSpec over = ParseSaveSpec("over gif Stamp");
  // A field of exactly 1024 passes and 1025 fails, the latter given as a precision to show that it
  // is bounded like a width. Rows with the wide field in the variant that is not chosen format
  // normally.
  struct Row {
    const char* label;
    bool exists;
    const char* error;  // nullptr: formatted
  } rows[] = {
      {"Save %1024s|Replace %s", false, nullptr},
      {"Save as %2222222s|Replace %s", false, "label field wider than 1024"},
      {"Save %s|Replace %.1025s", true, "label field wider than 1024"},
      {"Save %s|Replace %.1025s", false, nullptr},
      {"Save %2222222s|Replace %s", true, nullptr},
  };
  for (const Row& row : rows) {
    try {
      const std::string label = SaveLabel(row.label, over, "over gif Stamp", "a.gif", row.exists);
      EXPECT_EQ(row.error, nullptr) << row.label << ": " << label;
    } catch (const AppError& error) {
      // Ends the test when no error was expected, before row.error is joined to a string below,
      // which a null pointer must not be.
      ASSERT_NE(row.error, nullptr) << row.label << ": " << error.text();
      EXPECT_TRUE(error.is(kBadSaveSpec)) << error.text();
      EXPECT_EQ(error.text(), std::string("Incorrect menu item spec Save;over gif Stamp - ") + row.error);
    }
  }
}

// The first line has blanks around its semicolons and ends in "\r\n"; the second has neither. Both
// must come out without stray characters, as the specification part is parsed again later by its
// exact words.
TEST(SaveFileTypes, LinesOfThreeTrimmedParts) {
  const auto types = ParseSaveFileTypes("Text file ; *.txt ; over text\r\nPicture;*.gif;over gif Stamp", "dialog K|T");
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[0].description, "Text file");
  EXPECT_EQ(types[0].pattern, "*.txt");
  EXPECT_EQ(types[0].spec, "over text");
  EXPECT_EQ(types[1].spec, "over gif Stamp");
  EXPECT_TRUE(ParseSaveFileTypes("", "dialog K|T").empty());
  // These have one semicolon, three, and a good line followed by a bad one. The last shows that a
  // single bad line rejects the whole value, with no partial list returned.
  for (const char* value : {"Text;*.txt", "A;b;c;d", "A;b;c\nB"}) {
    try {
      ParseSaveFileTypes(value, "dialog K|T");
      ADD_FAILURE() << value;
    } catch (const AppError& error) {
      EXPECT_EQ(error.text(), "Incorrect menu item spec Save;dialog K|T - must be of 3 parts ;;") << value;
    }
  }
}

}  // namespace
}  // namespace qlet::app
