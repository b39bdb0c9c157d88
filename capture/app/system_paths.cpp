/*
 * Asks Windows for the temporary directory and returns it ending in a backslash, or empty if the
 * call fails.
 */
#include "capture/app/system_paths.h"

#include <windows.h>

namespace qlet::app {

std::string TemporaryDirectory() {
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(sizeof path, path);
  std::string directory(path, length);
  if (!directory.empty() && directory.back() != '\\') directory += '\\';
  return directory;
}

}  // namespace qlet::app
