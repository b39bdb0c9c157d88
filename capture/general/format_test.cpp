#include "capture/general/format.h"

#include <gtest/gtest.h>

#include "capture/general/app_error.h"

namespace qlet {
namespace {

TEST(Format, ConversionsTakeFittingArguments) {
  struct Row {
    std::string expected, actual;
  } rows[] = {
      {"a 12 -3 ff 0x0000002A", Format("a %d %ld %x 0x%08X", 12, -3L, 255u, 42)},
      {"|  x|y  |ab|", Format("|%3s|%-3s|%.2s|", "x", "y", "abc")},
      {"100% 7.500", Format("100%% %.3f", 7.5)},
      {"ffffffff", Format("%x", -1L)},  // as a 32-bit program prints a negative long
      {"   42|42   |0042", Format("%5d|%-5d|%04d", 42, 42, 42)},
      {"A", Format("%c", 'A')},
      {"*  x*", Format("*%*s*", 3, "x")},
  };
  for (const Row& row : rows) EXPECT_EQ(row.expected, row.actual);
}

TEST(Format, MissingOrMismatchedArgumentsStayLiteral) {
  // Message texts come from a file a user can edit: a wrong format never reads garbage.
  EXPECT_EQ("x %s %d", Format("x %s %d"));
  EXPECT_EQ("5 %s", Format("%d %s", 5));
  EXPECT_EQ("%d then", Format("%d then", "text"));
  EXPECT_EQ("%s 7", Format("%s %d", 7));
  EXPECT_EQ("trailing %", Format("trailing %"));
}

TEST(Format, NulBytesAreNeitherFlagsNorEnds) {
  // A label from a damaged settings file: NULs after '%' must not hide the digits behind them
  // from the field-width bound, nor count as flags of the conversion.
  using namespace std::string_literals;
  const std::string wide = "%\0\0"s + std::string(30, '7') + "s"s;
  EXPECT_TRUE(FormatFieldsWithin(wide));
  EXPECT_EQ(wide + " x", Format(wide + " %s", "x"));
  const std::string nulConversion = "%"s + '\0' + "5d";
  EXPECT_EQ(nulConversion, Format(nulConversion, 42));
}

TEST(Format, ResultsBeyondTheScratchBufferAreInternalErrors) {
  const std::string big(kFormatLimit, 'x');
  EXPECT_NO_THROW(Format("%s", std::string(kFormatLimit - 1, 'x')));
  try {
    Format("%s", big);
    FAIL() << "no error";
  } catch (const AppError& error) {
    EXPECT_TRUE(error.is(kCheckFailed));
  }
  EXPECT_THROW(Format("%200000d", 1), AppError);
}

TEST(Format, FieldsWithinTheLimit) {
  struct Row {
    const char* format;
    bool within;
  } rows[] = {
      {"plain", true},
      {"%1024s|%.1024s|%-1024.1024d", true},
      {"%1025s", false},
      {"%.1025s", false},
      {"%-01025d", false},
      {"%2222222s", false},
      {"%99999999999999999999999s", false},  // no overflow back into range
      {"%%1025s", true},                     // a literal percent
      {"%*1025s", false},
      {"%.*1025s", false},
      {"%*.*s %", true},
      {"x %5s %1025", false},  // unfinished conversions count too
  };
  for (const Row& row : rows) EXPECT_EQ(FormatFieldsWithin(row.format), row.within) << row.format;
  EXPECT_FALSE(FormatFieldsWithin("%11s", 10));
  EXPECT_TRUE(FormatFieldsWithin("%10s", 10));
}

}  // namespace
}  // namespace qlet
