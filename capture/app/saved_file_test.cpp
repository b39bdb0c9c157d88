/*
 * Runs the safe writes on real files in a temporary folder that is made fresh for each test and
 * removed after it. The fixture sets up and reads the target with plain streams, so the checks
 * don't lean on the functions under test. Failures come either from injected file faults or from a
 * folder that isn't there.
 */
#include "capture/app/saved_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "capture/patterns/patterns_error.h"
#include "common/files/file_faults.h"

namespace qlet::app {
namespace {

namespace fs = std::filesystem;

class SavedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("saved_file_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted run may have left, since any stray file would make
    // onlyTheTargetIsLeft fail.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    target_ = (dir_ / "capture.txt").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode keeps "\r\n" as two bytes where a text stream on Windows would turn it into "\n".
  // A missing file reads as an empty string.
  static std::string content(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  void put(const std::string& text) { std::ofstream(target_, std::ios::binary) << text; }
  // An empty folder passes too, so the tests check the target's content as well.
  bool onlyTheTargetIsLeft() const {
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().string() != target_) return false;
    return true;
  }

  fs::path dir_;
  std::string target_;
};

TEST_F(SavedFile, WritesReplacesAndAppends) {
  WriteFileSafely(target_, std::string_view("first\r\n"));
  EXPECT_EQ(content(target_), "first\r\n");
  WriteFileSafely(target_, std::string_view("new"));
  EXPECT_EQ(content(target_), "new");
  AppendFileSafely(target_, "\r\nmore");
  EXPECT_EQ(content(target_), "new\r\nmore");
  // With the target gone, the next append takes the path without old content.
  fs::remove(target_);
  AppendFileSafely(target_, "alone");
  EXPECT_EQ(content(target_), "alone");
  EXPECT_TRUE(onlyTheTargetIsLeft());
  EXPECT_TRUE(FileExists(target_));
  EXPECT_FALSE(FileExists(dir_.string()));
}

// A write that stops half-way or a replacement that fails leaves the old file as it was and
// no temporary file beside it.
TEST_F(SavedFile, AFailureKeepsTheOldFileAndLeavesNoTemporary) {
  struct Case {
    const char* name;
    files::FileFaults faults;
    const char* identity;
  } cases[] = {{"write", files::FileFaults::writeFailsAt(8), patterns::kDiskFull},
               {"replace", files::FileFaults::replaceFails(), patterns::kCantCreateFile}};
  for (const Case& c : cases) {
    for (bool append : {false, true}) {
      put("old content");
      try {
        // The faults live only inside the try block: put has already written the old content, and
        // unwinding ends them before the handler and the checks below read the folder.
        files::ScopedFileFaults faults(c.faults);
        if (append)
          AppendFileSafely(target_, " and a long new line that will not arrive");
        else
          WriteFileSafely(target_, std::string_view("a long new text that will not arrive"));
        ADD_FAILURE() << c.name << " succeeded";
      } catch (const AppError& error) {
        EXPECT_TRUE(error.is(c.identity)) << c.name << ": " << error.text();
      }
      EXPECT_EQ(content(target_), "old content") << c.name << (append ? " append" : " over");
      EXPECT_TRUE(onlyTheTargetIsLeft()) << c.name;
    }
  }
}

TEST_F(SavedFile, AFolderThatDoesNotExistCannotBeCreated) {
  // The temporary file belongs beside the target, so a missing parent folder already stops its
  // creation.
  const std::string missing = (dir_ / "no such folder" / "capture.txt").string();
  try {
    WriteFileSafely(missing, std::string_view("x"));
    ADD_FAILURE();
  } catch (const AppError& error) {
    EXPECT_TRUE(error.is(patterns::kCantCreateFile)) << error.text();
  }
}

}  // namespace
}  // namespace qlet::app
