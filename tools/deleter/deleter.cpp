// Q-LDel.exe PATH: deletes the file PATH once no process holds it any more, and nothing else.
// The path is the whole command line after the program's name (the uninstaller passes it
// unquoted; quotes around it are taken off). The file is tried again every 200 ms while it is
// held, for at most a minute. Exit code 0 when the file is gone, 1 otherwise (no path, a
// directory, or still held).
#include <windows.h>

#include <string>

#include "common/win32/command_line.h"

namespace {

constexpr DWORD kPause = 200;
constexpr int kTries = 300;  // a minute

std::string pathArgument() {
  std::string path = win32::ArgumentsAfterProgramName(GetCommandLineA());
  const std::size_t last = path.find_last_not_of(" \t\r\n");
  path = last == std::string::npos ? "" : path.substr(0, last + 1);
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  return path;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Idle at once: whoever started us with WinExec waits until we look for input.
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
  const std::string path = pathArgument();
  if (path.empty()) return 1;
  for (int tries = 0; tries < kTries; ++tries) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;  // gone
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return 1;  // only files
    if (DeleteFileA(path.c_str())) return 0;
    const DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return 1;
    Sleep(kPause);
  }
  return 1;
}
