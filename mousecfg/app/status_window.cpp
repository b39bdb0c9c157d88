/*
 * Runs the program's main dialog from creation to closing, with five pages as child dialogs over a
 * tab control. A page is created when first selected, then hidden and shown again, and it lives
 * until the main window is destroyed. Tab clicks arrive as two notifications, one hiding the old
 * page and one showing the new, while Ctrl+PageUp, Ctrl+PageDown and the first display go through
 * selectTab, which does both. These paths share current_, which also picks the page that answers
 * for help. Destruction sets closed_, which ends the loop in run.
 */
#include "mousecfg/app/status_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "mousecfg/app/engine_link.h"
#include "mousecfg/app/picture_control.h"
#include "mousecfg/app/registry.h"
#include "mousecfg/core/stored_position.h"
#include "mousecfg/res/resource.h"

namespace tarn {

namespace {

// Indexed by tab position, so the order must match the cases of makePage.
constexpr int kPageTemplates[StatusWindow::kPageCount] = {
    IDD_PAGE_PRODUCTIVITY, IDD_PAGE_GLIDESCROLL, IDD_PAGE_AUTOFOLD, IDD_PAGE_SETTINGS, IDD_PAGE_ABOUT};
constexpr UINT_PTR kPictureTimer = 1;
constexpr wchar_t kMakerAddress[] = L"https://www.ashgrove-studios.example/";

std::unique_ptr<Page> makePage(int index) {
  switch (index) {
    case 0:
      return makeProductivityPage();
    case 1:
      return makeGlideScrollPage();
    case 2:
      return makeAutoFoldPage();
    case 3:
      return makeSettingsPage();
    default:
      return makeAboutPage();
  }
}

// A page's dialog template, turned from a captioned pop-up into a borderless child.
struct PageTemplate {
  std::vector<unsigned char> bytes;  // DLGTEMPLATEEX, patched
  std::wstring caption;
};

// Counts in 16-bit units: 0xFFFF is followed by one ordinal, so both are skipped; otherwise the
// text and its terminator are. An empty field is a lone zero and advances by one.
const wchar_t* skipNameOrOrdinal(const wchar_t* p) {
  if (*p == 0xFFFF) return p + 2;
  while (*p) ++p;
  return p + 1;
}

// Patches a copy, since the resource itself is read-only. The caption is read here because the
// page loses its title bar and the text goes on the tab instead.
std::optional<PageTemplate> loadPageTemplate(int id) {
  HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));  // RT_DIALOG
  HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
  const auto* data = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
  DWORD size = resource ? SizeofResource(nullptr, resource) : 0;
  // The fixed part of an extended template takes 26 bytes; the variable menu, class and title
  // fields follow it.
  if (!data || size < 26) return std::nullopt;
  PageTemplate page{std::vector<unsigned char>(data, data + size), {}};
  WORD signature;
  std::memcpy(&signature, data + 2, 2);
  if (signature != 0xFFFF) return std::nullopt;  // the resource script writes extended templates
  DWORD exStyle, style;
  std::memcpy(&exStyle, data + 8, 4);
  std::memcpy(&style, data + 12, 4);
  // Without WS_VISIBLE the page stays unseen until showPage has placed it.
  style &= ~DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE);
  style |= WS_CHILD | DS_CONTROL;
  // Lets Tab and GetNextDlgTabItem on the main dialog reach the controls inside the page.
  exStyle |= WS_EX_CONTROLPARENT;
  std::memcpy(page.bytes.data() + 8, &exStyle, 4);
  std::memcpy(page.bytes.data() + 12, &style, 4);
  const auto* names = reinterpret_cast<const wchar_t*>(data + 26);
  names = skipNameOrOrdinal(names);  // menu
  names = skipNameOrOrdinal(names);  // class
  page.caption = names;
  return page;
}

}  // namespace

void StatusWindow::run() {
  if (!createModeless(nullptr, IDD_STATUS)) return;
  ShowWindow(hwnd(), SW_SHOW);
  MSG message;
  while (!closed_ && GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Comes before IsDialogMessageW, which could otherwise consume the key for the focused
    // control.
    if (preTranslate(message)) continue;
    if (hwnd() && IsDialogMessageW(hwnd(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool StatusWindow::preTranslate(const MSG& message) {
  if (message.message != WM_KEYDOWN || (message.wParam != VK_PRIOR && message.wParam != VK_NEXT))
    return false;
  if (!(GetKeyState(VK_CONTROL) & 0x8000)) return false;
  if (message.hwnd != hwnd() && !IsChild(hwnd(), message.hwnd)) return false;
  int count = kPageCount;
  // Adding count - 1 steps back without a negative remainder: from tab 0, PageUp gives (0 + 4) % 5
  // = 4, and PageDown from 4 gives 0.
  selectTab((current_ + (message.wParam == VK_NEXT ? 1 : count - 1)) % count);
  return true;
}

bool StatusWindow::onInitDialog() {
  engineLink().info().setU32(field::configWindow, win32::fieldFromWindow(hwnd()));
  HWND side = item(IDC_SIDE_PICTURE);
  makePictureControl(side);
  setPicture(side, 152);
  makeLinkControl(side, kMakerAddress);
  makePictureControl(item(IDC_BANNER));
  setPicture(item(IDC_BANNER), 158);

  // The picture control must hold its 120 x 260 picture whatever the dialog font makes of
  // dialog units.
  RECT client;
  // The larger ratio is taken so that neither side falls short: a 100 x 200 client area gives
  // max(1.2, 1.3) = 1.3. This must precede selectTab, because showPage applies scale_ to each page
  // it creates.
  GetClientRect(side, &client);
  if (client.right > 0 && client.bottom > 0)
    scale_ = std::max(120.0f / float(client.right), 260.0f / float(client.bottom));
  if (scale_ != 1.0f) scaleWithChildren(hwnd(), scale_);

  SetTimer(hwnd(), kPictureTimer, 1000, nullptr);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  SendMessageW(hwnd(), WM_SETICON, ICON_BIG,
               LPARAM(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON,
                                 GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED)));
  SendMessageW(hwnd(), WM_SETICON, ICON_SMALL,
               LPARAM(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON, 16, 16, LR_SHARED)));
  HWND tabs = item(IDC_TABS);
  // Narrow padding, so that the five tab texts fit side by side.
  SendMessageW(tabs, TCM_SETPADDING, 0, MAKELPARAM(4, 3));
  // Only the captions are needed now; the pages are created later. A template that fails to load
  // still gets a tab, with an empty text, so tab indexes keep matching page indexes.
  for (int i = 0; i < kPageCount; ++i) {
    auto page = loadPageTemplate(kPageTemplates[i]);
    std::wstring caption = page ? page->caption : std::wstring();
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = caption.data();
    SendMessageW(tabs, TCM_INSERTITEMW, WPARAM(i), LPARAM(&tab));
  }
  selectTab(0);
  restorePosition();
  // Returning true would let the dialog manager move the focus that showPage has just set.
  return false;  // the first page has the focus
}

// Creates the page on first use and otherwise just shows it again. If creation fails, the slot
// stays empty and the next selection tries again.
void StatusWindow::showPage(int index) {
  if (!pages_[index]) {
    auto page = makePage(index);
    auto pageTemplate = loadPageTemplate(kPageTemplates[index]);
    if (!pageTemplate ||
        !page->createIndirect(hwnd(), reinterpret_cast<const DLGTEMPLATE*>(pageTemplate->bytes.data())))
      return;
    HWND tabs = item(IDC_TABS);
    RECT area;
    GetWindowRect(tabs, &area);
    // The tab control's screen rectangle becomes main-window coordinates, then TCM_ADJUSTRECT
    // shrinks it to the area below the tabs.
    MapWindowPoints(HWND_DESKTOP, hwnd(), reinterpret_cast<POINT*>(&area), 2);
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, LPARAM(&area));
    // Inserting the page after the tab control's predecessor puts it directly in front of the tab
    // control, both for drawing and in Tab order.
    HWND above = GetWindow(tabs, GW_HWNDPREV);
    SetWindowPos(page->hwnd(), above ? above : HWND_TOP, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOACTIVATE);
    ShowWindow(page->hwnd(), SW_SHOW);
    if (scale_ != 1.0f) {
      // The page itself already fits the scaled tab control, so only its children need scaling.
      for (HWND child = GetWindow(page->hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        scaleWindow(child, scale_, true);
    }
    pages_[index] = std::move(page);
  } else {
    ShowWindow(pages_[index]->hwnd(), SW_SHOW);
  }
  current_ = index;
  pages_[index]->activate();
  HWND first = GetNextDlgTabItem(pages_[index]->hwnd(), nullptr, FALSE);
  SetFocus(first ? first : GetNextDlgTabItem(hwnd(), nullptr, FALSE));
}

void StatusWindow::hidePage(int index) {
  // current_ is -1 before the first page has been shown, so the first selectTab hides nothing.
  if (index < 0 || !pages_[index]) return;
  ShowWindow(pages_[index]->hwnd(), SW_HIDE);
  pages_[index]->deactivate();
}

// TCM_SETCURSEL sends no TCN_SELCHANGING or TCN_SELCHANGE, so the hiding and showing that onNotify
// does for a click are done here.
void StatusWindow::selectTab(int index) {
  hidePage(current_);
  SendDlgItemMessageW(hwnd(), IDC_TABS, TCM_SETCURSEL, WPARAM(index), 0);
  showPage(index);
}

bool StatusWindow::onNotify(NMHDR* header, LRESULT& result) {
  if (header->idFrom != IDC_TABS) return false;
  if (header->code == TCN_SELCHANGING) {
    hidePage(current_);
    result = FALSE;  // the change is always allowed
    return true;
  }
  if (header->code == TCN_SELCHANGE) {
    // By the time of TCN_SELCHANGE the control already reports the new tab, while current_ still
    // names the old one until showPage updates it.
    int index = int(SendDlgItemMessageW(hwnd(), IDC_TABS, TCM_GETCURSEL, 0, 0));
    if (index >= 0 && index < kPageCount) showPage(index);
    return true;
  }
  return false;
}

// Pages that were never opened have no object and are skipped. The engine is told once, after the
// last page has saved.
void StatusWindow::saveAll() {
  for (auto& page : pages_)
    if (page) page->save();
  SendMessageW(engineLink().engineWindow(), kMsgSettingsChanged, 0, 0);
}

bool StatusWindow::onCommand(int id, int code, HWND) {
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDOK:
      // Must come before DestroyWindow, since onDestroy discards the pages.
      saveAll();
      DestroyWindow(hwnd());
      return true;
    case ID_APPLY:
      saveAll();
      return true;
    case IDCANCEL:
      DestroyWindow(hwnd());
      return true;
    case ID_HELP_BUTTON:
      openHelp();
      return true;
    default:
      return false;
  }
}

// Asks the focused window and then its parents for a help context; the first non-zero answer wins.
// The main window answers for its current page, and with no answer at all the general help topics
// open.
void StatusWindow::openHelp() {
  DWORD self = GetCurrentProcessId();
  for (HWND window = GetFocus(); window; window = GetParent(window)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // The private message has a meaning only within this process, so the walk stops at a foreign
    // window.
    if (owner != self) break;
    if (LRESULT context = SendMessageW(window, kMsgHelpContext, 0, 0)) {
      WinHelpW(hwnd(), helpFile_.c_str(), HELP_CONTEXT, ULONG_PTR(context));
      return;
    }
  }
  WinHelpW(hwnd(), helpFile_.c_str(), HELP_FINDER, 0);
}

namespace {
BOOL CALLBACK activateOther(HWND window, LPARAM self) {
  // Skipping the sender prevents endless recursion, as its own kMsgActivate handler started this
  // enumeration.
  if (window != reinterpret_cast<HWND>(self)) SendMessageW(window, kMsgActivate, 0, 0);
  return TRUE;
}
}  // namespace

bool StatusWindow::onMessage(UINT message, WPARAM, LPARAM, LRESULT& result) {
  switch (message) {
    case WM_TIMER:
      secondPicture_ = !secondPicture_;
      setPicture(item(IDC_SIDE_PICTURE), secondPicture_ ? 153 : 152);
      return true;
    case WM_CLOSE:
      DestroyWindow(hwnd());
      return true;
    case WM_HELP:
      openHelp();
      result = TRUE;
      return true;
    case kMsgHelpContext:
      result = current_ >= 0 && pages_[current_] ? pages_[current_]->helpContext() : 0;
      return true;
    case kMsgActivate:
      EnumThreadWindows(GetCurrentThreadId(), activateOther, LPARAM(hwnd()));
      SetForegroundWindow(hwnd());
      return true;
    default:
      return false;
  }
}

void StatusWindow::onDestroy() {
  // The position has to be read while the window still exists.
  savePosition();
  engineLink().info().setU32(field::configWindow, 0);
  for (auto& page : pages_) {
    if (page && page->hwnd()) DestroyWindow(page->hwnd());
    page.reset();
  }
  KillTimer(hwnd(), kPictureTimer);
  closed_ = true;
  // Without a message GetMessageW could go on waiting and never see closed_.
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);  // wakes the loop of run()
}

// A missing or unreadable setting leaves the window where it was created. Clamping brings back a
// position saved on a larger screen.
void StatusWindow::restorePosition() {
  auto text = readSetting(L"CWndPos");
  if (!text) return;
  auto position = parseStatusPosition(narrowUtf8(*text));
  if (!position) return;
  Point p = clampToScreen(*position, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN));
  SetWindowPos(hwnd(), nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void StatusWindow::savePosition() {
  RECT r;
  if (GetWindowRect(hwnd(), &r)) writeSetting(L"CWndPos", wide(formatStatusPosition({r.left, r.top})));
}

}  // namespace tarn
