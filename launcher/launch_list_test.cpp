#include "launcher/launch_list.h"

#include <gtest/gtest.h>

namespace hopline {
namespace {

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
  for (const Case& c : cases) EXPECT_EQ(splitLines(c.text), c.lines) << testing::PrintToString(c.text);
}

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
  auto a = entryAt(lines, 0);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name, "A");
  EXPECT_EQ(a->file, "C:\\a.exe");
  EXPECT_EQ(a->params, "-p");
  auto b = entryAt(lines, 1);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->file, "b.exe");
  EXPECT_EQ(b->params, "");
  EXPECT_FALSE(entryAt(lines, 2));
  EXPECT_FALSE(entryAt(lines, -1));

  ASSERT_TRUE(replaceEntry(lines, 1, {"B2", "b2.exe", "-q"}));
  EXPECT_EQ(lines, (Lines{"junk", "[A]", "C:\\a.exe", "-p", "[B2]", "b2.exe", "-q"}));
  ASSERT_TRUE(removeEntry(lines, 0));
  EXPECT_EQ(lines, (Lines{"junk", "[B2]", "b2.exe", "-q"})) << "stray lines are kept";
  EXPECT_FALSE(removeEntry(lines, 1));
}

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

TEST(StartEntry, RequestCarriesWholeFileParametersAndFolder) {
  const std::string longParams(200, 'p');
  Lines lines{"[A]", "C:\\Games\\a.exe",      longParams, "[B]", "b.exe", "", "[C]", "tools\\c.exe", "",
              "[D]", "\\\\srv\\share\\d.exe", ""};
  auto a = startRequest(lines, 1);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->file, "C:\\Games\\a.exe");
  EXPECT_EQ(a->params, longParams) << "nothing is cut at 79 characters";
  EXPECT_EQ(a->folder, "C:\\Games");
  auto b = startRequest(lines, 2);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->folder, "");
  auto c = startRequest(lines, 3);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->file, "c.exe") << "a relative file line opens its file name in its folder";
  EXPECT_EQ(c->folder, "tools");
  auto d = startRequest(lines, 4);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->file, "\\\\srv\\share\\d.exe");
  EXPECT_EQ(d->folder, "\\\\srv\\share");
  EXPECT_FALSE(startRequest(lines, 5));
  EXPECT_FALSE(startRequest(lines, 0));
}

TEST(ListTab, AddTakesDefaultsWhenTheInputBoxesAreCancelled) {
  ListTab tab;
  tab.add("C:\\Games\\Doom\\doom.exe", std::nullopt, std::nullopt);
  tab.add("C:\\x.lnk", std::string("X"), std::string("-fast"));
  tab.add("C:\\y.exe", std::string(""), std::string(""));
  EXPECT_EQ(tab.lines(), (Lines{"[doom.exe]", "C:\\Games\\Doom\\doom.exe", "", "[X]", "C:\\x.lnk", "-fast",
                                "[]", "C:\\y.exe", ""}));
  EXPECT_EQ(fileNameOf("C:doom.exe"), "doom.exe");
  EXPECT_EQ(fileNameOf("doom.exe"), "doom.exe");
}

TEST(ListTab, DeleteSelectsTheEntryThatMovedIntoPlace) {
  ListTab tab({"[A]", "a", "", "[B]", "b", "", "[C]", "c", ""});
  EXPECT_EQ(tab.remove(-1), -1);
  EXPECT_EQ(tab.names().size(), 3u) << "nothing selected deletes nothing";
  EXPECT_EQ(tab.remove(0), 0);
  EXPECT_EQ(tab.names(), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(tab.remove(1), -1) << "after deleting the last entry nothing is selected";
  EXPECT_EQ(tab.lines(), (Lines{"[B]", "b", ""}));
}

TEST(ListTab, ChangeAndOkRewriteOrDeleteTheOpenEntry) {
  ListTab tab({"[A]", "a", "-a", "[B]", "b", ""});
  EXPECT_FALSE(tab.ok({"X", "x", ""})) << "OK with no change open does nothing";

  auto fields = tab.change(1);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->name, "B");
  EXPECT_EQ(tab.editIndex(), 1);
  EXPECT_TRUE(tab.ok({"B2", "C:\\b2.exe", ""}));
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
    ListTab t({"[A]", "a", "-a", "[B]", "b", ""});
    ASSERT_TRUE(t.change(0));
    EXPECT_TRUE(t.ok(emptied));
    EXPECT_EQ(t.lines(), (Lines{"[B]", "b", ""}));
  }
}

TEST(ListTab, DeletingWhileAChangeIsOpenNeverRewritesAnotherEntry) {
  ListTab tab({"[A]", "a", "", "[B]", "b", "", "[C]", "c", ""});
  ASSERT_TRUE(tab.change(2));
  tab.remove(0);
  EXPECT_EQ(tab.editIndex(), 1) << "the open entry C moved up one place";
  EXPECT_TRUE(tab.ok({"C2", "c", ""}));
  EXPECT_EQ(tab.names(), (std::vector<std::string>{"B", "C2"}));

  ASSERT_TRUE(tab.change(0));
  tab.remove(0);
  EXPECT_EQ(tab.editIndex(), -1) << "the open entry is gone";
  EXPECT_FALSE(tab.ok({"X", "x", ""}));
  EXPECT_EQ(tab.names(), (std::vector<std::string>{"C2"}));
}

TEST(LogLines, OpenAndCloseRecords) {
  EXPECT_EQ(logLine(LogEvent::Open, "12.12.2026 21:05:03"), "OPEN  - 12.12.2026 21:05:03");
  EXPECT_EQ(logLine(LogEvent::Close, "x").substr(0, 8), "CLOSE - ");
  EXPECT_EQ(logRecord(LogEvent::Open, "d t"), "OPEN  - d t\r\n");
  EXPECT_EQ(logRecord(LogEvent::Close, "d t"), "CLOSE - d t\r\n\r\n");
  EXPECT_TRUE(settingIsOn("1"));
  for (const char* off : {"", "0", "01", "1 ", "true", "yes"}) EXPECT_FALSE(settingIsOn(off)) << off;
}

}  // namespace
}  // namespace hopline
