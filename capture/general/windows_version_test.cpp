/*
 * Checks the whole report line against a table of versions, with cases on both sides of the build
 * number that separates 2000 from XP and cases where the service pack is empty.
 */
#include "capture/general/windows_version.h"

#include <gtest/gtest.h>

namespace qlet {
namespace {

TEST(WindowsVersionText, NamesEachSystem) {
  struct Case {
    WindowsVersion version;
    const char* text;
  } cases[] = {
      {{false, 4, 0, 950, ""}, "Windows 95 4.00 build 950 "},
      {{false, 4, 10, 0x040A0898, "A"}, "Windows 98/ME 4.10 build 2200 A"},  // 9x keeps its build in the low word
      {{true, 4, 0, 1381, "Service Pack 6"}, "Windows NT 4.00 build 1381 Service Pack 6"},
      {{true, 5, 0, 2195, ""}, "Windows 2000 5.00 build 2195 "},
      {{true, 5, 1, 2600, "Service Pack 3"}, "Windows XP 5.01 build 2600 Service Pack 3"},
      {{true, 5, 1, 2599, ""}, "Windows 2000 5.01 build 2599 "},
      {{true, 6, 0, 6002, ""}, "Windows Vista 6.00 build 6002 "},
      {{true, 6, 1, 7601, "Service Pack 1"}, "Windows 7 6.01 build 7601 Service Pack 1"},
      {{true, 6, 3, 9600, ""}, "Windows 8.1 6.03 build 9600 "},
      {{true, 10, 0, 19045, ""}, "Windows 10 10.00 build 19045 "},
      {{true, 10, 0, 22631, ""}, "Windows 11 10.00 build 22631 "},
      {{true, 12, 0, 1, ""}, "Windows ??? 12.00 build 1 "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, WindowsVersionText(c.version));
}

}  // namespace
}  // namespace qlet
