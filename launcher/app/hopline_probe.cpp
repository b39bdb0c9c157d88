// Stands in for a game or program in the tests of Hopline: records the folder it was started
// in and its command line in the file named by HOPLINE_PROBE_OUT, as "folder\ncommand line".
#include <windows.h>

#include <string>

#include "common/win32/unique_handle.h"

int main() {
  wchar_t out[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"HOPLINE_PROBE_OUT", out, MAX_PATH)) return 2;
  wchar_t folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  std::wstring text = std::wstring(folder) + L"\n" + GetCommandLineW();
  win32::UniqueFile file(CreateFileW(out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!file) return 3;
  DWORD written = 0;
  WriteFile(file.get(), text.c_str(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
  return 0;
}
