/*
 * Checks the capture history in three layers: the list in memory, its form as bytes, and the file
 * on disk. The list tests run one history through a chain of changes, so each expectation depends
 * on the calls before it. The decoding tests feed hand-damaged bytes and look for a piece of the
 * problem text, which ties them to the wording of those messages. The tests of the file work in a
 * temporary folder that is made afresh for each test and removed afterwards.
 */
#include "capture/app/capture_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qlet::app {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::string>;

// Every byte but 0, in one text, with line breaks of both kinds and tabs among them.
std::string everyByte() {
  // The digits and line feeds in here would mislead a reader that searched for the end of an
  // entry; only the length prefix brings the text back whole. The counter is an int because an
  // unsigned char could never reach 256 and the loop would not end.
  std::string text = "line one\r\nline\ttwo\nthree\r";
  for (int c = 1; c < 256; ++c) text += char(c);
  return text;
}

TEST(CaptureHistory, KeepsTheNewestFirstWithinItsSize) {
  CaptureHistory history(3);
  for (const char* text : {"a", "b", "c", "d"}) EXPECT_TRUE(history.add(text));
  EXPECT_EQ(history.entries(), (Entries{"d", "c", "b"}));
  // The newest again changes nothing; an older one moves to the top.
  EXPECT_FALSE(history.add("d"));
  // The list is full with d, c, b, and "b" is its oldest entry. Taking it out before putting it on
  // top keeps all three texts; nothing is pushed off the end.
  EXPECT_TRUE(history.add("b"));
  EXPECT_EQ(history.entries(), (Entries{"b", "d", "c"}));
  // Nothing to read is not a capture.
  for (const char* text : {"", " ", "\r\n\r\n", " \t \n"}) EXPECT_FALSE(history.add(text)) << '"' << text << '"';
  // Blanks only decide whether a text is kept; they are not trimmed from one that is.
  EXPECT_TRUE(history.add(" x "));
  EXPECT_EQ(history.entries().front(), " x ");
  // A smaller size drops the oldest; size 0 keeps nothing.
  EXPECT_TRUE(history.setCapacity(1));
  EXPECT_EQ(history.entries(), (Entries{" x "}));
  EXPECT_TRUE(history.setCapacity(0));
  EXPECT_FALSE(history.add("y"));
  EXPECT_TRUE(history.entries().empty());
  // Loaded entries are cut to the size too.
  history.setCapacity(2);
  // The list is already empty here, so the cut to two entries is the work of assign and not of
  // setCapacity.
  history.assign({"1", "2", "3"});
  EXPECT_EQ(history.entries(), (Entries{"1", "2"}));
  EXPECT_TRUE(history.clear());
  EXPECT_FALSE(history.clear());
}

TEST(CaptureHistory, SizeSettingIsBounded) {
  EXPECT_EQ(HistorySize(-5), 0u);
  EXPECT_EQ(HistorySize(0), 0u);
  EXPECT_EQ(HistorySize(20), 20u);
  EXPECT_EQ(HistorySize(100000), std::size_t(kMaxHistorySize));
}

TEST(CaptureHistory, AnyTextSurvivesTheFileForm) {
  // The last two texts imitate the file's own syntax: "12\n" is stored as a length of 3, then a
  // line that looks like another length.
  const Entries entries = {everyByte(), "Hello from the test window\r\nSecond line: 12345 + 678", "12\n", "\n\n7"};
  const std::string bytes = EncodeHistory(entries);
  EXPECT_TRUE(bytes.starts_with("Q-Let History 1\n"));
  const DecodedHistory decoded = DecodeHistory(bytes);
  EXPECT_EQ(decoded.problem, "");
  EXPECT_EQ(decoded.entries, entries);
  EXPECT_EQ(DecodeHistory(EncodeHistory({})).entries, Entries{});
  EXPECT_EQ(DecodeHistory(EncodeHistory({})).problem, "");
}

TEST(CaptureHistory, DamagedBytesGiveNoEntriesAndSayWhy) {
  // After "first" comes the length 12 and the 12 bytes of "second\r\nline" with a closing line
  // feed. Cutting 4 bytes leaves 9 of that text; cutting 1 leaves all 12 but no line feed. Both
  // fail the same check, which wants more bytes left than the length says.
  const std::string good = EncodeHistory(Entries{"first", "second\r\nline"});
  struct Case {
    const char* what;
    std::string bytes;
    const char* problem;
  } cases[] = {
      {"empty file", "", "empty"},
      {"other header", "Some other file\n5\nfirst\n", "does not start"},
      {"other version", "Q-Let History 2\n5\nfirst\n", "another version"},
      {"header only partly there", "Q-Let Hist", "does not start"},
      {"truncated in a text", good.substr(0, good.size() - 4), "past the end"},
      {"truncated before the last line feed", good.substr(0, good.size() - 1), "past the end"},
      {"truncated in a length", "Q-Let History 1\n5\nfirst\n1", "inside a length"},
      {"length past the end", "Q-Let History 1\n99\nfirst\n", "past the end"},
      {"huge length", "Q-Let History 1\n999999999999\nx\n", "past the end"},
      {"length too long to be one", "Q-Let History 1\n99999999999999999999999\nx\n", "no length"},
      {"length not a number", "Q-Let History 1\nfive\nfirst\n", "no length"},
      {"signed length", "Q-Let History 1\n-5\nfirst\n", "no length"},
      {"empty length", "Q-Let History 1\n\nfirst\n", "no length"},
      {"length too short", "Q-Let History 1\n3\nfirst\n", "does not end"},
      {"bytes after the last entry", good + "junk", "inside a length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DecodedHistory decoded = DecodeHistory(c.bytes);
    // In the cases built from the good bytes "first" decodes correctly before the fault is met, so
    // this also shows that no partial history comes back.
    EXPECT_TRUE(decoded.entries.empty());
    EXPECT_NE(decoded.problem.find(c.problem), std::string::npos) << decoded.problem;
  }
}

TEST(CaptureHistory, LabelsShowTheStartOfTheTextOnOneLine) {
  struct Case {
    // Strings and not character pointers, because one text holds a zero byte that would end it
    // early. The cases with 39 letters put "&" or a line break in the 40th and last shown place:
    // the "&" is still doubled, which makes that label 41 bytes long.
    std::string text, label;
  } cases[] = {
      {"Hello", "Hello"},
      {"one\r\ntwo\nthree\rfour\tfive", "one two three four five"},
      {"Tom & Jerry &&", "Tom && Jerry &&&&"},
      {std::string("bell\a nul") + '\0' + "del\x7f", "bell- nul-del-"},
      {"high \xE9\xFF", "high \xE9\xFF"},
      {std::string(39, 'x') + "&tail", std::string(39, 'x') + "&&"},
      {std::string(39, 'x') + "\r\ntail", std::string(39, 'x') + " "},
      {std::string(60, 'y'), std::string(40, 'y')},
  };
  for (const Case& c : cases) EXPECT_EQ(HistoryLabel(c.text), c.label) << c.text;
}

class HistoryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the running test, so the tests of this fixture do not share a folder.
    dir_ = fs::temp_directory_path() /
           ("capture_history_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run may have left; the count of files in the folder relies on an
    // empty start.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The database file is never created: only its folder matters for the path.
    path_ = HistoryFilePath((dir_ / "Q-Let.Pat").string());
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  std::string path_;
};

TEST_F(HistoryFile, LiesBesideTheDatabase) {
  EXPECT_EQ(HistoryFilePath("C:\\Q-Let\\My.Pat"), "C:\\Q-Let\\Q-Let.History");
  EXPECT_EQ(fs::path(path_).parent_path(), dir_);
}

TEST_F(HistoryFile, WritesReadsAndRemovesTheWholeHistory) {
  // No file yet: an empty history, nothing wrong.
  DecodedHistory read = ReadHistoryFile(path_);
  EXPECT_TRUE(read.entries.empty());
  EXPECT_EQ(read.problem, "");

  const Entries entries = {"newest\r\n\tindented", everyByte()};
  WriteHistoryFile(path_, entries);
  read = ReadHistoryFile(path_);
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.entries, entries);
  // Replaced in one step: nothing but the file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  EXPECT_TRUE(RemoveHistoryFile(path_));
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_TRUE(RemoveHistoryFile(path_)) << "a file already gone is no failure";
}

TEST_F(HistoryFile, ADamagedFileIsAnEmptyHistoryWithItsProblem) {
  // The length promises 12 bytes, but only the 6 of "short" and its line feed follow.
  std::ofstream(path_, std::ios::binary) << "Q-Let History 1\n12\nshort\n";
  const DecodedHistory read = ReadHistoryFile(path_);
  EXPECT_TRUE(read.entries.empty());
  EXPECT_NE(read.problem, "");
  // A folder in the file's place cannot be read as one.
  fs::remove(path_);
  // The folder is refused by its file type, before a stream is opened on it.
  fs::create_directories(path_);
  EXPECT_NE(ReadHistoryFile(path_).problem, "");
}

}  // namespace
}  // namespace qlet::app
