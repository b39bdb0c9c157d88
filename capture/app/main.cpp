// Q-Let.exe: the entry point. Start-up, the single-instance rule, the main window's run and
// the orderly clean-up, in that order; everything between runs inside one error frame.
#include <windows.h>
#include <commctrl.h>

#include <clocale>
#include <string>

#include "capture/app/capture_actions.h"
#include "capture/app/commands.h"
#include "capture/app/font_smoothing.h"
#include "capture/app/help_guide.h"
#include "capture/app/path_merge.h"
#include "capture/app/settings_keys.h"
#include "capture/app/tray_app.h"
#include "capture/app/uninstaller.h"
#include "capture/dialogs/help.h"
#include "capture/dialogs/window.h"
#include "capture/engine/engine_settings.h"
#include "capture/engine/qkle.h"
#include "capture/general/allocation.h"
#include "capture/general/app_error.h"
#include "capture/general/error_frame.h"
#include "capture/general/general_channels.h"
#include "capture/general/log.h"
#include "capture/general/settings.h"
#include "capture/general/ui_emulation.h"
#include "capture/patterns/font_system.h"
#include "capture/platform/win32/profile_store_win32.h"
#include "capture/platform/win32/system_host_win32.h"
#include "common/win32/unique_handle.h"

namespace qlet::app {
namespace {

// Boxes belong to whichever window is the current owner when they show.
class ProgramHost : public Win32SystemHost {
 public:
  // The owner is looked up for each box, just before it shows, because windows open and close
  // during the run and an owner set once would go stale.
  int messageBox(std::string_view text, std::string_view title, unsigned type) override {
    setOwner(dialogs::CurrentOwner());
    return Win32SystemHost::messageBox(text, title, type);
  }
};

// The engine hands its failures over as an exception_ptr, and rethrowing is the way to get the
// type back. std::exception stays last, since as a base class it would catch derived types listed
// after it. An exception of any other type leaves this function.
void showEngineError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const AppError& e) {
    ShowError(e);
  } catch (const FontSystemError& e) {
    ShowError(AppError(e.text, e.text));
  } catch (const std::exception& e) {
    ShowError(AppError(e.what(), e.what()));
  }
}

// The C runtime accepts English language names such as "German" as locales. If it does not know
// the name, setlocale changes nothing and the current locale stays.
void setLocaleFromUserLanguage() {
  char language[80] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, language, sizeof language))
    std::setlocale(LC_ALL, language);
}

// A null or all-blank command line becomes empty and so counts as none. Blanks at the end stay.
std::string skipBlanks(const char* commandLine) {
  std::string_view line = commandLine ? commandLine : "";
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return std::string(line);
}

int runProgram(const char* commandLine) {
  Win32ProfileBackend backend;
  SetProfileBackend(&backend);
  ProgramHost host;
  SetSystemHost(&host);
  Win32HandOff handOff;
  SetHandOffSystem(&handOff);
  InstallFaultHandlers();

  const std::string executable = host.executablePath();
  ProgramPaths paths{executable, PathMerge(PathMerge(executable, ".Ini"), "|/"), PathMerge(executable, "Q-LHook.dll")};
  QKle engine(engineEnvironment(showEngineError));
  win32::UniqueKernelHandle mutex;
  bool storeReady = false;
  const StoreSnapshot noSettings = SaveStoreState();
  {
    OutermostFrame outermost;
    outermost.Run([&] {
      ErrorFrame frame;
      if (!frame.Try([&] {
            SetStoreFile(paths.settings, true);
            storeReady = true;
            channels::memory.level();
            SetDefaultCaption("Message");
            const std::string name = ReadString(kProductName), version = ReadString(kProductVersion);
            SetDefaultCaption(name + " " + version);
            setLocaleFromUserLanguage();
            INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
            InitCommonControlsEx(&controls);
            dialogs::SetHelpFile(PathMerge(executable, ".Hlp"));
            dialogs::SetHelpViewer(GuideViewer(PathMerge(executable, ".html")));
            ResetEmulation();

            const std::string className = ReadString(kMainWindowClass);
            mutex.reset(CreateMutexA(nullptr, TRUE, className.c_str()));
            const bool alreadyRunning = GetLastError() == ERROR_ALREADY_EXISTS;

            const std::string line = skipBlanks(commandLine);
            if (!line.empty()) {
              if (!UninstallCommand(line, alreadyRunning)) ShowMessage(mb::kIconHand, "Message|EUnknownCLine%s", line);
              return;
            }
            if (alreadyRunning) {
              const HWND running = FindWindowA(className.c_str(), "");
              QLET_CHECK(running != nullptr);
              AllowSetForegroundWindow(ASFW_ANY);
              PostMessageA(running, MsgRemoteCommand, WPARAM(ReadInt("Options|AlreadyRunningBehave", 0)), 0);
              return;
            }
            RestoreSmoothingLeftOff();
            WriteString("Options|Install Path", PathMerge(executable, "|.|"));
            engine.setPaths(ReadString("Options|Database Path", PathMerge(executable, ".Pat")), "Recognition");
            {
              TrayApp app(engine, paths);
              app.Run();
            }
            engine.setLevel(QKle::kEmpty);
          })) {
        engine.setLevel(QKle::kEmpty);
        // Without a settings file the store forgets it, so that showing the error (and the
        // emulation's record of it) cannot make an empty one.
        if (!storeReady) RestoreStoreState(noSettings);
        ShowError(frame.error());
      }

      mutex.reset();
      dialogs::CloseHelp(false);
      dialogs::DropAllWindows();
      ClearDefaultCaption();
      // Without a settings file nothing was logged, and nothing may create the file now.
      if (storeReady) {
        WriteAllocationSummary();
        CloseLog();
      }
      return 0;
    });
  }
  RestoreFaultHandlers();
  SetHandOffSystem(nullptr);
  SetSystemHost(nullptr);
  SetProfileBackend(nullptr);
  return 0;
}

}  // namespace
}  // namespace qlet::app

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  return qlet::app::runProgram(commandLine);
}
