/*
 * Puts one file in another's place through rename, which replaces it atomically.
 */
#include "capture/platform/file_replace.h"

#include <cstdio>

namespace qlet::platform {

bool ReplaceFileWith(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace qlet::platform
