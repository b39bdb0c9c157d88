/*
 * Ties the window's controls, the tray icon and the popup menu to two start lists held in memory.
 * create() builds controls, menus and click handlers, then FormCreate() finds the program's folder
 * and loads the lists and settings from it. Add, Delete and OK change a tab's ListTab and then
 * call RebuildLists(), which refills list box and submenu from it. A menu choice returns through
 * handleMessage() as a command id, which onMenuCommand() turns into an entry number to start. The
 * lists are saved only in FormCloseQuery(), while the check boxes save their setting at once.
 */
#include "launcher/app/main_form.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <windowsx.h>

#include <vector>

#include "launcher/app/hopline_ids.h"
#include "launcher/list_files.h"
#include "launcher/settings_file.h"

namespace hopline {

namespace {

using form::ControlLayout;
using form::Kind;

constexpr int kWidth = 361, kHeight = 356;
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The twin tabs share one layout; the ids differ.
constexpr int kGamesIds[] = {ID_BUTTON2, ID_BUTTON3, ID_BUTTON1,  ID_LISTBOX1, ID_LABEL1, ID_EDIT1,
                             ID_LABEL2,  ID_EDIT2,   ID_BUTTON10, ID_LABEL3,   ID_EDIT3,  ID_BUTTON4};
// Must keep the order of kGamesIds slot by slot, since listTabControls() picks ids by position.
constexpr int kProgramsIds[] = {ID_BUTTON5, ID_BUTTON6, ID_BUTTON7,  ID_LISTBOX2, ID_LABEL4, ID_EDIT4,
                                ID_LABEL5,  ID_EDIT5,   ID_BUTTON11, ID_LABEL6,   ID_EDIT6,  ID_BUTTON9};

// The array reference fixes the length at 12, so a table with an id too many or too few does not
// compile.
std::vector<ControlLayout> listTabControls(int sheet, const int (&ids)[12]) {
  return {
      {Kind::Button, ids[0], sheet, "Add", 8, 8, 75, 25},
      {Kind::Button, ids[1], sheet, "Delete", 88, 8, 75, 25},
      {Kind::Button, ids[2], sheet, "Change", 168, 8, 75, 25},
      {Kind::ListBox, ids[3], sheet, "", 8, 40, 325, 140},
      {Kind::Label, ids[4], sheet, "Name:", 8, 191, 42, 13},
      {Kind::Edit, ids[5], sheet, "", 52, 188, 281, 21},
      {Kind::Label, ids[6], sheet, "File:", 8, 216, 42, 13},
      {Kind::Edit, ids[7], sheet, "", 52, 213, 253, 21},
      {Kind::Button, ids[8], sheet, "...", 309, 213, 24, 21},
      {Kind::Label, ids[9], sheet, "Params:", 8, 241, 42, 13},
      {Kind::Edit, ids[10], sheet, "", 52, 238, 281, 21},
      {Kind::Button, ids[11], sheet, "OK", 283, 263, 50, 21},
  };
}

// A setting that can't be read counts as "", which is off.
bool settingOn(const std::filesystem::path& ini, std::string_view key) {
  return settingIsOn(readSetting(ini, key).value_or(""));
}

// The locale's short date, a blank and its long time, for the log.
std::string nowText() {
  // Zeroed buffers leave an empty string if a format call fails, so the log line is still written,
  // just without that part.
  char date[128] = {}, time[128] = {};
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, time, sizeof time);
  return std::string(date) + " " + time;
}

}  // namespace

// The order matters: the controls come first, then the Tab records that name them, then the
// submenus, and FormCreate() last because it fills all of these. `about` is kept as a plain
// pointer and used by the "A" button, so it has to outlive this form's clicks.
bool MainForm::create(HINSTANCE instance, HWND application, AboutForm* about) {
  application_ = application;
  about_ = about;
  if (!Form::create(instance, "TForm1", "Hopline", kWidth, kHeight, application)) return false;

  std::vector<ControlLayout> controls = {
      // The small buttons first: they sit over the page control's free tab-strip area.
      {Kind::Button, ID_BUTTON15, 0, "?", 299, 6, 17, 17},
      {Kind::Button, ID_BUTTON14, 0, "A", 318, 6, 17, 17},
      {Kind::Button, ID_BUTTON8, 0, "-", 337, 6, 17, 17},
      {Kind::CheckBox, ID_CHECKBOX1, 0, "Autorun", 10, 331, 70, 17},
      {Kind::CheckBox, ID_CHECKBOX2, 0, "Log", 90, 331, 50, 17},
      {Kind::PageControl, ID_PAGECONTROL1, 0, "", 6, 6, 349, 319},
      {Kind::TabSheet, ID_TABSHEET1, ID_PAGECONTROL1, "Games", 0, 0, 0, 0},
      {Kind::TabSheet, ID_TABSHEET2, ID_PAGECONTROL1, "Programms", 0, 0, 0, 0},
      {Kind::TabSheet, ID_TABSHEET3, ID_PAGECONTROL1, "Log", 0, 0, 0, 0},
      {Kind::Button, ID_BUTTON12, ID_TABSHEET3, "Open", 8, 8, 75, 25},
      {Kind::Button, ID_BUTTON13, ID_TABSHEET3, "Clear", 88, 8, 75, 25},
      {Kind::Memo, ID_MEMO1, ID_TABSHEET3, "", 8, 40, 325, 244},
  };
  // Appended after the tab sheets, so that each sheet stands in the vector before the controls
  // that name it as their parent.
  for (auto& layout : listTabControls(ID_TABSHEET1, kGamesIds)) controls.push_back(layout);
  for (auto& layout : listTabControls(ID_TABSHEET2, kProgramsIds)) controls.push_back(layout);
  addControls(controls);
  selectPage(ID_PAGECONTROL1, 0);

  // 12 points in pixels of the screen: at 96 dpi 12 * 96 / 72 = 16. The minus sign asks CreateFont
  // for character height rather than cell height.
  int pixels = -MulDiv(12, GetDeviceCaps(win32::WindowDc(nullptr).get(), LOGPIXELSY), 72);
  boldFont_.reset(CreateFontA(pixels, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_SWISS, "MS Sans Serif"));
  setFont(ID_BUTTON8, boldFont_.get());
  setHint(ID_BUTTON15, "Help");
  setHint(ID_BUTTON14, "About");
  setHint(ID_BUTTON8, "Hide");

  // The values follow the field order of Tab: list box, the edits for name, file and parameters,
  // then the buttons add, remove, change, ok and choose. Swapping two ids compiles but wires the
  // wrong control.
  games_ = Tab{ListTab(),
               true,
               "Games.dat",
               ID_LISTBOX1,
               ID_EDIT1,
               ID_EDIT2,
               ID_EDIT3,
               ID_BUTTON2,
               ID_BUTTON3,
               ID_BUTTON1,
               ID_BUTTON4,
               ID_BUTTON10,
               "Input name of game:",
               "Input parameters of game:",
               nullptr,
               ID_UCLICK_1};
  programs_ = Tab{ListTab(),
                  true,
                  "Programms.dat",
                  ID_LISTBOX2,
                  ID_EDIT4,
                  ID_EDIT5,
                  ID_EDIT6,
                  ID_BUTTON5,
                  ID_BUTTON6,
                  ID_BUTTON7,
                  ID_BUTTON9,
                  ID_BUTTON11,
                  "Input name of programm:",
                  "Input parameters of programm:",
                  nullptr,
                  ID_ACLICK_1};
  // The handlers keep a pointer to games_ or programs_, both members of this form, so the form
  // must stay at its address while handlers can run.
  for (Tab* tab : {&games_, &programs_}) {
    onClick(tab->add, [this, tab] { addClick(*tab); });
    onClick(tab->remove, [this, tab] { deleteClick(*tab); });
    onClick(tab->change, [this, tab] { changeClick(*tab); });
    onClick(tab->ok, [this, tab] { okClick(*tab); });
    onClick(tab->choose, [this, tab] { chooseFileClick(*tab); });
    // The edit fields start disabled; only a successful Change opens them.
    setFieldsOpen(*tab, false);
  }
  onClick(ID_BUTTON15, [this] { Button15Click(); });
  onClick(ID_BUTTON14, [this] { about_->show(); });                // Button14Click
  onClick(ID_BUTTON8, [this] { ShowWindow(handle(), SW_HIDE); });  // Button8Click
  onClick(ID_CHECKBOX1, [this] { CheckBox1Click(); });
  onClick(ID_CHECKBOX2, [this] { CheckBox2Click(); });
  onClick(ID_BUTTON12, [this] { Button12Click(); });
  onClick(ID_BUTTON13, [this] { Button13Click(); });
  for (int id : {ID_PAGECONTROL1, ID_TABSHEET1, ID_TABSHEET2, ID_TABSHEET3})
    onMouseDown(id, [this] { dragWindow(); });

  // PopupMenu1: Games1, Programms1, N1, Settings1, Exit1.
  popupMenu_.reset(CreatePopupMenu());
  // AppendMenu with MF_POPUP hands each submenu to the popup menu, which destroys it along with
  // itself. The handles in the tabs are therefore plain copies that must not be destroyed
  // separately.
  games_.submenu = CreatePopupMenu();
  programs_.submenu = CreatePopupMenu();
  AppendMenuA(popupMenu_.get(), MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(games_.submenu), "Games");
  AppendMenuA(popupMenu_.get(), MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(programs_.submenu),
              "Programms");
  AppendMenuA(popupMenu_.get(), MF_SEPARATOR, 0, nullptr);
  AppendMenuA(popupMenu_.get(), MF_STRING, ID_SETTINGS1, "Settings");
  AppendMenuA(popupMenu_.get(), MF_STRING, ID_EXIT1, "Exit");

  // The shell broadcasts this message when it creates the taskbar anew; handleMessage() compares
  // against the number obtained here.
  taskbarCreated_ = RegisterWindowMessageA("TaskbarCreated");
  FormCreate();
  return true;
}

void MainForm::FormCreate() {
  addTrayIcon();

  // Large enough for the longest path Windows allows. The call returns the length without the
  // final NUL, so the resize trims the string to exactly the path.
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  exePath_ = path;
  appDir_ = std::filesystem::path(path).parent_path();

  for (Tab* tab : {&games_, &programs_}) {
    LoadedList loaded = loadList(appFile(tab->fileName));
    // An unreadable file clears `writable`, which makes FormCloseQuery() skip the save; otherwise
    // the empty list would overwrite the user's file on exit.
    if (!loaded.readable) {
      form::showError(handle(), loaded.error + "\nThe list starts empty and the file is left as it is.");
      tab->writable = false;
    }
    tab->list = ListTab(std::move(loaded.lines));
  }
  RebuildLists();

  std::filesystem::path ini = appFile("Settings.ini");
  if (settingOn(ini, "Run")) setChecked(ID_CHECKBOX1, true);
  if (settingOn(ini, "Time")) setChecked(ID_CHECKBOX2, true);
  // Set before the opening log line is considered. appendLog() also needs appDir_, which is filled
  // further up.
  logEnabled_ = checked(ID_CHECKBOX2);
  if (logEnabled_) appendLog(LogEvent::Open);
}

// Saves the lists, logs the close and removes the tray icon, once per run. It always returns true:
// a failed save is shown but does not keep the program open.
bool MainForm::FormCloseQuery() {
  if (closed_) return true;
  // Set before the work starts, so a later WM_CLOSE or WM_ENDSESSION does not save or log a second
  // time.
  closed_ = true;
  for (Tab* tab : {&games_, &programs_}) {
    if (!tab->writable) continue;
    FileResult saved = saveList(appFile(tab->fileName), tab->list.lines());
    if (!saved) form::showError(handle(), saved.error + "\nThe file keeps its previous list.");
  }
  if (logEnabled_) appendLog(LogEvent::Close);
  removeTrayIcon();
  return true;
}

void MainForm::formActivate() {
  // FormActivate: the program runs without a taskbar button or visible window.
  ShowWindow(application_, SW_HIDE);
  ShowWindow(handle(), SW_HIDE);
}

// Also called again when the taskbar is recreated; the icon handle is loaded once and reused.
void MainForm::addTrayIcon() {
  if (!trayIcon_) {
    trayIcon_.reset(
        static_cast<HICON>(LoadImageA(instance(), MAKEINTRESOURCEA(IDI_HOPLINE), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)));
  }
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = handle();
  data.uID = HOPLINE_TRAY_ID;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = HOPLINE_TRAY_MESSAGE;
  data.hIcon = trayIcon_.get();
  lstrcpynW(data.szTip, L"Hopline", ARRAYSIZE(data.szTip));
  Shell_NotifyIconW(NIM_ADD, &data);
}

void MainForm::removeTrayIcon() {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  // Window handle and id together identify the icon, so both must match what addTrayIcon() passed.
  data.hWnd = handle();
  data.uID = HOPLINE_TRAY_ID;
  Shell_NotifyIconW(NIM_DELETE, &data);
}

void MainForm::WMTrayIcon(LPARAM event) {
  if (LOWORD(event) != WM_LBUTTONDOWN) return;  // a right click, for one, does nothing
  POINT at;
  GetCursorPos(&at);
  // Without the foreground, a tray menu stays open when the user clicks elsewhere. This works as a
  // pair with the WM_NULL posted after the menu.
  SetForegroundWindow(handle());
  showPopupMenu(at);
}

void MainForm::showPopupMenu(POINT at) {
  TrackPopupMenu(popupMenu_.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, handle(), nullptr);
  PostMessageA(handle(), WM_NULL, 0, 0);  // lets the menu close when the user clicks elsewhere
}

void MainForm::onMenuCommand(int id) {
  // Turns the id back into a 1-based entry number: ID_UCLICK_1 + 2 gives entry 3. It reverses the
  // sum in RebuildLists(), so the two must change together.
  if (id >= ID_UCLICK_1 && id < ID_UCLICK_1 + kStartSlots)
    startEntry(games_, id - ID_UCLICK_1 + 1);
  else if (id >= ID_ACLICK_1 && id < ID_ACLICK_1 + kStartSlots)
    startEntry(programs_, id - ID_ACLICK_1 + 1);
  else if (id == ID_SETTINGS1)
    ShowWindow(handle(), SW_SHOW);  // Settings1Click
  else if (id == ID_EXIT1)
    PostMessageA(handle(), WM_CLOSE, 0, 0);  // Exit1Click
}

// Refills everything from the lines in memory and must follow each change to a list. Names go in
// list order, because Delete and Change use the list-box index directly as the entry index.
void MainForm::RebuildLists() {
  for (Tab* tab : {&games_, &programs_}) {
    while (GetMenuItemCount(tab->submenu) > 0) DeleteMenu(tab->submenu, 0, MF_BYPOSITION);
    HWND listBox = control(tab->listBox);
    // This also drops the selection, which deleteClick() sets again afterwards.
    SendMessageA(listBox, LB_RESETCONTENT, 0, 0);
    for (const std::string& name : tab->list.names())
      SendMessageA(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    for (const MenuEntry& item : submenuEntries(tab->list.lines())) {
      // Slots count from 1, so slot 1 gets firstCommand itself. Slot 0, given to entries after the
      // tenth, gets the id that starts nothing.
      UINT id = item.slot ? static_cast<UINT>(tab->firstCommand + item.slot - 1) : ID_MENU_NOTHING;
      AppendMenuA(tab->submenu, MF_STRING, id, item.caption.c_str());
    }
  }
}

// Returns false both on cancel and on failure, and then leaves `path` untouched.
bool MainForm::runOpenDialog(std::string& path) {
  std::vector<char> buffer(32768, '\0');
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = handle();
  // The filter list must end in two NULs: the one written here and the one the literal adds
  // itself.
  dialog.lpstrFilter = "Any File (*.*)\0*.*\0";
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  // A shortcut is returned as itself, so that a shortcut can be an entry.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NODEREFERENCELINKS;
  if (!GetOpenFileNameA(&dialog)) return false;
  path = buffer.data();
  return true;
}

void MainForm::addClick(Tab& tab) {  // Button2Click, Button5Click
  std::string path;
  if (!runOpenDialog(path)) return;
  // The file name is offered as the default name. Both answers are handed on as they are, even
  // when empty, so the fallbacks inside ListTab::add() are not used from here.
  std::string name = form::inputBox(handle(), "Hopline", tab.namePrompt, fileNameOf(path));
  std::string params = form::inputBox(handle(), "Hopline", tab.paramsPrompt, "");
  tab.list.add(path, name, params);
  RebuildLists();
}

void MainForm::deleteClick(Tab& tab) {  // Button3Click, Button6Click
  int selected = static_cast<int>(SendMessageA(control(tab.listBox), LB_GETCURSEL, 0, 0));
  if (selected < 0) return;
  // With three entries, deleting index 1 gives 1 again, now the former third entry; deleting index
  // 2 gives -1, which leaves nothing selected.
  int next = tab.list.remove(selected);
  RebuildLists();
  SendMessageA(control(tab.listBox), LB_SETCURSEL, next, 0);
}

void MainForm::changeClick(Tab& tab) {  // Button1Click, Button7Click
  int selected = static_cast<int>(SendMessageA(control(tab.listBox), LB_GETCURSEL, 0, 0));
  // With no selection LB_GETCURSEL gives -1, for which change() returns nothing.
  std::optional<Entry> entry = tab.list.change(selected);
  if (!entry) return;
  setText(tab.name, entry->name);
  setText(tab.file, entry->file);
  setText(tab.params, entry->params);
  setFieldsOpen(tab, true);
}

void MainForm::okClick(Tab& tab) {  // Button4Click, Button9Click
  // The list decides whether the entry is rewritten or, with an empty name or file, deleted. If no
  // change was open, the fields are left alone.
  if (!tab.list.ok({text(tab.name), text(tab.file), text(tab.params)})) return;
  RebuildLists();
  setFieldsOpen(tab, false);
  for (int id : {tab.name, tab.file, tab.params}) setText(id, "");
}

void MainForm::chooseFileClick(Tab& tab) {  // Button10Click, Button11Click
  std::string path;
  // Fills only the edit field; the entry itself changes when OK is pressed.
  if (runOpenDialog(path)) setText(tab.file, path);
}

void MainForm::setFieldsOpen(const Tab& tab, bool open) {
  for (int id : {tab.name, tab.file, tab.params, tab.ok, tab.choose}) setEnabled(id, open);
}

void MainForm::startEntry(const Tab& tab, int number) {  // StartGame, StartProgram
  // `number` is the 1-based submenu position. Empty parameters and folder are passed as null
  // below, so the shell uses the current directory when there is no folder.
  std::optional<StartRequest> request = startRequest(tab.list.lines(), number);
  if (!request) return;
  // The shell reports its own failures; nothing else is shown or logged.
  ShellExecuteA(handle(), nullptr, request->file.c_str(),
                request->params.empty() ? nullptr : request->params.c_str(),
                request->folder.empty() ? nullptr : request->folder.c_str(), SW_SHOWNORMAL);
}

void MainForm::CheckBox1Click() {
  bool on = checked(ID_CHECKBOX1);
  // Saved first, so the ini file holds the choice even if the registry refuses it.
  saveSetting("Run", on);
  // SetAutorun: the Run key of the machine is opened, never created.
  LSTATUS status = ERROR_SUCCESS;
  if (win32::UniqueKey key = win32::openKey(HKEY_LOCAL_MACHINE, kRunKey, KEY_SET_VALUE, &status)) {
    if (on) {
      // The value is a command line: the path is quoted so that blanks in it can't make
      // the system start another program.
      std::wstring command = L"\"" + exePath_ + L"\"";
      // The size is in bytes and includes the final NUL: a 10-character path is 12 with its
      // quotes, so (12 + 1) * 2 = 26.
      status =
          RegSetValueExW(key.get(), L"Hopline", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                         static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    } else {
      status = RegDeleteValueW(key.get(), L"Hopline");
      // A value that is already gone is the wanted result, not an error.
      if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
    }
  }
  if (status != ERROR_SUCCESS)
    form::showError(handle(), "Cannot change the autorun entry: " + form::systemMessage(status));
}

void MainForm::CheckBox2Click() {
  // Applies to the current run too: switched on midway, the run gets a closing line without an
  // opening one.
  logEnabled_ = checked(ID_CHECKBOX2);
  saveSetting("Time", logEnabled_);
}

void MainForm::saveSetting(std::string_view key, bool on) {
  FileResult saved = writeSetting(appFile("Settings.ini"), key, settingValue(on));
  if (!saved) form::showError(handle(), saved.error + "\nThe file keeps its previous settings.");
}

void MainForm::appendLog(LogEvent event) {
  FileResult appended = appendToFile(appFile("Log.log"), logRecord(event, nowText()));
  // A failed write is reported at start-up only; when closing, it passes silently.
  if (!appended && event == LogEvent::Open) form::showError(handle(), appended.error);
}

void MainForm::Button12Click() {  // "Open": the whole log in the memo
  ReadResult read = readFileBytes(appFile("Log.log"));
  if (read.missing) {
    form::showError(handle(), "Cannot open file \"" + appFile("Log.log").string() + "\". " +
                                  form::systemMessage(ERROR_FILE_NOT_FOUND));
    return;
  }
  if (!read.status) {
    form::showError(handle(), read.status.error);
    return;
  }
  // Splitting and joining turns every kind of line end into the CR LF an edit control needs:
  // "a\nb" becomes "a\r\nb\r\n". Text after a NUL byte is not shown.
  setText(ID_MEMO1, joinLines(splitLines(read.bytes)));
}

void MainForm::Button13Click() {  // "Clear"
  // The memo is emptied even if the file then can't be truncated.
  setText(ID_MEMO1, "");
  FileResult cleared = truncateFile(appFile("Log.log"));
  if (!cleared) form::showError(handle(), cleared.error);
}

void MainForm::Button15Click() {  // "?": the read-me
  ShellExecuteW(handle(), nullptr, appFile("Readme.txt").c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void MainForm::dragWindow() {  // PageControl1MouseDown, TabSheet1MouseDown ... TabSheet3MouseDown
  // The pressed mouse button has captured the mouse for the control; releasing it lets the system
  // move loop take over, as if the title bar had been grabbed.
  ReleaseCapture();
  SendMessageA(handle(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

LRESULT MainForm::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case HOPLINE_TRAY_MESSAGE:
      WMTrayIcon(lParam);
      return 0;
    case WM_COMMAND:
      // A zero lParam marks a menu command. Notifications from controls carry their window handle
      // there and go on to the base class.
      if (lParam == 0 && HIWORD(wParam) == 0) {
        onMenuCommand(LOWORD(wParam));
        return 0;
      }
      break;
    case WM_CONTEXTMENU: {
      // The signed macros matter: on a monitor left of or above the main one the coordinates are
      // negative.
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // -1 means the menu was asked for by keyboard, so there is no mouse position and it opens
      // near the middle of the window, 180 right and 178 down from its corner.
      if (lParam == -1) {
        RECT frame;
        GetWindowRect(handle(), &frame);
        at = {frame.left + kWidth / 2, frame.top + kHeight / 2};
      }
      showPopupMenu(at);
      return 0;
    }
    case WM_CLOSE:
      if (FormCloseQuery()) DestroyWindow(handle());
      return 0;
    // Agrees without saving, because another program can still stop the shutdown; the work is left
    // to WM_ENDSESSION.
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // A nonzero wParam means the session really ends. Saving must finish here, as the process
      // may be ended once this returns.
      if (wParam) FormCloseQuery();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  // The number is known only at run time, so it can't be a case label. The zero test keeps a
  // failed registration from matching WM_NULL, which showPopupMenu() posts.
  if (taskbarCreated_ && message == taskbarCreated_) {
    addTrayIcon();  // Explorer restarted: the icon must come back
    return 0;
  }
  return Form::handleMessage(message, wParam, lParam);
}

}  // namespace hopline
