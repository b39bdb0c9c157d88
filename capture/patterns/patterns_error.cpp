#include "capture/patterns/patterns_error.h"

#include <cstdio>

namespace patterns {

void raiseFileError(const char* identity, const std::string& path) {
  throw Error(identity, path + ": " + identity);
}

void raiseAssertion(const char* file, int line) {
  char text[512];
  std::snprintf(text, sizeof text, kAssertion, file, line);
  throw Error(kAssertion, text);
}

}  // namespace patterns
