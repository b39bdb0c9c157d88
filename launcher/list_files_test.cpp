/*
 * Runs the file functions against real files in a temporary folder, and checks the exact bytes on
 * disk along with the returned status. Injected faults make a write, the creation of the temporary
 * file or the final replacement fail, to show that the old content survives each of them. A folder
 * placed where a file is expected serves as the simple way to make a read or a write fail.
 */
#include "launcher/list_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "common/files/file_faults.h"
#include "common/files/replace_file.h"

namespace hopline {
namespace {

namespace fs = std::filesystem;

class ListFiles : public testing::Test {
 protected:
  // The folder carries the test's name, so tests of this fixture don't share files. Anything left
  // there by an aborted run is deleted first.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("hopline_files_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Errors are collected and dropped, because the throwing overloads could end the test run
    // during clean-up. Owner rights are given back first so that the folder's content can be
    // removed.
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }
  // Binary mode matters: text mode on Windows would turn CR LF into LF and hide what was really
  // written.
  static std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write(const fs::path& path, const std::string& bytes) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the test reads it.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  fs::path dir_;
};

TEST_F(ListFiles, MissingListIsEmptyAndSavingCreatesItExactly) {
  fs::path games = dir_ / "Games.dat";
  LoadedList loaded = loadList(games);
  EXPECT_TRUE(loaded.readable);
  EXPECT_TRUE(loaded.lines.empty());

  ASSERT_TRUE(saveList(games, {"[A]", "C:\\a.exe", ""}));
  EXPECT_EQ(contentOf(games), "[A]\r\nC:\\a.exe\r\n\r\n");
  ASSERT_TRUE(saveList(games, {}));
  EXPECT_TRUE(fs::exists(games));
  EXPECT_EQ(fs::file_size(games), 0u) << "an empty list is a file of 0 bytes";
  EXPECT_FALSE(fs::exists(qlet::files::temporaryFileFor(games)));
}

// LF and CR are mixed within one file. It splits into six lines, "[A]", "a.exe", "", "[B]",
// "b.exe" and "-x", and saving ends each with CR LF, including the last, which had no line end.
TEST_F(ListFiles, LoadSaveRoundTripsAndNormalisesForeignLineEnds) {
  fs::path path = dir_ / "Programms.dat";
  write(path, "[A]\na.exe\n\n[B]\rb.exe\r-x");
  LoadedList loaded = loadList(path);
  ASSERT_TRUE(loaded.readable);
  EXPECT_EQ(entryNames(loaded.lines), (std::vector<std::string>{"A", "B"}));
  ASSERT_TRUE(saveList(path, loaded.lines));
  EXPECT_EQ(contentOf(path), "[A]\r\na.exe\r\n\r\n[B]\r\nb.exe\r\n-x\r\n");
}

TEST_F(ListFiles, AFailedReplaceKeepsTheOldFile) {
  fs::path path = dir_ / "Games.dat";
  write(path, "[Old]\r\nold.exe\r\n\r\n");
  // The temporary's name is taken by a folder: the new content can't be written.
  fs::create_directory(qlet::files::temporaryFileFor(path));
  FileResult result = saveList(path, {"[New]", "new.exe", ""});
  EXPECT_FALSE(result);
  // The message names the temporary file here, so this holds because that name contains the list's
  // own.
  EXPECT_NE(result.error.find("Games.dat"), std::string::npos) << result.error;
  EXPECT_EQ(contentOf(path), "[Old]\r\nold.exe\r\n\r\n");
}

// The list, the log's append and its clearing, each failing while writing or while taking
// the file's place: the old file stays, no temporary is left, the message names the file.
TEST_F(ListFiles, EveryWriterKeepsTheOldFileOnAFault) {
  const fs::path list = dir_ / "Games.dat";
  const fs::path log = dir_ / "Log.log";
  const std::string oldList = "[Old]\r\nold.exe\r\n\r\n";
  const std::string oldLog = "OPEN  - d1\r\n";
  // path and old are references to the locals above, and the lambdas capture those too, so a
  // Writer must not outlive this test.
  struct Writer {
    const char* name;
    const fs::path& path;
    const std::string& old;
    std::function<FileResult()> write;
  } writers[] = {
      {"list", list, oldList, [&] { return saveList(list, {"[New]", "new.exe", ""}); }},
      {"append", log, oldLog, [&] { return appendToFile(log, logRecord(LogEvent::Close, "d2")); }},
      {"truncate", log, oldLog, [&] { return truncateFile(log); }},
  };
  struct Fault {
    const char* name;
    qlet::files::FileFaults faults;
    const char* message;
  } faults[] = {{"write", qlet::files::FileFaults::writeFailsAt(4), "Cannot write"},
                {"create", qlet::files::FileFaults::createFails(), "Cannot create"},
                {"replace", qlet::files::FileFaults::replaceFails(), "Cannot replace"}};
  for (const Writer& writer : writers) {
    for (const Fault& fault : faults) {
      // Restores the old content for each pair, since a successful truncation leaves the log empty
      // for the next fault.
      write(writer.path, writer.old);
      FileResult result;
      {
        // The faults last just for this block. The checks after it, and the next round's write,
        // must reach the real file system.
        qlet::files::ScopedFileFaults scoped(fault.faults);
        result = writer.write();
      }
      const std::string what = std::string(writer.name) + " / " + fault.name;
      // Truncating writes no bytes, so a fault at byte 4 is never reached and the call succeeds.
      // The other two faults still apply to it.
      if (std::string(writer.name) == "truncate" && fault.faults.failWriteAtByte) {
        EXPECT_TRUE(result) << what << ": nothing to write";
        continue;
      }
      EXPECT_FALSE(result) << what;
      EXPECT_NE(result.error.find(fault.message), std::string::npos) << what << ": " << result.error;
      EXPECT_NE(result.error.find(writer.path.filename().string()), std::string::npos) << what;
      EXPECT_EQ(contentOf(writer.path), writer.old) << what;
      EXPECT_FALSE(fs::exists(qlet::files::temporaryFileFor(writer.path))) << what;
    }
  }
}

// An unreadable list must be told apart from a missing one: both have no lines, but saving over
// this one would lose its content.
TEST_F(ListFiles, AListThatCannotBeReadIsReportedNotEmptied) {
  fs::create_directory(dir_ / "Games.dat");  // exists, but is no file
  LoadedList loaded = loadList(dir_ / "Games.dat");
  EXPECT_FALSE(loaded.readable);
  EXPECT_TRUE(loaded.lines.empty());
  EXPECT_NE(loaded.error.find("Games.dat"), std::string::npos);
}

TEST_F(ListFiles, AppendCreatesTheLogAndTruncateEmptiesIt) {
  fs::path log = dir_ / "Log.log";
  ASSERT_TRUE(appendToFile(log, logRecord(LogEvent::Open, "d1")));
  ASSERT_TRUE(appendToFile(log, logRecord(LogEvent::Close, "d2")));
  EXPECT_EQ(contentOf(log), "OPEN  - d1\r\nCLOSE - d2\r\n\r\n");
  ASSERT_TRUE(truncateFile(log));
  EXPECT_EQ(fs::file_size(log), 0u);
  fs::remove(log);
  ASSERT_TRUE(truncateFile(log));
  EXPECT_TRUE(fs::exists(log));
  // Missing parent folders are not created, so the append fails.
  EXPECT_FALSE(appendToFile(dir_ / "no" / "such" / "Log.log", "x"));
}

TEST_F(ListFiles, ReadMissingAndExisting) {
  ReadResult missing = readFileBytes(dir_ / "none");
  EXPECT_TRUE(missing.missing);
  EXPECT_TRUE(missing.status);
  // The explicit length keeps the NUL and the byte after it, which shows that reading doesn't stop
  // at a NUL.
  write(dir_ / "x", std::string("a\0b", 3));
  ReadResult read = readFileBytes(dir_ / "x");
  EXPECT_FALSE(read.missing);
  EXPECT_EQ(read.bytes, std::string("a\0b", 3));
}

}  // namespace
}  // namespace hopline
