#pragma once

// A database for the tests and benches that read text through the recognition directly, below
// the engine facade.
#include <filesystem>
#include <memory>
#include <string>

#include "capture/patterns/db_build.h"
#include "capture/patterns/font_system.h"
#include "capture/patterns/pat_file.h"
#include "capture/patterns/qfilter.h"
#include "capture/patterns/qsize.h"

// A pattern database of one face at one size, built through the platform's font system into a
// temporary file (`fileName` in the temporary folder) that goes with it.
class FaceDatabase {
 public:
  FaceDatabase(const std::string& face, QSize size, const std::string& fileName) : fonts_(openFontSystem()) {
    path_ = (std::filesystem::temp_directory_path() / fileName).string();
    QFilter filter = QFilter::defaults();
    filter.include[0] = parseFaceList(face);
    filter.sizes = parseSizeSet(std::to_string(size));
    buildDatabase(*fonts_, path_, filter, {}, {}, [this] {
      database_.load(path_, true);
      return true;
    });
  }
  ~FaceDatabase() {
    database_.close();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  FaceDatabase(const FaceDatabase&) = delete;
  FaceDatabase& operator=(const FaceDatabase&) = delete;

  FontSystem& fonts() { return *fonts_; }
  const QPatBase& database() const { return database_; }

 private:
  std::unique_ptr<FontSystem> fonts_;
  std::string path_;
  QPatBase database_;
};
