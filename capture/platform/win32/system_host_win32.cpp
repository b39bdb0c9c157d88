/*
 * Answers the general library's requests for system services with Win32 calls. Stack traces come
 * in two builds, unwind tables on x64 and frame pointers elsewhere, and both are bounded by the
 * range from callerStack. The hand-off methods look up the URL and mail libraries at run time and
 * tell the caller when one is not there. The fault handlers share file-wide state: installing
 * saves the previous handlers, and restoring puts them back.
 */
#include "capture/platform/win32/system_host_win32.h"

#include <mapi.h>
#include <mmsystem.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include "capture/general/error_frame.h"
#include "capture/general/faults.h"
#include "capture/general/format.h"
#include "capture/general/windows_version.h"
#include "capture/platform/frame_chain.h"
#include "common/win32/unique_handle.h"

namespace qlet {

int Win32SystemHost::messageBox(std::string_view text, std::string_view title, unsigned type) {
  return MessageBoxA(owner_, std::string(text).c_str(), std::string(title).c_str(), type);
}

void Win32SystemHost::breakIntoDebugger() {
  // Without a debugger the breakpoint would be an unhandled exception and end the process, so the
  // call then does nothing.
  if (IsDebuggerPresent()) DebugBreak();
}

void Win32SystemHost::endProcess(int exitCode) {
  ExitProcess(UINT(exitCode));
}

void Win32SystemHost::playSound(Sound sound) {
  switch (sound) {
    case Sound::Exclamation:
      MessageBeep(MB_ICONEXCLAMATION);
      break;
    case Sound::Asterisk:
      MessageBeep(MB_ICONASTERISK);
      break;
    case Sound::SimpleBeep:
      MessageBeep(0xFFFFFFFF);
      break;
    case Sound::Question:
      MessageBeep(MB_ICONQUESTION);
      break;
    case Sound::Default:
      MessageBeep(MB_OK);
      break;
    case Sound::Stop:
      MessageBeep(MB_ICONHAND);
      break;
  }
}

void Win32SystemHost::sleep(unsigned milliseconds) {
  Sleep(milliseconds);
}

std::uint32_t Win32SystemHost::milliseconds() {
  // The 32-bit count wraps to zero after about 49.7 days. Differences taken in unsigned 32-bit
  // arithmetic stay right across one wrap.
  return timeGetTime();
}

std::string Win32SystemHost::executablePath() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length);
}

namespace {

// The callers' part of the stack: from `low` (at or below the current frame) to the stack's
// base. (GCC takes the segment-relative read of NtCurrentTeb for an access to an empty array.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
StackRange callerStack(std::uintptr_t low) {
  // The thread's information block begins with an NT_TIB. Stacks grow downwards, so StackBase is
  // the upper end and the callers' frames lie between it and `low`.
  const auto* tib = reinterpret_cast<const NT_TIB*>(NtCurrentTeb());
  return {low, reinterpret_cast<std::uintptr_t>(tib->StackBase)};
}
#pragma GCC diagnostic pop

}  // namespace

#if defined(_M_X64) || defined(__x86_64__)

// 64-bit Windows code keeps its frame pointer anywhere in the frame (the compiler biases it
// for short offsets), so the chain of saved frame pointers cannot be followed blindly. The
// walk reads each function's unwind data instead, frame by frame, with the same guards as a
// frame-pointer walk: the stack pointer rises strictly, stays in the thread's stack, is
// aligned, and a frame without unwind data must be a leaf whose return address is on top.
std::vector<std::uintptr_t> Win32SystemHost::returnAddresses(unsigned count) {
  CONTEXT context = {};
  // Captures the registers inside this function, so the first unwinding step leads out of it, into
  // the trace function that `skip` drops.
  RtlCaptureContext(&context);
  const StackRange stack = callerStack(context.Rsp);
  std::vector<std::uintptr_t> addresses;
  unsigned skip = 1;  // the return into the trace function
  // One turn more than the addresses wanted, because the first is skipped: a count of 3 runs
  // frames 0 to 3 and stores three. A count of 0 does not enter the loop.
  for (unsigned frame = 0; frame <= count && addresses.size() < count; ++frame) {
    const DWORD64 previous = context.Rsp;
    DWORD64 imageBase = 0;
    if (PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr)) {
      void* handlerData = nullptr;
      DWORD64 establisher = 0;
      // Rewrites `context` in place to the caller's registers. No exception handler is asked for,
      // so handlerData and establisher are mere required outputs.
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData,
                       &establisher, nullptr);
    } else {
      // The check precedes the read because the return address is fetched straight from the stack.
      // Adding 8 then pops it as a return instruction would.
      if (!stack.holds(context.Rsp, sizeof(DWORD64)) || context.Rsp % 8 != 0) break;
      context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
      context.Rsp += 8;
    }
    // A zero Rip marks the outermost frame; the addresses gathered so far are still returned.
    if (context.Rip == 0 || context.Rsp <= previous || !stack.holds(context.Rsp, 1) || context.Rsp % 8 != 0)
      break;
    if (skip) {
      --skip;
      continue;
    }
    addresses.push_back(std::uintptr_t(context.Rip));
  }
  return addresses;
}

#else

// 32-bit code keeps the classic chain of frame pointers (frame_chain.h). Return addresses
// outside the program's image range end the walk: below its base, or above 0x7FFFFFFF, which
// is no user code.
std::vector<std::uintptr_t> Win32SystemHost::returnAddresses(unsigned count) {
  // This function's own frame address is both the first link of the chain and the lower bound of
  // the permitted stack range.
  const auto link = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  // Skips the return into the trace function.
  return WalkFrameChain(
      link, callerStack(link), moduleBase(), 0x7FFFFFFF, 1, count,
      [](std::uintptr_t address) { return *reinterpret_cast<const std::uintptr_t*>(address); });
}

#endif

std::uintptr_t Win32SystemHost::moduleBase() {
  // A null name means the executable, even if this code sits in a DLL. A module handle is the
  // address the module is loaded at.
  return reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
}

std::string Win32SystemHost::systemVersion() {
  // GetVersionEx reports what the program's manifest claims; RtlGetVersion tells the truth.
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  // ntdll is loaded in every Windows process, and GetModuleHandle takes no reference, so there is
  // nothing to free.
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  auto get = ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                   : nullptr;
  if (!get || get(&info) != 0) return "unknown";
  WindowsVersion version;
  version.nt = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  version.major = int(info.dwMajorVersion);
  version.minor = int(info.dwMinorVersion);
  version.build = unsigned(info.dwBuildNumber);
  // The service pack text is narrowed by hand, with '?' for characters beyond ASCII. Without a
  // service pack it is empty and adds nothing.
  for (const wchar_t* c = info.szCSDVersion; *c; ++c) version.servicePack += *c < 128 ? char(*c) : '?';
  return WindowsVersionText(version);
}

std::optional<std::string> Win32HandOff::browserCommand() {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return std::nullopt;
  win32::UniqueKey key(opened);
  DWORD size = 0, type = 0;
  // The null value name selects the key's default value, and the null buffer asks for its size
  // alone.
  if (RegQueryValueExA(key.get(), nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0)
    return std::nullopt;
  // The spare zero byte ends a text that was stored without a terminator. If the value grows
  // between the two queries, the second one fails and the result is nullopt.
  std::vector<char> text(size + 1, '\0');
  if (RegQueryValueExA(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return std::nullopt;
  return std::string(text.data());
}

void Win32HandOff::startCommand(const std::string& commandLine) {
  WinExec(commandLine.c_str(), SW_SHOWNORMAL);
}

bool Win32HandOff::urlHandler(const std::string& url) {
  // The handler's address is valid only while `library` keeps the DLL loaded, so the call must
  // finish before this goes out of scope.
  win32::UniqueModule library(LoadLibraryA("url.dll"));
  if (!library) return false;
  using Handler = void(WINAPI*)(HWND, HINSTANCE, LPSTR, int);
  auto handler = reinterpret_cast<Handler>(
      reinterpret_cast<void*>(GetProcAddress(library.get(), "FileProtocolHandler")));
  if (!handler) return false;
  std::string text = url;
  handler(GetDesktopWindow(), GetModuleHandleA(nullptr), text.data(), SW_SHOW);
  // The handler returns nothing, so true means that it was called, not that the address opened.
  return true;
}

bool Win32HandOff::windows9x() {
  // The top bit is clear on the NT family and set on Windows 95, 98 and Me.
  return (GetVersion() & 0x80000000u) != 0;
}

std::string Win32HandOff::systemDirectory() {
  char path[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  std::string directory(path, length);
  // The system adds a trailing backslash only for a root directory. After a failed call the result
  // is a lone backslash.
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

std::optional<unsigned long> Win32HandOff::mapiSend(const MailMessage& message) {
  win32::UniqueModule library(LoadLibraryA("MAPI32.DLL"));
  if (!library) return std::nullopt;
  auto logon =
      reinterpret_cast<LPMAPILOGON>(reinterpret_cast<void*>(GetProcAddress(library.get(), "MAPILogon")));
  auto logoff =
      reinterpret_cast<LPMAPILOGOFF>(reinterpret_cast<void*>(GetProcAddress(library.get(), "MAPILogoff")));
  auto send = reinterpret_cast<LPMAPISENDMAIL>(
      reinterpret_cast<void*>(GetProcAddress(library.get(), "MAPISendMail")));
  // nullopt means that mail could not be tried at all; otherwise the caller gets the MAPI result
  // code, where 0 is success.
  if (!logon || !logoff || !send) return std::nullopt;

  // The MAPI structures hold plain, non-const pointers. These local copies supply writable text
  // and must outlive the send call.
  std::string name = message.to, address = "SMTP:" + message.to;
  MapiRecipDesc recipient = {};
  recipient.ulRecipClass = MAPI_TO;
  recipient.lpszName = name.data();
  recipient.lpszAddress = address.data();
  std::vector<std::string> paths = message.attachments;
  std::vector<MapiFileDesc> files(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // A position of -1 says that the attachment is not tied to a character of the body. `paths`
    // must not change after this loop, since the descriptors point into its strings.
    files[i].nPosition = ULONG(-1);
    files[i].lpszPathName = paths[i].data();
  }
  std::string subject = message.subject, body = message.body;
  MapiMessage mail = {};
  mail.lpszSubject = subject.data();
  mail.lpszNoteText = body.data();
  mail.nRecipCount = 1;
  mail.lpRecips = &recipient;
  mail.nFileCount = ULONG(files.size());
  mail.lpFiles = files.empty() ? nullptr : files.data();

  // A default logon that works makes the logon dialog unnecessary.
  LHANDLE session = 0;
  FLAGS flags = 0;
  if (logon(0, nullptr, nullptr, 0, 0, &session) == SUCCESS_SUCCESS)
    logoff(session, 0, 0, 0);
  else
    flags |= MAPI_LOGON_UI;
  if (message.dialog) flags |= MAPI_DIALOG;
  // The trial session is already closed, so session 0 makes the send log on by itself, with a
  // dialog allowed if the trial failed.
  return send(0, 0, &mail, flags, 0);
}

namespace {

using SignalHandler = void (*)(int);
constexpr int kSignals[] = {SIGINT, SIGILL, SIGFPE, SIGSEGV, SIGTERM, SIGBREAK, SIGABRT};
// Parallel to kSignals: entry i holds the handler that kSignals[i] had before the installation.
SignalHandler gPreviousSignals[std::size(kSignals)] = {};
LPTOP_LEVEL_EXCEPTION_FILTER gPreviousFilter = nullptr;
bool gInstalled = false;

void onSignal(int signal) {
  ReportSignalAndEnd(SignalName(signal));
}

LONG WINAPI onException(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  if (PassesThrough(record.ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
  // For an access violation the first parameter is 1 on a write and the second is the address
  // touched. Exceptions with fewer than two parameters report false and 0, so unfilled entries are
  // not read.
  const bool write = record.NumberParameters > 1 && record.ExceptionInformation[0] == 1;
  const std::uint64_t data = record.NumberParameters > 1 ? record.ExceptionInformation[1] : 0;
  ReportAccessFaultAndEnd(ExceptionName(record.ExceptionCode, int(record.NumberParameters), write, data),
                          std::uint32_t(reinterpret_cast<std::uintptr_t>(record.ExceptionAddress)));
}

}  // namespace

void InstallFaultHandlers() {
  // A second installation would save onSignal and onException as their own predecessors, and
  // restoring would then leave them in place.
  if (gInstalled) return;
  PreloadTraceSymbols();
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    gPreviousSignals[i] = std::signal(kSignals[i], onSignal);
  gPreviousFilter = SetUnhandledExceptionFilter(onException);
  gInstalled = true;
}

void RestoreFaultHandlers() {
  if (!gInstalled) return;
  // SIG_ERR records that a handler could not be set. It is no handler itself, so the default
  // action takes its place.
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    std::signal(kSignals[i], gPreviousSignals[i] == SIG_ERR ? SIG_DFL : gPreviousSignals[i]);
  SetUnhandledExceptionFilter(gPreviousFilter);
  gInstalled = false;
}

}  // namespace qlet
