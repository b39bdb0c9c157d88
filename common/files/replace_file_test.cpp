/*
 * Runs replacements on real files and checks three things: what the target holds, whether the
 * temporary file is gone, and which step the result names. The fixture gives each test a folder of
 * its own, and its helpers read the target and list whatever else lies there. Most failures are
 * injected through ScopedFileFaults around the calls under test; one test provokes them from the
 * file system itself.
 */
#include "common/files/replace_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "common/files/file_faults.h"

namespace qlet::files {
namespace {

namespace fs = std::filesystem;

class ReplaceFile : public ::testing::Test {
 protected:
  // The folder carries the running test's name, so tests do not meet each other's files. Removing
  // it first clears what an interrupted run may have left.
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() /
        ("replace_file_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    target_ = dir_ / "target.dat";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A missing target also reads as "", so tests that care about the difference check existence
  // separately.
  std::string content() const {
    std::ifstream file(target_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // The stream is a temporary, closed at the end of the statement, so the text is in the file
  // before the next call.
  void put(const std::string& text) const { std::ofstream(target_, std::ios::binary) << text; }
  // The names in the folder other than the target.
  std::string othersInFolder() const {
    // Each name is followed by a blank, so an empty result means that nothing but the target is
    // there. The order of the entries is unspecified.
    std::string others;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path() != target_) others += entry.path().filename().string() + " ";
    return others;
  }

  fs::path dir_;
  fs::path target_;
};

TEST_F(ReplaceFile, CreatesAndReplacesWholeContent) {
  ASSERT_TRUE(replaceFileContent(target_, std::string_view("first, a longer content")));
  EXPECT_EQ(content(), "first, a longer content");
  // Shorter content over longer shows that no tail of the old file survives. The empty view after
  // it has a null data pointer and must still produce an empty file.
  ASSERT_TRUE(replaceFileContent(target_, std::string_view("short")));
  EXPECT_EQ(content(), "short");
  ASSERT_TRUE(replaceFileContent(target_, std::string_view()));
  EXPECT_EQ(content(), "");
  EXPECT_EQ(othersInFolder(), "");
  EXPECT_EQ(temporaryFileFor(target_).parent_path(), dir_);
}

TEST_F(ReplaceFile, WritesPiecesWithSeeksAndShowsNothingBeforeCommit) {
  put("old");
  {
    ReplacingFile file(target_);
    ASSERT_TRUE(file.isOpen());
    // Starts beyond the end of the empty file: "body" lands on bytes 4 to 7, giving position 8,
    // and "head" later fills the gap at 0 to 3.
    ASSERT_TRUE(file.seek(4));
    ASSERT_TRUE(file.write(std::string_view("body")));
    EXPECT_EQ(file.position(), 8u);
    ASSERT_TRUE(file.seek(0));
    ASSERT_TRUE(file.write(std::string_view("head")));
    // Both pieces have been written by now, but only to the temporary file.
    EXPECT_EQ(content(), "old");
    ASSERT_TRUE(file.commit());
    EXPECT_FALSE(file.isOpen());
  }
  EXPECT_EQ(content(), "headbody");
  EXPECT_EQ(othersInFolder(), "");
}

TEST_F(ReplaceFile, AnAbandonedFileLeavesTheTargetAndNoTemporary) {
  put("old");
  {
    ReplacingFile file(target_);
    ASSERT_TRUE(file.write(std::string_view("never committed")));
    EXPECT_TRUE(fs::exists(temporaryFileFor(target_)));
  }
  EXPECT_EQ(content(), "old");
  EXPECT_EQ(othersInFolder(), "");
}

// Every failing step, over an existing file and where there was none: the old file stays as
// it was, no temporary file is left, and the result names the step.
TEST_F(ReplaceFile, AFailureAtAnyStepKeepsTheOldFile) {
  // These are 43 bytes, so the fault at size - 1 lets 42 through and refuses the last one.
  const std::string fresh = "new content that is longer than the old one";
  struct Case {
    const char* name;
    FileFaults faults;
    ReplaceStep step;
  } cases[] = {
      {"create", FileFaults::createFails(), ReplaceStep::kCreate},
      {"write at byte 0", FileFaults::writeFailsAt(0), ReplaceStep::kWrite},
      {"write at byte 5", FileFaults::writeFailsAt(5), ReplaceStep::kWrite},
      {"write at the last byte", FileFaults::writeFailsAt(fresh.size() - 1), ReplaceStep::kWrite},
      {"replace", FileFaults::replaceFails(), ReplaceStep::kReplace},
  };
  for (const Case& c : cases) {
    for (bool existed : {true, false}) {
      if (existed) put("old");
      {
        // The scope keeps a pointer to c.faults, which lives in the cases array and so outlasts
        // it.
        ScopedFileFaults faults(c.faults);
        const ReplaceResult result = replaceFileContent(target_, fresh);
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(result.failed, c.step) << c.name;
        EXPECT_TRUE(result.error) << c.name;
      }
      EXPECT_EQ(fs::exists(target_), existed) << c.name;
      if (existed) {
        EXPECT_EQ(content(), "old") << c.name;
      }
      EXPECT_EQ(othersInFolder(), "") << c.name;
      // Clears the target that the first round put there, so that the second round starts without
      // one.
      fs::remove(target_);
    }
  }
  // The faults end with their scope.
  EXPECT_TRUE(replaceFileContent(target_, fresh));
  EXPECT_EQ(content(), fresh);
}

TEST_F(ReplaceFile, AFailedWriteStopsEveryLaterStep) {
  put("old");
  // A named object is needed because the scope stores its address. "abc" uses up exactly the 3
  // bytes allowed, leaving no room for "d".
  const FileFaults full = FileFaults::writeFailsAt(3);
  ScopedFileFaults faults(full);
  ReplacingFile file(target_);
  EXPECT_TRUE(file.write(std::string_view("abc")));
  EXPECT_FALSE(file.write(std::string_view("d")));
  EXPECT_FALSE(file.isOpen());
  EXPECT_FALSE(file.seek(0));
  EXPECT_FALSE(file.write(std::string_view("e")));
  // commit finds no open file and returns the failure recorded by the write of "d", not one from
  // the later calls.
  const ReplaceResult result = file.commit();
  EXPECT_EQ(result.failed, ReplaceStep::kWrite);
  EXPECT_EQ(result.error, std::make_error_code(std::errc::no_space_on_device));
  EXPECT_EQ(content(), "old");
  EXPECT_EQ(othersInFolder(), "");
}

// Real failures, without the seam: no folder for the temporary file, and a target that is a
// folder, which no file can replace.
TEST_F(ReplaceFile, RealFailuresOfTheSystem) {
  // The replacement does not create parent folders, so it already fails at the temporary file.
  const ReplaceResult missing = replaceFileContent(dir_ / "no such folder" / "x.dat", std::string_view("x"));
  EXPECT_EQ(missing.failed, ReplaceStep::kCreate);
  EXPECT_TRUE(missing.error);

  fs::create_directories(dir_ / "folder" / "inside");
  // The temporary file is created beside the folder and filled normally; only the final move is
  // refused, after which it must be removed.
  const ReplaceResult overFolder = replaceFileContent(dir_ / "folder", std::string_view("x"));
  EXPECT_EQ(overFolder.failed, ReplaceStep::kReplace);
  EXPECT_TRUE(fs::is_directory(dir_ / "folder" / "inside"));
  EXPECT_FALSE(fs::exists(temporaryFileFor(dir_ / "folder")));
}

TEST(PathFromNative, KeepsPlainNames) {
  EXPECT_EQ(pathFromNative("folder/name.txt"), fs::path("folder/name.txt"));
  EXPECT_EQ(pathFromNative(""), fs::path());
}

}  // namespace
}  // namespace qlet::files
