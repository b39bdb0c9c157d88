/*
 * Checks the in-memory side of the launch lists as tables of input and expected result. Text
 * becomes lines, lines are scanned for entries of three lines (bracketed name, file, parameters),
 * and an entry becomes a menu item or a start request. The ListTab tests then drive the editing
 * state on top of those lines, where change() opens an entry, ok() writes it back and remove() has
 * to keep the open index right. Entry and edit indexes count from 0, while menu slots and start
 * numbers count from 1.
 */
#include "launcher/launch_list.h"

#include <gtest/gtest.h>

namespace hopline {
namespace {

// The NUL case passes an explicit length of 20, because a plain literal would end at the NUL and
// never test it. Those 20 bytes stop right after "junk", and the expected result holds just the
// two lines before the NUL.
TEST(ListText, SplitsAtEveryKindOfLineEndAndStopsAtNul) {
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"\r\n", {""}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r\r\nc", {"a", "b", "", "c"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR is two line ends
      {std::string("[x]\r\nC:\\x.exe\r\n\0junk\r\n", 20), {"[x]", "C:\\x.exe"}},
      {" [x] \r\n\t", {" [x] ", "\t"}},  // nothing is trimmed
  };
  // PrintToString escapes control characters, so a failing case shows its CR, LF and NUL bytes
  // instead of breaking the output.
  for (const Case& c : cases) EXPECT_EQ(splitLines(c.text), c.lines) << testing::PrintToString(c.text);
}

// Byte equality holds here because these texts use CR LF throughout and end with it; a text with
// other line ends comes back with CR LF instead. The counts are multiples of three because an
// entry without parameters still has its empty third line.
TEST(ListText, ProgramWrittenFilesRoundTripByteForByte) {
  const std::string files[] = {
      "", "[Doom]\r\nC:\\Games\\Doom\\doom.exe\r\n\r\n",
      "[Doom]\r\nC:\\Games\\Doom\\doom.exe\r\n\r\n[Quake]\r\nD:\\q\\quake.exe\r\n-game ctf +map e1m1\r\n",
      "[]\r\nx\r\n\r\n[\xC4\xFC\xE9]\r\nC:\\\xE4\\a.exe\r\n-\xE9\r\n",  // ANSI bytes pass untouched
  };
  for (const std::string& file : files) {
    Lines lines = splitLines(file);
    EXPECT_EQ(lines.size() % 3, 0u);
    EXPECT_EQ(joinLines(lines), file);
  }
  // The closing line end is what keeps an empty last line alive. Without it {"a", ""} would be
  // written as "a\r\n", which splits back into {"a"} alone, and an entry would lose its empty
  // parameters line.
  EXPECT_EQ(joinLines({"a", ""}), "a\r\n\r\n") << "the last line ends in CR LF too";
}

TEST(ListEntries, NamesComeFromBracketedLinesAtEntryStarts) {
  struct Case {
    Lines lines;
    std::vector<std::string> names;
  } cases[] = {
      {{}, {}},
      {{"[A]", "a.exe", "", "[B]", "b.exe", "-x"}, {"A", "B"}},
      {{"[]", "a.exe", ""}, {""}},                                          // empty name
      {{"[", "a.exe", "", "[B]", "b", ""}, {"B"}},                          // "[" alone is no name
      {{"[A]", "[not a name]", "[nor this]", "[B]", "b", ""}, {"A", "B"}},  // file and params lines
      {{"stray", "[A]", "a", "", "", "[B]", "b", ""}, {"A", "B"}},          // hand-edited: stray lines
      {{"[A]", "a"}, {"A"}},                                                // cut short at the end
      {{"[A]", "a", "", "[A]", "a", ""}, {"A", "A"}},                       // duplicates stay
  };
  for (const Case& c : cases) EXPECT_EQ(entryNames(c.lines), c.names) << testing::PrintToString(c.lines);
}

TEST(ListEntries, FieldsOfAnEntryIncludingMissingTrailingLines) {
  Lines lines{"junk", "[A]", "C:\\a.exe", "-p", "[B]", "b.exe"};
  struct Case {
    int index;
    std::optional<Entry> entry;
  } cases[] = {
      {0, Entry{"A", "C:\\a.exe", "-p"}},
      {1, Entry{"B", "b.exe", ""}},  // the parameters line is missing at the end
      {2, std::nullopt},
      {-1, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<Entry> entry = entryAt(lines, c.index);
    // This has to stop the test on a mismatch, since the lines below dereference both optionals
    // after checking just one of them.
    ASSERT_EQ(entry.has_value(), c.entry.has_value()) << c.index;
    if (!entry) continue;
    EXPECT_EQ(entry->name, c.entry->name) << c.index;
    EXPECT_EQ(entry->file, c.entry->file) << c.index;
    EXPECT_EQ(entry->params, c.entry->params) << c.index;
  }

  // Replacing the cut-short entry writes all three of its lines, so the list grows from 6 lines to
  // 7.
  ASSERT_TRUE(replaceEntry(lines, 1, {"B2", "b2.exe", "-q"}));
  EXPECT_EQ(lines, (Lines{"junk", "[A]", "C:\\a.exe", "-p", "[B2]", "b2.exe", "-q"}));
  ASSERT_TRUE(removeEntry(lines, 0));
  EXPECT_EQ(lines, (Lines{"junk", "[B2]", "b2.exe", "-q"})) << "stray lines are kept";
  EXPECT_FALSE(removeEntry(lines, 1));
}

// A slot is the entry's number counted from 1, and 0 marks an item that is listed but has no start
// number. With 12 entries the tenth gets slot 10, and the eleventh and twelfth get 0.
TEST(ListEntries, SubmenuListsEveryEntryButOnlyTenStart) {
  Lines lines;
  for (int i = 1; i <= 12; ++i) appendEntry(lines, {"N" + std::to_string(i), "f" + std::to_string(i), ""});
  std::vector<MenuEntry> items = submenuEntries(lines);
  ASSERT_EQ(items.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(items[i].caption, "N" + std::to_string(i + 1));
    EXPECT_EQ(items[i].slot, i < 10 ? i + 1 : 0);
  }
  EXPECT_TRUE(submenuEntries({}).empty());
}

// The split is at the last backslash or colon. A separating backslash is dropped from the folder
// unless it follows the drive colon, because "C:" and "C:\" name different folders on Windows; a
// separating colon stays. A line that ends in a backslash gives an empty file name.
TEST(StartEntry, FileLineSplitsIntoFolderAndFileName) {
  struct Case {
    std::string line, folder, file;
  } cases[] = {
      {"C:\\Games\\Doom\\doom.exe", "C:\\Games\\Doom", "doom.exe"},
      {"C:\\doom.exe", "C:\\", "doom.exe"},  // the root keeps its backslash
      {"C:doom.exe", "C:", "doom.exe"},
      {"doom.exe", "", "doom.exe"},
      {"", "", ""},
      {"\\\\server\\share\\x.lnk", "\\\\server\\share", "x.lnk"},
      {"C:\\Games\\", "C:\\Games", ""},
      {"C:/Games/doom.exe", "C:", "/Games/doom.exe"},  // only backslash and colon separate
      {"C:\\Program Files\\A Very Long Folder Name That Goes On\\And On And On\\Beyond 79 chars\\app.exe",
       "C:\\Program Files\\A Very Long Folder Name That Goes On\\And On And On\\Beyond 79 chars", "app.exe"},
  };
  for (const Case& c : cases) {
    SplitPath split = splitFilePath(c.line);
    EXPECT_EQ(split.folder, c.folder) << c.line;
    EXPECT_EQ(split.file, c.file) << c.line;
  }
}

// Numbers count from 1, so 0 and 5 both fall outside this list of four. An absolute file line is
// passed on whole. For "tools\c.exe" the request holds just "c.exe" with folder "tools", since the
// whole line taken relative to that folder would mean tools\tools\c.exe.
TEST(StartEntry, RequestCarriesWholeFileParametersAndFolder) {
  const std::string longParams(200, 'p');  // nothing is cut at 79 characters
  Lines lines{"[A]", "C:\\Games\\a.exe",      longParams, "[B]", "b.exe", "", "[C]", "tools\\c.exe", "",
              "[D]", "\\\\srv\\share\\d.exe", ""};
  struct Case {
    int number;
    std::optional<StartRequest> request;
  } cases[] = {
      {1, StartRequest{"C:\\Games\\a.exe", longParams, "C:\\Games"}},
      {2, StartRequest{"b.exe", "", ""}},
      {3, StartRequest{"c.exe", "", "tools"}},  // a relative file line opens its file name in its folder
      {4, StartRequest{"\\\\srv\\share\\d.exe", "", "\\\\srv\\share"}},
      {5, std::nullopt},
      {0, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<StartRequest> request = startRequest(lines, c.number);
    // Both sides must agree before the fields are compared, as c.request is dereferenced without a
    // check of its own.
    ASSERT_EQ(request.has_value(), c.request.has_value()) << c.number;
    if (!request) continue;
    EXPECT_EQ(request->file, c.request->file) << c.number;
    EXPECT_EQ(request->params, c.request->params) << c.number;
    EXPECT_EQ(request->folder, c.request->folder) << c.number;
  }
}

// A missing value and an empty one differ. A cancelled name box (nullopt) falls back to the file
// name, "doom.exe", and cancelled parameters become an empty line; a name confirmed as empty is
// stored as "[]".
TEST(ListTab, AddTakesDefaultsWhenTheInputBoxesAreCancelled) {
  ListTab tab;
  tab.add("C:\\Games\\Doom\\doom.exe", std::nullopt, std::nullopt);
  tab.add("C:\\x.lnk", std::string("X"), std::string("-fast"));
  tab.add("C:\\y.exe", std::string(""), std::string(""));
  EXPECT_EQ(tab.lines(), (Lines{"[doom.exe]", "C:\\Games\\Doom\\doom.exe", "", "[X]", "C:\\x.lnk", "-fast",
                                "[]", "C:\\y.exe", ""}));
  // The default name also works for paths without a backslash: a drive prefix is cut at the colon,
  // and a bare name is returned unchanged.
  for (const char* path : {"C:doom.exe", "doom.exe"}) EXPECT_EQ(fileNameOf(path), "doom.exe") << path;
}

// remove() returns the index to select next. That is the same index while another entry has moved
// into it, and -1 when the removed entry was the last. After removing A, index 0 holds B; removing
// C at index 1 leaves nothing there.
TEST(ListTab, DeleteSelectsTheEntryThatMovedIntoPlace) {
  ListTab tab({"[A]", "a", "", "[B]", "b", "", "[C]", "c", ""});
  EXPECT_EQ(tab.remove(-1), -1);
  EXPECT_EQ(tab.names().size(), 3u) << "nothing selected deletes nothing";
  EXPECT_EQ(tab.remove(0), 0);
  EXPECT_EQ(tab.names(), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(tab.remove(1), -1) << "after deleting the last entry nothing is selected";
  EXPECT_EQ(tab.lines(), (Lines{"[B]", "b", ""}));
}

// change() opens an entry and returns its fields, editIndex() tells which one is open, and ok()
// applies the new fields and closes it. ok() returns whether a change was open, so it is true for
// a deletion as well.
TEST(ListTab, ChangeAndOkRewriteOrDeleteTheOpenEntry) {
  ListTab tab({"[A]", "a", "-a", "[B]", "b", ""});
  EXPECT_FALSE(tab.ok({"X", "x", ""})) << "OK with no change open does nothing";

  auto fields = tab.change(1);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->name, "B");
  EXPECT_EQ(tab.editIndex(), 1);
  EXPECT_TRUE(tab.ok({"B2", "C:\\b2.exe", ""}));
  // A successful ok() closes the change, so a second one without a new change() would have nothing
  // to write to.
  EXPECT_EQ(tab.editIndex(), -1);
  EXPECT_EQ(tab.lines(), (Lines{"[A]", "a", "-a", "[B2]", "C:\\b2.exe", ""}));

  // Change with nothing selected cancels the pending change: OK then does nothing.
  ASSERT_TRUE(tab.change(0));
  EXPECT_FALSE(tab.change(-1));
  EXPECT_EQ(tab.editIndex(), -1);
  EXPECT_FALSE(tab.ok({"Z", "z", ""}));
  EXPECT_EQ(tab.names(), (std::vector<std::string>{"A", "B2"}));

  // An empty name or an empty file deletes the entry.
  for (Entry emptied : {Entry{"", "a", "-a"}, Entry{"A", "", "-a"}}) {
    // Each round needs a fresh tab, because the ok() below deletes the entry that the next round
    // opens.
    ListTab t({"[A]", "a", "-a", "[B]", "b", ""});
    ASSERT_TRUE(t.change(0));
    EXPECT_TRUE(t.ok(emptied));
    EXPECT_EQ(t.lines(), (Lines{"[B]", "b", ""}));
  }
}

// The open entry is remembered by index, so a removal in front of it has to shift that index. C is
// opened at 2, removing A moves it to 1, and ok() then writes C2 there, leaving B alone.
TEST(ListTab, DeletingWhileAChangeIsOpenNeverRewritesAnotherEntry) {
  ListTab tab({"[A]", "a", "", "[B]", "b", "", "[C]", "c", ""});
  ASSERT_TRUE(tab.change(2));
  tab.remove(0);
  EXPECT_EQ(tab.editIndex(), 1) << "the open entry C moved up one place";
  EXPECT_TRUE(tab.ok({"C2", "c", ""}));
  EXPECT_EQ(tab.names(), (std::vector<std::string>{"B", "C2"}));

  // Here the open entry itself is removed. If its index stayed 0, the following ok() would
  // overwrite C2, which has just moved into that place.
  ASSERT_TRUE(tab.change(0));
  tab.remove(0);
  EXPECT_EQ(tab.editIndex(), -1) << "the open entry is gone";
  EXPECT_FALSE(tab.ok({"X", "x", ""}));
  EXPECT_EQ(tab.names(), (std::vector<std::string>{"C2"}));
}

// logLine gives the bare text and logRecord adds the line ends. A close record ends with an extra
// empty line, which sets each open and close pair apart in the log. "OPEN" is padded so that the
// times line up with those after "CLOSE".
TEST(LogLines, OpenAndCloseRecords) {
  struct Case {
    LogEvent event;
    const char* dateTime;
    const char* line;
    const char* record;
  } cases[] = {
      {LogEvent::Open, "12.12.2026 21:05:03", "OPEN  - 12.12.2026 21:05:03",
       "OPEN  - 12.12.2026 21:05:03\r\n"},
      {LogEvent::Close, "d t", "CLOSE - d t", "CLOSE - d t\r\n\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(logLine(c.event, c.dateTime), c.line) << c.line;
    EXPECT_EQ(logRecord(c.event, c.dateTime), c.record) << c.line;
  }
  // Exactly "1" counts as on. The text is compared as it stands, so a trailing blank or a leading
  // zero makes it off.
  EXPECT_TRUE(settingIsOn("1"));
  for (const char* off : {"", "0", "01", "1 ", "true", "yes"}) EXPECT_FALSE(settingIsOn(off)) << off;
}

}  // namespace
}  // namespace hopline
