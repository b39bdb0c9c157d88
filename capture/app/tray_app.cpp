/*
 * Runs the program behind the tray icon: one window receives the tray's mouse messages, the hot
 * key, remote commands and the close request, and Dispatch turns command codes into work.
 * Selections, the database build, the properties and the DPI question each have a member that
 * marks them as running, because messages handled meanwhile can bring new commands in. A selection
 * needs a loaded font database, so startSelection may lead to a build first. The window is created
 * before the hot key and the icon that use it, and destroyed after them.
 */
#include "capture/app/tray_app.h"

#include <optional>

#include "capture/app/app_channels.h"
#include "capture/app/app_ids.h"
#include "capture/app/build_dialog.h"
#include "capture/app/commands.h"
#include "capture/app/dialog_faces.h"
#include "capture/app/font_report.h"
#include "capture/app/path_merge.h"
#include "capture/app/properties_dialog.h"
#include "capture/app/screen_dpi.h"
#include "capture/app/selection.h"
#include "capture/app/settings_keys.h"
#include "capture/dialogs/help.h"
#include "capture/dialogs/popup_menu.h"
#include "capture/engine/qkle.h"
#include "capture/general/app_error.h"
#include "capture/general/error_frame.h"
#include "capture/general/format.h"
#include "capture/general/handoff.h"
#include "capture/general/settings.h"
#include "capture/general/system_host.h"

namespace qlet::app {
namespace {

constexpr char kUseDefaultMode[] = "Options|Use Default Selection Mode";
constexpr char kRunKeyUser[] = "|HKEY_CURRENT_USER|Software\\Microsoft\\Windows\\CurrentVersion\\Run|%s";
constexpr char kRunKeyMachine[] = "|HKEY_LOCAL_MACHINE|Software\\Microsoft\\Windows\\CurrentVersion\\Run|%s";
// The six mode items of the tray menus.
constexpr int kModeCodes[] = {CmdNativeSelect, CmdRectangleSelect, CmdWindowSelect,
                              CmdScrollingSelect, CmdGraphicsSelect, CmdSmartSelect};

HICON programIcon(int resource, int size) {
  // LR_SHARED leaves the icon to the system, so nobody here has to destroy it.
  return static_cast<HICON>(
      LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resource), IMAGE_ICON, size, size, LR_SHARED));
}

std::string windowsDirectory() {
  char path[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryA(path, MAX_PATH);
  std::string directory(path, length);
  // A failed call gives length 0 and an empty string, which stays without a backslash. A root
  // directory already ends with one.
  if (!directory.empty() && directory.back() != '\\') directory += '\\';
  return directory;
}

// Starts Notepad on `path`. The path is one quoted argument, whatever it holds.
bool startNotepad(const std::string& path) {
  const std::string command = "notepad \"" + path + "\"";
  // WinExec reports success by a value above 31; lower ones are error codes.
  return WinExec(command.c_str(), SW_SHOWNORMAL) > 31;
}

}  // namespace

TrayApp::TrayApp(QKle& engine, ProgramPaths paths)
    : engine_(engine), paths_(std::move(paths)), recent_(HistoryFilePath(engine.databasePath())) {
  dialogs::WindowDescription description;
  description.className = ReadString(kMainWindowClass);
  description.exStyle = WS_EX_TOOLWINDOW;
  description.style = 0;
  description.title.clear();
  main_.Create(description);
  QLET_CHECK(main_.handle() != nullptr);
  SendMessageA(main_.handle(), WM_SETICON, ICON_BIG, LPARAM(programIcon(IDI_PROGRAM, 32)));
  SendMessageA(main_.handle(), WM_SETICON, ICON_SMALL, LPARAM(programIcon(IDI_PROGRAM, 16)));
  // WM_CLOSE ends the loop; the window itself stays until TrayApp goes.
  main_.On(WM_CLOSE, [this](dialogs::Event& event) {
    main_.Quit(WM_CLOSE);
    event.handled = true;
  });

  // The sink captures `this`, so it must not be called once TrayApp is gone. It is set before the
  // actions are made, because they receive it.
  sink_ = [this](int code) { commandFromSink(code); };
  actions_ = MakeCaptureActions(sink_);
  // Window handles have 32 significant bits even in a 64-bit process, so the conversion to long
  // loses nothing.
  WriteInt(kMainWindowHandle, long(HandleToLong(main_.handle())));

  main_.On(MsgRemoteCommand, [this](dialogs::Event& event) {
    event.handled = true;
    const int code = int(event.wParam);
    // CmdNone from outside just brings the program forward; the Dispatch that follows accepts the
    // code and does nothing.
    if (code == CmdNone) bringToFront();
    Dispatch(code);
  });

  hotKey_ = std::make_unique<HotKey>();
  hotKey_->Create(
      main_, paths_.hookLibrary, [this] { Dispatch(CmdCapture); },
      [this] {
        // The hot key lives longer than any selection, so there may be none to cancel.
        if (selection_) selection_->CancelIfHovering();
      });

  trayIcon_ = std::make_unique<TrayIcon>(main_, Format("%s!", ReadString(kProductName)), programIcon(IDI_TRAY, 16),
                                         [this](UINT message, POINT cursor) { onTrayMouse(message, cursor); });
}

TrayApp::~TrayApp() {
  // Actions in list order, then the sink, the icon, the hot key and the window.
  for (auto& action : actions_) action.reset();
  actions_.clear();
  sink_ = nullptr;
  trayIcon_.reset();
  hotKey_.reset();
  main_.Destroy();
}

void TrayApp::Run() {
  InstallHotKeyAndAutoStart();
  // A database that does not load is built at once. One that loads is compared with the screen's
  // resolution, as it may have been made for another.
  if (!engine_.ensureLoaded(nullptr))
    Dispatch(CmdBuildDatabase);
  else
    offerRebuildForDpi(SystemDpi());
  if (ReadInt("Options|First Run Done", 0) == 0) {
    // Set before the steps below, so they are tried once even if one of them fails or the program
    // ends meanwhile.
    WriteInt("Options|First Run Done", 1);
    AddSystemDialogFacesToFilter();
    if (ReadInt("Options|First Run Help", 1) != 0) dialogs::ShowHelp(dialogs::kHelpContents);
  }
  while (main_.Running()) {
    const UINT message = main_.Next();
    // Either the close handler's Quit or the loss of the window ends the loop.
    if (message == WM_CLOSE || message == dialogs::kWindowGone) break;
  }
}

void TrayApp::bringToFront() {
  SetForegroundWindow(main_.handle());
}

void TrayApp::onTrayMouse(UINT message, POINT cursor) {
  int code = CmdNone;
  switch (message) {
    case WM_LBUTTONUP:
      // A tray menu needs its window in the foreground, or Windows does not close the menu on a
      // click elsewhere.
      bringToFront();
      // With the default mode switched on, a left click starts a selection straight away instead
      // of opening the menu.
      code = ReadInt(kUseDefaultMode, 0) ? int(CmdCapture) : ShowTrayMenu(false, cursor.x, cursor.y);
      break;
    case WM_LBUTTONDBLCLK:
      code = CmdProperties;
      break;
    case WM_RBUTTONUP:
      bringToFront();
      code = ShowTrayMenu(true, cursor.x, cursor.y);
      break;
    default:
      return;
  }
  if (code != CmdNone) Dispatch(code);
}

// Builds the menu anew each time from the description in the settings, sets its marks from the
// present state and returns the chosen code without running it; onTrayMouse dispatches it.
int TrayApp::ShowTrayMenu(bool right, int x, int y) {
  const std::string text = ReadString(right ? "`Menu|Right" : "`Menu|Left", TrayMenuDescription(right));
  dialogs::PopupMenu menu = dialogs::MenuFromDescription(text, TrayMenuCodes(right));
  if (selection_)
    for (int code : kModeCodes) menu.Grey(code, true);
  // The setting counts modes from 0 and the commands from 1: startSelection stores code - 1, so a
  // stored 2 checks command 3.
  menu.CheckMark(int(ReadInt(kSelectionMode, kDefaultSelectionMode)) + 1, true);
  menu.CheckMark(CmdToggleDefaultMode, ReadInt(kUseDefaultMode, 0) != 0);
  // Neither exit nor a second properties dialog is offered while the dialog or a build is running.
  if (right && (propertiesOpen_ || building_)) {
    menu.Grey(CmdExit, true);
    menu.Grey(CmdProperties, true);
  }
  // The recent captures join the capture items, after the default-mode switch.
  const HMENU recent = right ? recent_.AddSubmenu(menu.handle(), CmdToggleDefaultMode) : nullptr;
  if (channels::trayMenu.enabled()) {
    // Each item as the menu holds it: its code, "c" when checked, "g" when greyed.
    std::string items = right ? "right" : "left";
    for (int code : TrayMenuCodes(right)) {
      const UINT state = GetMenuState(menu.handle(), UINT(code), MF_BYCOMMAND);
      // A checked and greyed item of code 3 adds " 3cg".
      items += Format(" %d%s%s", long(code), (state & MF_CHECKED) ? "c" : "", (state & MF_GRAYED) ? "g" : "");
    }
    channels::trayMenu.Print("%s\n", items);
    if (recent) channels::trayMenu.Print("recent %s\n", DescribeMenuItems(recent));
  }
  // The menu's lower right corner lies at the given point, so it opens upwards and to the left.
  return menu.Track(x, y, TPM_RIGHTBUTTON | TPM_RIGHTALIGN | TPM_BOTTOMALIGN);
}

// Brings the hot key and the start with Windows in line with the settings; called at the start and
// again whenever settings are applied.
void TrayApp::InstallHotKeyAndAutoStart() {
  bool cannotLoad = false;
  {
    ErrorFrame frame;
    if (!frame.Try([&] { hotKey_->SetKeys(ReadInt(kHotKey, 0)); })) {
      // Just the failure to load the hot key is handled here; any other error goes on to the
      // caller.
      if (!frame.error().is(kCannotLoadHotkey)) frame.Rethrow();
      cannotLoad = true;
    }
  }
  // The box runs a message loop: shown once the frame is closed, so nothing that happens
  // meanwhile counts as an error in this error's handling.
  if (cannotLoad) {
    // The key is given up in the settings too, or each later start would fail on it and show the
    // message again.
    WriteInt(kHotKey, 0);
    ShowMessage(mb::kIconExclamation, "Message|HotkeyCannotLoad%s");
  }
  const std::string name = ReadString(std::string("?") + kProductName + "|");
  const long autoStart = ReadInt(kAutoStart, 0);
  // Both entries are written each time, the one not chosen with an empty text. Going from 1 to 2
  // thus empties the user's entry and fills the machine's, and 0 empties both.
  WriteString(Format(kRunKeyUser, name), autoStart == 1 ? paths_.executable : "");
  WriteString(Format(kRunKeyMachine, name), autoStart == 2 ? paths_.executable : "");
}

void TrayApp::commandFromSink(int code) {
  // Codes from CmdCapture to 8 must not come through the sink.
  QLET_ASSERT(code < CmdCapture || code > 8);
  if (code == CmdApplySettings)
    InstallHotKeyAndAutoStart();
  else
    Dispatch(code);
}

// Ranges of codes are tested first, then the single ones. True means that the code is known, not
// that something was done: a selection asked for during another one is ignored and still gives
// true.
bool TrayApp::Dispatch(int code) {
  if (code >= CmdCapture && code <= CmdScrollingSelect) {
    startSelection(code);
    return true;
  }
  if (code >= CmdLinkFirst && code <= CmdLinkLast) {
    linkItem(code);
    return true;
  }
  if (code >= CmdHelpContents && code <= CmdHelpLast) {
    dialogs::ShowHelp(code);
    return true;
  }
  if (code >= CmdClearHistory && code <= CmdRecentLast) {
    recent_.Command(code);
    return true;
  }
  switch (code) {
    case CmdNone:
    // 17 and 21 are accepted without effect; an unlisted code would end in the assertion below.
    case 17:
    case 21:
      return true;
    case CmdExit:
      if (selection_) selection_->Cancel();
      // Posted, not sent: the current handler and a cancelled selection can return before the loop
      // sees the close.
      PostMessageA(main_.handle(), WM_CLOSE, 0, 0);
      return true;
    case CmdProperties:
      properties();
      return true;
    case CmdApplySettings:
      InstallHotKeyAndAutoStart();
      return true;
    case CmdBuildDatabase:
      buildDatabase();
      return true;
    case CmdEditSettings:
      editSettings();
      return true;
    case CmdFontReport:
      fontReport();
      return true;
    case CmdToggleDefaultMode:
      if (ReadInt(kUseDefaultMode, 0)) {
        WriteInt(kUseDefaultMode, 0);
      } else {
        WriteInt(kUseDefaultMode, 1);
        // Switching the default mode on also starts a selection at once; switching it off changes
        // just the setting.
        startSelection(CmdCapture);
      }
      return true;
    default:
      QLET_ASSERT(false);
      return false;
  }
}

void TrayApp::startSelection(int code) {
  // Commands still arrive while a selection runs or the DPI question is open, and a second
  // selection would replace the running one.
  if (selection_ || askingDpi_) return;
  // A command that names a mode makes it the current one, even if a build has to come first;
  // CmdCapture uses the mode stored last.
  if (code != CmdCapture) WriteInt(kSelectionMode, code - 1);
  if (engine_.level() < QKle::kLoaded) {
    // The selection is not taken up again after the build; the user starts it anew.
    Dispatch(CmdBuildDatabase);
    return;
  }
  // The selection starts where the pointer is: that monitor shows the text to be read.
  POINT pointer{};
  if (GetCursorPos(&pointer)) offerRebuildForDpi(MonitorDpiAt(pointer));
  if (engine_.level() < QKle::kLoaded) return;  // the rebuild was cancelled or failed
  // An error of the selection or of a popup action (a bad menu item, a file that cannot be
  // written) is shown here, and the program goes on.
  // The box runs a message loop: shown once the frame is closed and the selection is gone.
  std::optional<AppError> failed;
  {
    ErrorFrame frame;
    if (!frame.Try([&] {
          // Stored in the member before Run, so that the exit command and the hot key's callback
          // can reach the selection while it runs.
          selection_ = CreateSelection(int(ReadInt(kSelectionMode, kDefaultSelectionMode)), engine_, popups_);
          if (selection_) selection_->Run();
        }))
      failed = frame.error();
  }
  selection_.reset();
  if (failed) ShowError(*failed);
}

void TrayApp::buildDatabase() {
  // A second request during a build just brings the program forward.
  if (building_) {
    bringToFront();
    return;
  }
  building_ = true;
  struct Done {
    bool& flag;
    // The destructor clears the flag when rebuild throws as well; otherwise no further build could
    // start in this run.
    ~Done() { flag = false; }
  } done{building_};
  // The filter must hold the dialog faces before the build that follows.
  AddSystemDialogFacesToFilter();
  engine_.rebuild(BuildFontBase(), false);
}

void TrayApp::offerRebuildForDpi(int screenDpi) {
  const int databaseDpi = engine_.databaseLogPixels();
  // Nothing is asked during a build or while the question is already open.
  if (building_ || askingDpi_ || !dpiOffers_.wanted(databaseDpi, screenDpi)) return;
  int answer = mb::kIdNo;
  {
    // The block limits the flag to the time of the question: it is clear again before a build
    // starts.
    askingDpi_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{askingDpi_};
    answer = ShowMessage(mb::kYesNo | mb::kIconQuestion, "Message|DatabaseOtherDpi%s", databaseDpi, screenDpi);
  }
  if (answer != mb::kIdYes) {
    // Noted for this resolution, for `wanted` to take into account at the next selection.
    dpiOffers_.decline(screenDpi);
    return;
  }
  // Later builds of this run keep drawing for this screen.
  engine_.setBuildLogPixels(screenDpi);
  buildDatabase();
}

void TrayApp::editSettings() {
  const std::string path = windowsDirectory() + paths_.settings;
  if (!startNotepad(path)) ShowMessage(mb::kIconExclamation, "Message|EditIniNoNotepad%s", path);
}

void TrayApp::fontReport() {
  // The report needs a loaded database. Without one the user is told so and a build starts, but no
  // report follows it.
  if (engine_.level() < QKle::kLoaded) {
    ShowMessage(mb::kIconExclamation, "Message|FontReportFailed%s", engine_.databasePath());
    Dispatch(CmdBuildDatabase);
    return;
  }
  const std::string path = WriteFontReport(engine_, Host().systemVersion());
  if (!startNotepad(path)) ShowMessage(mb::kIconExclamation, "Message|FontReportNoNotepad%s", path);
}

void TrayApp::linkItem(int code) {
  const auto item = FindLinkItem(code);
  // A code in the link range without an item is passed over quietly.
  if (!item) return;
  const std::string name(item->name);
  // The kind says what the item's name leads to: a web address or a mail address under
  // "Internet|", or a help number under "?Help|". For 'A' the item carries its own text in rest().
  switch (item->kind()) {
    case 'W':
      Browse(ReadString(Format("Internet|%s", name)));
      break;
    case 'M':
      MailTo(ReadString(Format("Internet|%s", name)), "");
      break;
    case 'H':
      dialogs::ShowHelp(ReadInt(Format("?Help|%s", name), 0));
      break;
    case 'A':
      AnnounceFeature(item->rest());
      break;
    default:
      break;
  }
}

void TrayApp::properties() {
  if (propertiesOpen_) {
    bringToFront();
    return;
  }
  propertiesOpen_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{propertiesOpen_};
  // Codes the dialog sends through the sink arrive in commandFromSink. The flag stays set until
  // the call returns or throws.
  PropertiesDialog(sink_, Host().systemVersion());
}

}  // namespace qlet::app
