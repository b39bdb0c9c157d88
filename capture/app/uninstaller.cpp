#include "capture/app/uninstaller.h"

#include <windows.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "capture/app/app_channels.h"
#include "capture/app/app_ids.h"
#include "capture/app/log_removal.h"
#include "capture/app/path_merge.h"
#include "capture/app/settings_keys.h"
#include "capture/app/system_paths.h"
#include "capture/dialogs/controls.h"
#include "capture/dialogs/window.h"
#include "capture/general/app_error.h"
#include "capture/general/format.h"
#include "capture/general/handoff.h"
#include "capture/general/settings.h"
#include "capture/general/system_host.h"
#include "capture/general/ui_emulation.h"
#include "common/win32/unique_handle.h"

namespace qlet::app {
namespace {

constexpr char kProgramName[] = "Q-Let.Exe";
constexpr char kDeleterName[] = "Q-LDel.exe";
constexpr char kLogName[] = "Q-Let.0";
// The caption of every message of the uninstaller's two stages.
constexpr char kUninstallTitle[] = "Message|UninstTitle";
constexpr unsigned kQuitLoop = 0xFFFF;  // ends a running instance's message loop
constexpr DWORD kUnloadWait = 10000;    // ms for an unloaded instance to end
// What the report says of this build.
constexpr char kProduct[] = "Q-Let", kProductVersion[] = "1.0", kEdition[] = "Standard", kBuildDate[] = __DATE__;

// The boxes of the report pages, in the order their codes are written.
struct ReportBox {
  int control;
  int page;  // 2 or 3
  const char* code;
};
// Each code carries its own comma, so checked boxes can simply be joined: the first, the fourth
// and the news box give "1,4,kn,". Table order decides the order in the report.
constexpr ReportBox kReportBoxes[] = {
    {IDC_WHY_FEW_FUNCTIONS, 2, "1,"},   {IDC_WHY_EXPENSIVE, 2, "2,"},     {IDC_WHY_HOW_TO_USE, 2, "3,"},
    {IDC_WHY_FORGOT_IT, 2, "4,"},       {IDC_WHY_NOT_TRIED, 2, "5,"},     {IDC_WHY_SPACE, 2, "6,"},
    {IDC_WHY_FORGOT_PURPOSE, 2, "7,"},  {IDC_WHY_USELESS, 2, "8,"},       {IDC_WISH_PDF, 3, "9,"},
    {IDC_WISH_HTML_RTF, 3, "10,"},      {IDC_WISH_MULTI_PAGE, 3, "11,"},  {IDC_WISH_SUBSCRIPT, 3, "12,"},
    {IDC_WISH_TABLES, 3, "13,"},        {IDC_WISH_POPUP_MENUS, 3, "14,"}, {IDC_WISH_PASTE, 3, "15,"},
    {IDC_WISH_SAVE_FORMAT, 3, "16,"},   {IDC_WISH_NEWS, 3, "kn,"},        {IDC_WISH_NO_MAIL, 3, "ns,"},
};
// Enough to open a key and change what lies beneath it, without asking for full access.
constexpr REGSAM kParentAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

std::string windowsDirectory() {
  char path[MAX_PATH] = {};
  GetWindowsDirectoryA(path, MAX_PATH);
  // No backslash is added here; callers put one in before the file name. The zeroed buffer makes a
  // failed call return an empty string.
  return path;
}

std::string systemDirectory() {
  char path[MAX_PATH] = {};
  GetSystemDirectoryA(path, MAX_PATH);
  return path;
}

HKEY rootOf(bool machine) {
  return machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

win32::UniqueKey openKey(bool machine, const std::string& path, REGSAM access) {
  HKEY key = nullptr;
  // Any failure gives an empty key, whether the path is missing or access is denied, so callers
  // just test the result.
  if (RegOpenKeyExA(rootOf(machine), path.c_str(), 0, access, &key) != ERROR_SUCCESS) return {};
  return win32::UniqueKey(key);
}

// The real file system and registry, messages through the emulation with the uninstaller's
// caption, traces on the "Uninstall" channel.
class SystemRemoval : public RemovalSystem {
 public:
  explicit SystemRemoval(std::string caption) : caption_(std::move(caption)) {}

  std::optional<std::string> readFile(const std::string& path) override {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives nullopt, while an empty file gives an empty string.
    // Binary mode leaves line ends as they are.
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  bool canOpenForReading(const std::string& path) override {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // Sharing everything lets the open succeed beside other users of the file, as long as they
    // share it too.
    win32::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
    // A file held without sharing can still be named for deletion: it is there.
    return bool(file) || GetLastError() == ERROR_SHARING_VIOLATION;
  }
  unsigned deleteFile(const std::string& path) override {
    if (DeleteFileA(path.c_str())) return 0;
    const DWORD error = GetLastError();
    // A file in use is reported as access denied, so the caller has one code for both cases.
    return error == ERROR_SHARING_VIOLATION ? ERROR_ACCESS_DENIED : unsigned(error);
  }
  std::vector<std::string> findFiles(const std::string& pattern, std::size_t limit) override {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      names.push_back(found.cFileName);
    } while (names.size() < limit && FindNextFileA(search, &found));
    FindClose(search);
    return names;
  }
  bool isEmptyDirectory(const std::string& path) override {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // Three names are enough: "." and ".." take two at most, so a third one must be a real entry.
    for (const std::string& name : findFiles(path + "\\*", 3))
      if (name != "." && name != "..") return false;
    return true;
  }
  bool removeDirectory(const std::string& path) override { return RemoveDirectoryA(path.c_str()) != FALSE; }
  void waitForFile() override {
    MSG msg;
    // Pending messages are handled before the pause, so the program's windows keep responding
    // while the removal waits for a file.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(200);
  }
  bool keyExists(bool machine, const std::string& path) override {
    // A path without a backslash, such as "Software", is a top-level key and is opened with the
    // rights needed to change its contents. A deeper path is opened for reading only.
    return bool(openKey(machine, path, path.find('\\') == std::string::npos ? kParentAccess : KEY_READ));
  }
  long deleteValue(bool machine, const std::string& key, const std::string& name) override {
    win32::UniqueKey opened = openKey(machine, key, KEY_ALL_ACCESS);
    // A key that cannot be opened counts as not found, the same answer as for a missing value.
    return opened ? RegDeleteValueA(opened.get(), name.c_str()) : long(ERROR_FILE_NOT_FOUND);
  }
  long deleteKey(bool machine, const std::string& parent, const std::string& name) override {
    win32::UniqueKey opened = openKey(machine, parent, kParentAccess);
    // RegDeleteKeyA refuses a key that still has subkeys, so the caller must remove the inner keys
    // first.
    return opened ? RegDeleteKeyA(opened.get(), name.c_str()) : long(ERROR_FILE_NOT_FOUND);
  }
  void message(std::string_view icon, const std::string& text) override {
    // Any icon name other than "error" and "warning" gets the information icon.
    const unsigned type =
        icon == "error" ? MB_ICONERROR : icon == "warning" ? MB_ICONWARNING : MB_ICONINFORMATION;
    EmulatedMessageBox(type, text, caption_);
  }
  void trace(const std::string& line) override { channels::uninstall.Print("%s\n", line); }

 private:
  std::string caption_;
};

// Starts a program shown normally and answers like WinExec (above 31: started; 0 out of
// memory, 2 and 3 not found, 11 not a program), without WinExec's wait of up to 30 seconds for
// the new process to become idle. The programs it starts run in the temporary directory: a
// process whose current directory is the program directory would keep that directory from
// being removed.
UINT startProgram(const std::string& commandLine) {
  // CreateProcess takes a writable command line, so it gets a copy of its own, with the terminator
  // added by hand.
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // Without this flag the wShowWindow value below would be ignored.
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION started{};
  const std::string directory = TemporaryDirectory();
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(), &startup,
                     &started)) {
    // Closing the handles does not end the new process; it only gives up this program's hold on
    // it.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return 33;
  }
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
      return ERROR_FILE_NOT_FOUND;
    case ERROR_PATH_NOT_FOUND:
      return ERROR_PATH_NOT_FOUND;
    // CreateProcess reports a bad program file as 193, where WinExec answers 11.
    case ERROR_BAD_EXE_FORMAT:
      return ERROR_BAD_FORMAT;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return 0;
    default:
      return 32;  // another failure: not among the answers the uninstaller reports
  }
}

void runOrRaise(const std::string& commandLine, const std::string& program) {
  const UINT result = startProgram(commandLine);
  if (result == 0) Raise("Can not execute %s\nThe system is out of memory or resources", program);
  if (result == ERROR_BAD_FORMAT)
    Raise("Can not execute %s\nThe .EXE file is invalid (non-Win32 .EXE or error in .EXE image)", program);
  if (result == ERROR_FILE_NOT_FOUND || result == ERROR_PATH_NOT_FOUND) Raise("Can not execute %s\nFile not found.", program);
}

// The second stage, run from the temporary copy.
void secondStage(const std::string& logPath, bool quiet) {
  // Started from the program directory (by another installer, or by hand), it would hold it.
  SetCurrentDirectoryA(TemporaryDirectory().c_str());
  SetDefaultCaption(ReadString("Version|Title"));
  const std::string caption = quiet ? "" : ReadString(kUninstallTitle);
  const std::string deleter = quiet ? "" : TemporaryDirectory() + kDeleterName;
  SystemRemoval system(caption);
  LogRemoval removal(system, {windowsDirectory(), systemDirectory()}, quiet);
  if (!removal.RemoveByLog(logPath)) return;
  if (deleter.empty()) return;
  const std::string self = Host().executablePath();
  runOrRaise(Format("\"%s\" %s", deleter, self), deleter);
  const std::string settings = windowsDirectory() + "\\" + PathMerge(PathMerge(self, ".Ini"), "|/");
  if (GetFileAttributesA(settings.c_str()) != INVALID_FILE_ATTRIBUTES)
    startProgram(Format("\"%s\" %s", deleter, settings));
}

}  // namespace

namespace {

// One report page: its boxes' states and its free text. False when it was cancelled.
bool showPage(int resource, int page, int textControl, std::string& answer, std::string& text,
              const std::function<void(dialogs::Dialog&)>& prepare = {}) {
  dialogs::Dialog dialog(resource);
  QLET_ASSERT(dialog.Running());
  std::vector<std::pair<const ReportBox*, std::unique_ptr<dialogs::CheckBox>>> boxes;
  for (const ReportBox& box : kReportBoxes)
    if (box.page == page) boxes.emplace_back(&box, std::make_unique<dialogs::CheckBox>(dialog, box.control, box.control == IDC_WISH_NEWS));
  // The caller fills in its texts while the page is still hidden.
  if (prepare) prepare(dialog);
  // The page's resource is not visible by itself: it shows once its boxes and texts are set.
  ShowWindow(dialog.handle(), SW_SHOW);
  SetForegroundWindow(dialog.handle());
  while (dialog.Running())
    if (dialog.Next() == dialogs::kWindowGone) break;
  // A page left without OK adds nothing to the answer, because the boxes are read after this test.
  if (dialog.ExitCode() != IDOK) return false;
  for (const auto& [box, check] : boxes)
    if (check->Checked()) answer += box->code;
  // Zero means that the page has no free text. Otherwise up to 1023 characters are taken and the
  // rest is cut off.
  if (textControl) {
    char buffer[1024] = {};
    GetDlgItemTextA(dialog.handle(), textControl, buffer, sizeof buffer);
    text = buffer;
  }
  dialog.Destroy();
  return true;
}

// Copies a file of the program directory into the temporary directory.
void copyToTemporary(const std::string& name) {
  const std::string from = PathMerge(Host().executablePath(), name), to = TemporaryDirectory() + name;
  if (GetFileAttributesA(from.c_str()) == INVALID_FILE_ATTRIBUTES) Raise("File %s not found!", from);
  // FALSE lets the copy replace one left in the temporary directory by an earlier run.
  if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) Raise("Error %d, Unable to copy %s to %s", int(GetLastError()), from, to);
}

// The first stage, run by the installed program.
void firstStage(bool alreadyRunning) {
  std::string answer = Format("f2 %s %s %s %s a:", kProduct, kProductVersion, kEdition, kBuildDate);
  std::string why, wish;
  const std::string product = Format("%s %s", kProduct, kProductVersion);
  const auto about = [&](dialogs::Dialog& dialog) {
    dialogs::Static(dialog, IDC_UNINSTALL_PRODUCT)
        .SetText(Format("%s\n%s %s\n\n%s\ne-mail: %s\n\n%s", product, ReadString(kCopyright), "Bright Fold",
                        ReadString(kWebHome), ReadString(kMailHome), ReadString("`Message|Description")));
  };
  std::string unused;
  if (!showPage(IDD_UNINSTALL_ABOUT, 1, 0, answer, unused, about)) return;
  if (!showPage(IDD_UNINSTALL_WHY, 2, IDC_WHY_OTHER, answer, why)) return;
  if (!showPage(IDD_UNINSTALL_WISH, 3, IDC_WISH_OTHER, answer, wish)) return;

  const std::string settings = windowsDirectory() + "\\" + PathMerge(PathMerge(Host().executablePath(), ".Ini"), "|/");
  if (MailAvailable(4)) {
    SendMail(20, ReadString(kMailHome), answer, Format("#1: %s\r\n#2: %s\r\n", why, wish), {settings});
  } else {
    if (!why.empty()) answer += Format("#1:%s,", why);
    if (!wish.empty()) answer += Format("#2:%s,", wish);
    MailTo(ReadString(kMailHome, ""), answer);
  }

  SetDefaultCaption(ReadString(kUninstallTitle));
  if (ShowMessage(mb::kOkCancel | mb::kIconExclamation, "Message|UninstQuest%s") != mb::kIdOk) return;
  if (alreadyRunning) {
    if (ShowMessage(mb::kOkCancel | mb::kIconExclamation, "Message|UninstUnload%s") != mb::kIdOk) {
      ShowMessage(mb::kIconHand, "Message|UninstExit%s");
      return;
    }
    const HWND running = FindWindowA(ReadString(kMainWindowClass).c_str(), "");
    if (!running) {
      ShowMessage(mb::kIconExclamation, "Message|UninstUnableToUnload%s");
      return;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(running, &processId);
    const win32::UniqueKernelHandle instance(OpenProcess(SYNCHRONIZE, FALSE, processId));
    PostMessageA(running, kQuitLoop, 0, 0);
    // Its last log lines and its hold on its files and directory end with it; the removal
    // comes after.
    if (instance) WaitForSingleObject(instance.get(), kUnloadWait);
  }
  copyToTemporary(kDeleterName);
  copyToTemporary(kProgramName);
  const std::string copy = TemporaryDirectory() + kProgramName;
  const std::string log = PathMerge(Host().executablePath(), kLogName);
  runOrRaise(Format("\"%s\" /2u:%s", copy, log), PathMerge(Host().executablePath(), kProgramName));
}

}  // namespace

bool UninstallCommand(std::string_view commandLine, bool alreadyRunning) {
  // False tells the caller that the command line asks for no uninstall. True means a stage was
  // run, even if the user cancelled it.
  const UninstallSwitch parsed = ParseUninstallSwitch(commandLine);
  switch (parsed.kind) {
    case UninstallSwitch::Kind::None:
      return false;
    case UninstallSwitch::Kind::FirstStage:
      firstStage(alreadyRunning);
      return true;
    case UninstallSwitch::Kind::SecondStage:
      secondStage(parsed.logPath, false);
      return true;
    case UninstallSwitch::Kind::QuietSecondStage:
      secondStage(parsed.logPath, true);
      return true;
  }
  return false;
}

}  // namespace qlet::app
