/*
 * Moves the engine between its levels and recognizes bitmaps once a database is loaded. A level
 * change first tears down from the top, then builds up from the bottom, and level_ is updated
 * after each finished step, so it tells what exists even when a step raises. setLevel catches such
 * errors, which is why ensureLoaded and rebuild judge success by the level reached.
 */
#include "capture/engine/qkle.h"

#include "capture/patterns/pat_file.h"

#include "capture/recognition/recognition_channels.h"
#include "capture/recognition/recognize.h"
#include "capture/recognition/smooth_text.h"
#include "capture/recognition/tegra.h"
#include "capture/patterns/side_patterns.h"
#include "capture/recognition/side_pattern_set.h"

#include <cstdio>
#include <filesystem>

#include "capture/patterns/patterns_error.h"

QKle::QKle(Environment environment)
    : env_(std::move(environment)), renderedFonts_(std::make_unique<RenderedFontCache>()) {
  if (!env_.openFonts) env_.openFonts = [] { return openFontSystem(); };
}

QKle::~QKle() {
  try {
    tearDownTo(kEmpty);
    // How deep the word-set searches of this run went, for tuning "Recognition|MaxDepth".
    qlet::channels::tegraIter.Print("%s", statistics_.search.text());
  } catch (...) {
  }
}

void QKle::setPaths(const std::string& databasePath, const std::string& section) {
  setLevel(kEmpty);
  path_ = databasePath;
  section_ = section;
  level_ = kNamed;
}

// The blocks run top down and fall through: from 5 to target 2 the first three run, leaving level_
// at 2 with the font system kept.
void QKle::tearDownTo(int target) {
  if (level_ > kOpened && target <= kOpened) {
    // No font table is current any more, and the fonts drawn by its numbers are gone with it.
    renderedFonts_->clear();
    level_ = kOpened;
  }
  if (level_ > kFiltered && target <= kFiltered) {
    // The list holds raw pointers into the sets, so it is emptied before them.
    sidePatternList_.clear();
    sidePatternSets_.clear();
    database_.reset();
    level_ = kFiltered;
  }
  if (level_ > kReady && target <= kReady) {
    filter_.reset();
    level_ = kReady;
  }
  if (level_ > kNamed && target <= kNamed) {
    fonts_.reset();
    level_ = kNamed;
  }
  if (level_ > kEmpty && target <= kEmpty) {
    path_.clear();
    section_.clear();
    level_ = kEmpty;
  }
}

// Steps already done are skipped, except the filter, which is read again. At level 5 with target 5
// only the filter changes, and references into the database stay valid.
void QKle::bringUpTo(int target) {
  QLET_ASSERT(level_ > kEmpty);
  if (level_ < kReady && target > kNamed) {
    fonts_ = env_.openFonts();
    level_ = kReady;
  }
  if (level_ >= kFiltered) {
    *filter_ = env_.loadFilter(section_);  // changed settings take effect
  } else if (target > kReady) {
    filter_ = std::make_unique<QFilter>(env_.loadFilter(section_));
    level_ = kFiltered;
  }
  if (level_ < kOpened && target > kFiltered) {
    database_ = std::make_unique<QPatBase>();
    level_ = kOpened;
  }
  // A missing file is no error: the level stays at 4 and nothing is shown, which lets ensureLoaded
  // go on to build.
  if (level_ == kOpened && target > kOpened && std::filesystem::exists(path_)) {
    database_->load(path_, env_.preload && env_.preload(section_));
    fonts_->setLogPixelsY(database_->logPixels());
    loadSidePatternSets();
    // Set last, so an error in any step above leaves level 4 for setLevel to clean up.
    level_ = kLoaded;
  }
}

void QKle::loadSidePatternSets() {
  // Cleared before the check, so switching side patterns off leaves none from an earlier load.
  sidePatternList_.clear();
  sidePatternSets_.clear();
  if (!env_.sidePatterns || !env_.sidePatterns()) return;
  // A stale or damaged file only leaves its kind of smoothed text unread: the log says why.
  sidePatternSets_ = ::loadSidePatternSets(
      path_, fontTableTag(database_->fontTable()), [](const std::string& path, const std::string& why) {
        qlet::channels::struIntegra.Print("Side patterns %s not used: %s\n", path, why);
      });
  for (const auto& set : sidePatternSets_) sidePatternList_.push_back(set.get());
}

void QKle::setLevel(int target) {
  try {
    tearDownTo(target);
    if (target > kEmpty) bringUpTo(target);
  } catch (...) {
    if (env_.showError) env_.showError(std::current_exception());
    // A failed load may leave the reader partly filled. Dropping it makes the next attempt start
    // with a new one from level 3.
    if (target > kOpened && level_ == kOpened) {
      database_.reset();
      level_ = kFiltered;
    }
  }
}

bool QKle::ensureLoaded(const BuildProcedure* build) {
  setLevel(kLoaded);
  if (level_ < kLoaded && build && *build) rebuild(*build, true);
  return level_ == kLoaded;
}

bool QKle::rebuild(const BuildProcedure& build, bool deleteOldFile) {
  QLET_ASSERT(bool(build));
  // Passing through level 2 discards the old filter, so if reading it anew fails, the old one does
  // not stay in force.
  setLevel(kReady);
  setLevel(kFiltered);
  if (deleteOldFile && !path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  try {
    // Null when the font system could not be opened.
    if (fonts_) fonts_->setLogPixelsY(buildLogPixels_);
    build(*this);
  } catch (...) {
    if (env_.showError) env_.showError(std::current_exception());
  }
  // A build that raises after loading its database still counts as loaded.
  return level_ == kLoaded;
}

int QKle::databaseLogPixels() const {
  return level_ == kLoaded && database_ ? database_->logPixels() : 0;
}

const QFontTable& QKle::fontTable() const {
  QLET_ASSERT(level_ == kLoaded && database_);
  return database_->fontTable();
}

long QKle::databaseFileLength() const {
  QLET_ASSERT(level_ == kLoaded && database_);
  return long(database_->fileLength());
}

QPatBase& QKle::database() {
  QLET_ASSERT(level_ == kLoaded && database_);
  return *database_;
}

FontSystem& QKle::fonts() {
  QLET_ASSERT(level_ >= kReady && fonts_);
  return *fonts_;
}

std::vector<QOutChar> QKle::recognize(const QBitmap& bitmap) {
  QLET_ASSERT(level_ == kLoaded && database_ && fonts_);
  // Built for each call, while the rendered font cache outlives it and serves later calls until
  // level 5 is left.
  DatabaseGlyphSource source(*database_, *fonts_, sidePatternList_, renderedFonts_.get());
  const RecognitionSettings settings =
      env_.recognitionSettings ? env_.recognitionSettings() : RecognitionSettings{};
  return recognizeBitmap(source, bitmap, settings, statistics_);
}

const QFilter& QKle::filter() const {
  QLET_ASSERT(level_ >= kFiltered && filter_);
  return *filter_;
}
