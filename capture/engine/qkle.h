#pragma once

// QKle: the engine facade. It brings the engine up and down in fixed levels, so that a
// caller asks for a minimum level and the facade does exactly the missing steps, and an
// error in a late step leaves the earlier ones in place.
//
//   0 Empty      nothing
//   1 Named      database path and settings section
//   2 Ready      engine-wide resources (the font system)
//   3 Filtered   the filter, loaded from the section
//   4 Opened     an empty database reader
//   5 Loaded     the database read from the file; its font table is the current one
//
// Errors raised inside setLevel are shown through the error sink and never passed on.
// Single-threaded: every call comes from the thread that drives the engine.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/patterns/font_system.h"
#include "capture/patterns/qfilter.h"
#include "capture/recognition/out_char.h"
#include "capture/recognition/recognize.h"

class QBitmap;
class QFontTable;
class QPatBase;
class RenderedFontCache;
class SidePatternSet;

class QKle {
 public:
  enum Level { kEmpty = 0, kNamed = 1, kReady = 2, kFiltered = 3, kOpened = 4, kLoaded = 5 };

  // What the facade needs from the program around it.
  struct Environment {
    // Loads the filter from the settings section; raises on a syntax error.
    std::function<QFilter(const std::string& section)> loadFilter;
    // Whether the pages are read at load time ("%s|Database Preload" of the section).
    std::function<bool(const std::string& section)> preload;
    // Shows an error to the user (the caught exception is current while it runs).
    std::function<void(std::exception_ptr)> showError;
    // Whether smoothed text is read with the side pattern sets beside the database
    // ("Recognition|Greyscale"); unset: not read.
    std::function<bool()> sidePatterns;
    // The switches of the recognition, asked for at each recognition; unset: the defaults.
    std::function<RecognitionSettings()> recognitionSettings;
    // Opens the engine-wide font system (default: the platform's).
    std::function<std::unique_ptr<FontSystem>()> openFonts;
  };
  // Runs a build (normally a dialog around buildDatabase); it may bring the engine to
  // level 5 by loading the new file.
  using BuildProcedure = std::function<void(QKle& engine)>;

  explicit QKle(Environment environment);
  ~QKle();
  QKle(const QKle&) = delete;
  QKle& operator=(const QKle&) = delete;

  void setPaths(const std::string& databasePath, const std::string& section);
  void setLevel(int target);
  // setLevel(5); when that leaves no database and a build is given, rebuild (deleting the
  // old file). Returns whether the level is 5.
  bool ensureLoaded(const BuildProcedure* build);
  // Drops the loaded database, re-reads the filter, deletes the old file when asked to and
  // runs the build with the font system set to the build DPI. Returns whether the level is 5.
  bool rebuild(const BuildProcedure& build, bool deleteOldFile);
  // The vertical DPI the next rebuild draws its patterns at (a monitor at another scale than
  // the system's); 0, the default, is the display's own.
  void setBuildLogPixels(int dpi) { buildLogPixels_ = dpi; }
  int buildLogPixels() const { return buildLogPixels_; }
  // The DPI the loaded database was drawn at; 0 when it is unknown (a database of an earlier
  // build) or below level 5. While a database with a known DPI is loaded the font system draws
  // at that DPI, so that recognition draws its fonts at the sizes the patterns have.
  int databaseLogPixels() const;

  int level() const { return level_; }
  const std::string& databasePath() const { return path_; }
  const std::string& section() const { return section_; }
  // The font table of the loaded database: what the font numbers of this engine's output
  // records index (their names, styles and LOGFONTs). Level 5 only (assertion otherwise). The
  // table goes with the database: anything that lowers the level below 5 (setLevel, rebuild, an
  // ensureLoaded that rebuilds) leaves the reference dangling, and the font numbers of records
  // recognised before then index nothing, or another font, in the next table. A caller keeps
  // neither the reference nor such records across those calls.
  const QFontTable& fontTable() const;
  // The length in bytes of the loaded database's file, for the font report. Level 5 only.
  long databaseFileLength() const;
  // The database itself, for the engine's own tests (they include its header). Programs and
  // tools take fontTable() and databaseFileLength(); what else they need of the database
  // belongs on this facade. Level 5 only (assertion otherwise), with the lifetime of
  // fontTable().
  QPatBase& database();
  // Level 2 and above.
  FontSystem& fonts();
  // Level 3 and above.
  const QFilter& filter() const;

  // The text of a grabbed 3-bytes-per-pixel bitmap as output records in bitmap coordinates,
  // recognised with the loaded database and the environment's recognition settings. Level 5
  // only (assertion otherwise).
  std::vector<QOutChar> recognize(const QBitmap& bitmap);
  // What this engine's recognitions added up so far; written to the log when it is destroyed.
  const RecognitionStatistics& statistics() const { return statistics_; }

 private:
  void tearDownTo(int target);
  void bringUpTo(int target);
  void loadSidePatternSets();

  Environment env_;
  std::string path_;
  std::string section_;
  int level_ = kEmpty;
  int buildLogPixels_ = 0;
  std::unique_ptr<FontSystem> fonts_;
  std::unique_ptr<QFilter> filter_;
  std::unique_ptr<QPatBase> database_;
  // The side pattern sets beside the database, for smoothed text (when wanted and usable), and
  // the list the recognition reads them by.
  std::vector<std::unique_ptr<SidePatternSet>> sidePatternSets_;
  std::vector<const SidePatternSet*> sidePatternList_;
  // Fonts drawn by earlier recognitions with this database and font system.
  std::unique_ptr<RenderedFontCache> renderedFonts_;
  RecognitionStatistics statistics_;
};
