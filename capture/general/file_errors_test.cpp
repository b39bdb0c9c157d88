/*
 * Covers the eight combinations of known and unknown file, line and column, then the two modes of
 * FileErrors: deferred, where Raise returns and Check throws, and direct, where Raise throws.
 */
#include "capture/general/file_errors.h"

#include <gtest/gtest.h>

#include "capture/general/app_error.h"

namespace qlet {
namespace {

TEST(FileErrors, DecorationsByWhatIsKnown) {
  struct Row {
    const char* file;
    int line, column;
    const char* expected;
  } rows[] = {
      {"a.pat", 3, 4, "a.pat (3/4): File damaged"},
      {"a.pat", 3, 0, "a.pat (3): File damaged"},
      {"a.pat", 0, 4, "a.pat (column 4): File damaged"},
      {"a.pat", 0, 0, "a.pat: File damaged"},
      {"", 3, 4, "Line 3/4: File damaged"},
      {"", 3, 0, "Line 3: File damaged"},
      {"", 0, 4, "Column 4: File damaged"},
      {"", 0, 0, "File damaged"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(row.expected, DecorateFileError(file_error::kDamaged, row.file, row.line, row.column));
}

TEST(FileErrors, DeferredModeRaisesTheFirstErrorAtTheNextOperation) {
  FileErrors errors("db.pat", true);
  errors.Raise(file_error::kTooShort, 2);
  errors.Raise(file_error::kDamaged);
  try {
    errors.Check();
    FAIL();
  } catch (const AppError& error) {
    EXPECT_TRUE(error.is(file_error::kTooShort));
    EXPECT_EQ("db.pat (2): File is too short", error.text());
  }
  // The throwing Check has already cleared the error, so it is raised once only.
  EXPECT_NO_THROW(errors.Check());
  FileErrors direct("x.txt");
  EXPECT_THROW(direct.Raise(file_error::kNotFound), AppError);
}

}  // namespace
}  // namespace qlet
