// The engine's file writers (BMP, GIF, the pattern database) under injected faults: a write
// that fails at a chosen byte, or a complete file that cannot take the target's place, leaves
// the previous file as it was and no temporary file beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "capture/patterns/bitmap.h"
#include "capture/patterns/file_io.h"
#include "capture/patterns/gif.h"
#include "capture/patterns/pat_file.h"
#include "capture/patterns/patterns_error.h"
#include "common/files/file_faults.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, a small picture and a one-font table as input for the writers.
// The folder is named after the running test and emptied before and after it, so leftovers of an
// aborted run cannot be mistaken for temporary files of a writer.
class FileWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() /
        ("file_writers_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    picture_.create(3, 40, 30);
    for (int y = 0; y < picture_.height(); ++y)
      for (int x = 0; x < 3 * picture_.width(); ++x) picture_.row(y)[x] = std::uint8_t(x * 7 + y * 13);
    QFontRecord font;
    font.desc.logFont.setFace("Arial");
    fonts_.add(font);
    fonts_.pad();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A file that cannot be opened reads as an empty string, so a target lost during a failed write
  // shows up as a mismatch with the expected text.
  static std::string content(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // Returns the names of everything in the folder but the target; a temporary file left behind by
  // a writer would appear here.
  std::string othersInFolder(const fs::path& target) const {
    std::string others;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path() != target) others += entry.path().filename().string() + " ";
    return others;
  }
  void buildDatabase(const std::string& path) const {
    QPatBuild build;
    build.open(path, 40, fonts_);
    QUnit unit;
    unit.size = QSize(8);
    unit.sizeX = 7;
    unit.sizeY = 13;
    // The 40 keys match the count given to open. The multiplied CRCs stay below 2^32 (the last is
    // 0x28003EF8), so they are distinct and ascending, the order in which QFlex::writeTo passes
    // its keys.
    for (std::uint32_t crc = 1; crc <= 40; ++crc) {
      unit.character = std::uint8_t('A' + crc % 26);
      build.addKey(std::span<const QUnit>(&unit, 1), crc * 0x01000193u);
    }
    build.finish();
  }

  fs::path dir_;
  QBitmap picture_;
  QFontTable fonts_;
};

// Each writer first runs without faults to give a reference, then meets every fault with a known
// older file in place, and finally runs without faults again.
TEST_F(FileWriters, AFaultKeepsThePreviousFile) {
  struct Writer {
    const char* name;
    fs::path target;
    std::function<void(const std::string&)> write;
  } writers[] = {
      {"BMP", dir_ / "picture.Bmp", [&](const std::string& path) { picture_.saveBmp(path); }},
      {"GIF", dir_ / "picture.gif", [&](const std::string& path) { saveGif(picture_, path); }},
      {"database", dir_ / "Q-Let.Pat", [&](const std::string& path) { buildDatabase(path); }},
      {"whole file", dir_ / "text.txt",
       [](const std::string& path) { patterns::writeWholeFile(path, std::vector<std::uint8_t>(300, 'x')); }},
  };
  struct Fault {
    const char* name;
    qlet::files::FileFaults faults;
    const char* identity;
  } faults[] = {
      {"cannot create", qlet::files::FileFaults::createFails(), patterns::kCantCreateFile},
      {"write fails at byte 0", qlet::files::FileFaults::writeFailsAt(0), patterns::kDiskFull},
      {"write fails at byte 1", qlet::files::FileFaults::writeFailsAt(1), patterns::kDiskFull},
      {"write fails at byte 100", qlet::files::FileFaults::writeFailsAt(100), patterns::kDiskFull},
      {"write fails at byte 200", qlet::files::FileFaults::writeFailsAt(200), patterns::kDiskFull},
      {"cannot replace", qlet::files::FileFaults::replaceFails(), patterns::kCantCreateFile},
  };
  for (const Writer& writer : writers) {
    const std::string path = writer.target.string();
    writer.write(path);
    const std::string good = content(writer.target);
    // The largest fault position is byte 200, so a shorter file would be complete before that
    // fault could strike.
    ASSERT_GT(good.size(), 200u) << writer.name;
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the first fault is tried.
    std::ofstream(writer.target, std::ios::binary) << "the previous file";
    for (const Fault& fault : faults) {
      const std::string what = std::string(writer.name) + ": " + fault.name;
      try {
        // The faults last only for the try block: unwinding destroys this object before the
        // handler runs, so the checks below work on an undisturbed file system.
        qlet::files::ScopedFileFaults scoped(fault.faults);
        writer.write(path);
        ADD_FAILURE() << what << ": no error";
      } catch (const patterns::Error& error) {
        EXPECT_TRUE(error.is(fault.identity)) << what;
      }
      EXPECT_EQ(content(writer.target), "the previous file") << what;
      EXPECT_EQ(othersInFolder(writer.target), "") << what;
    }
    // Without faults the same writer replaces it with exactly what it wrote first (the
    // database's creation time aside).
    writer.write(path);
    EXPECT_EQ(content(writer.target).size(), good.size()) << writer.name;
    // othersInFolder leaves out only the current target, so a file kept here would be reported as
    // a leftover of the next writer.
    fs::remove(writer.target);
  }
}

}  // namespace
