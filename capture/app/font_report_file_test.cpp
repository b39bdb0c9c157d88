// The font report file under injected faults (Windows: it goes to the system's temporary
// folder): a write that fails part-way or a report that cannot take the old one's place
// leaves the previous report as it was and no temporary file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "capture/app/font_report.h"
#include "capture/app/system_paths.h"
#include "capture/engine/qkle.h"
#include "capture/general/app_error.h"
#include "capture/general/file_errors.h"
#include "capture/patterns/pat_file.h"
#include "common/files/file_faults.h"
#include "common/files/replace_file.h"

namespace qlet::app {
namespace {

namespace fs = std::filesystem;

class NoFonts final : public FontSystem {
 public:
  int logPixelsY() const override { return logPixelsY_; }
  void setLogPixelsY(int dpi) override { logPixelsY_ = dpi ? dpi : 96; }
  int logPixelsY_ = 96;
  bool isNtPlatform() const override { return true; }
  std::vector<FontStyle> families(std::uint8_t) override { return {}; }
  std::vector<FontStyle> styles(const LogFont&) override { return {}; }
  std::string selectFont(const LogFont& lf) override { return lf.face(); }
  TextExtent textExtent(std::string_view) override { return {}; }
  void drawText(std::string_view, int, int, InkMask&) override {}
};

std::string content(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(FontReportFile, AFaultKeepsThePreviousReport) {
  // The random number keeps test runs that share the temporary directory from using the same
  // database file.
  const std::string database =
      (fs::temp_directory_path() / ("qlet_report_" + std::to_string(std::random_device{}()) + ".Pat"))
          .string();
  {
    // The block destroys the builder before the engine opens the file it wrote.
    QFontTable fonts;
    QFontRecord font;
    font.desc.logFont.setFace("Arial");
    fonts.add(font);
    fonts.pad();
    QPatBuild build;
    build.open(database, 0, fonts);
    build.finish();
  }
  QKle::Environment environment;
  environment.loadFilter = [](const std::string&) { return QFilter::defaults(); };
  environment.preload = [](const std::string&) { return false; };
  // Engine errors arrive through this callback, so they are turned into a test failure here.
  environment.showError = [](std::exception_ptr) { ADD_FAILURE() << "an engine error"; };
  environment.openFonts = [] { return std::make_unique<NoFonts>(); };
  QKle engine(environment);
  engine.setPaths(database, "Recognition");
  // WriteFontReport asserts the loaded level, so the engine must reach it first.
  engine.setLevel(5);
  ASSERT_EQ(engine.level(), QKle::kLoaded);

  const fs::path report = files::pathFromNative(TemporaryDirectory() + "Q-Let Font Report.txt");
  // A run without faults supplies the text that the last write must reproduce.
  const std::string fresh = WriteFontReport(engine, "Windows test");
  EXPECT_EQ(files::pathFromNative(fresh), report);
  const std::string expected = content(report);
  EXPECT_NE(expected.find("Arial"), std::string::npos) << expected;

  struct Case {
    const char* name;
    files::FileFaults faults;
    // A failed replacement expects the creation error, because WriteFontReport singles out only
    // the write step.
    const char* identity;
  } cases[] = {{"create", files::FileFaults::createFails(), file_error::kCreate},
               {"write", files::FileFaults::writeFailsAt(20), file_error::kDiskFull},
               {"replace", files::FileFaults::replaceFails(), file_error::kCreate}};
  for (const Case& c : cases) {
    // The unnamed stream closes at the end of this statement, before the report is written again.
    std::ofstream(report, std::ios::binary) << "the previous report";
    try {
      // The faults end with the try block, also when the call throws, so the checks after it meet
      // a normal file system.
      files::ScopedFileFaults scoped(c.faults);
      WriteFontReport(engine, "Windows test");
      ADD_FAILURE() << c.name << ": no error";
    } catch (const AppError& error) {
      EXPECT_TRUE(error.is(c.identity)) << c.name << ": " << error.text();
    }
    EXPECT_EQ(content(report), "the previous report") << c.name;
    EXPECT_FALSE(fs::exists(files::temporaryFileFor(report))) << c.name;
  }
  // Shows that the failed attempts left nothing behind that stops or alters a later report.
  WriteFontReport(engine, "Windows test");
  EXPECT_EQ(content(report), expected);

  // The engine leaves the loaded level before its database file is removed. The error code keeps a
  // failed removal from throwing.
  engine.setLevel(0);
  std::error_code ignored;
  fs::remove(report, ignored);
  fs::remove(database, ignored);
}

}  // namespace
}  // namespace qlet::app
