/*
 * Reaches the engine through a named shared block and through window messages. map() opens a block
 * that already exists, and startEngine() first launches the engine and then maps. The window
 * handles are read from the block, so queries and the request to quit depend on a mapped view.
 */
#include "mousecfg/app/engine_link.h"

namespace tarn {

std::wstring programFolderFile(const wchar_t* fileName) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    // A truncated path fills the whole buffer, so a length equal to its size means trying again
    // with twice the room, 260 and then 520.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  auto slash = path.find_last_of(L"\\/");
  path.resize(slash == std::wstring::npos ? 0 : slash + 1);
  return path + fileName;
}

// A missing function counts as a conflict, just like a different number. The library is unloaded
// on return.
VersionCheck checkEngineVersion() {
  win32::UniqueModule library(LoadLibraryW(programFolderFile(L"Tarn.dll").c_str()));
  if (!library) return VersionCheck::kNoLibrary;
  using GetVersion = std::uint32_t (*)();
  auto getVersion =
      reinterpret_cast<GetVersion>(reinterpret_cast<void*>(GetProcAddress(library.get(), "TarnGetVer")));
  return getVersion && getVersion() == kEngineVersion ? VersionCheck::kPassed : VersionCheck::kConflict;
}

bool EngineLink::map() {
  close();
  // The name is widened character by character, without its terminator.
  std::wstring name(kSharedInfoName, kSharedInfoName + sizeof kSharedInfoName - 1);
  mapping_.reset(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name.c_str()));
  if (!mapping_) return false;
  view_.reset(MapViewOfFile(mapping_.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, kSharedInfoSize));
  if (!view_) {
    mapping_.reset();
    return false;
  }
  return true;
}

void EngineLink::close() {
  // The view goes before the mapping it belongs to.
  view_.reset();
  mapping_.reset();
}

bool EngineLink::startEngine() {
  std::wstring path = programFolderFile(L"TarnHst.exe");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                      &startup, &started))
    return false;
  win32::UniqueProcess process(started);
  // Waits without a time limit. The engine needs this time to create its block, which map() can
  // only open.
  if (WaitForInputIdle(process.process(), INFINITE) != 0) return false;
  return map();
}

HWND EngineLink::engineWindow() const {
  return win32::windowFromField(info().u32(field::engineWindow));
}
HWND EngineLink::configWindow() const {
  return win32::windowFromField(info().u32(field::configWindow));
}

std::string EngineLink::queryProgram(DWORD processId) const {
  if (!view_) return {};
  SharedInfoView block = info();
  // Clearing the first byte keeps an earlier reply from being taken for the answer. SendMessageW
  // returns only after the engine has handled the query.
  block.data()[field::replyText] = 0;
  SendMessageW(engineWindow(), kMsgQueryProgram, 0, LPARAM(processId));
  return block.replyText();
}

void EngineLink::quitEngine() const {
  HWND window = engineWindow();
  if (!view_ || !IsWindow(window)) return;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  // Opened before WM_CLOSE is posted, since afterwards the process could end before there is a
  // handle to wait on.
  win32::UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (process) WaitForSingleObject(process.get(), 10000);
}

EngineLink& engineLink() {
  // Created on the first call and shared by all callers.
  static EngineLink link;
  return link;
}

}  // namespace tarn
