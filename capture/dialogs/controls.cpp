/*
 * Drives dialog controls by sending messages to their windows and by adding handlers to the
 * dialog's table. Several controls can register for WM_DRAWITEM, so each such handler compares the
 * window handle and leaves a foreign event unhandled for the next one. The handlers capture
 * handles, moved values or shared state instead of the control object. Position keeping works the
 * same way: two handlers share a flag that tells whether the first placement has begun.
 */
#include "capture/dialogs/controls.h"

#include <memory>

#include "capture/dialogs/help.h"
#include "capture/dialogs/window_position.h"
#include "common/win32/unique_handle.h"

namespace qlet::dialogs {

CheckBox::CheckBox(Window& dialog, int id, bool initial) : Control(dialog, id) {
  Set(initial);
}

bool CheckBox::Checked() const {
  return SendMessageA(window_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox::Set(bool on) {
  SendMessageA(window_, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

RadioGroup::RadioGroup(Window& dialog, int firstId, int count, int index)
    : dialog_(dialog.handle()), firstId_(firstId), count_(count) {
  Select(index);
}

int RadioGroup::Selected() const {
  for (int i = 0; i < count_; ++i) {
    if (IsDlgButtonChecked(dialog_, firstId_ + i) == BST_CHECKED) return i;
  }
  return -1;
}

void RadioGroup::Select(int index) {
  // An index out of range leaves the selection as it is. With firstId 102, count 3 and index 1,
  // button 103 is checked while 102 and 104 are cleared.
  if (index >= 0 && index < count_) CheckRadioButton(dialog_, firstId_, firstId_ + count_ - 1, firstId_ + index);
}

void Static::SetText(std::string_view text) {
  // The copy supplies the terminating null that a string_view does not promise.
  SetWindowTextA(window_, std::string(text).c_str());
}

namespace {

// What a link button's handlers share with each other.
struct Link {
  HWND button;
  int id;
  std::string text;
  win32::UniqueFont font;
};

void drawLink(const Link& link, const DRAWITEMSTRUCT& item) {
  const HDC dc = item.hDC;
  FillRect(dc, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  win32::SelectedObject font(dc, link.font.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, (item.itemState & ODS_FOCUS) ? COLORREF(0x00FF0000) : COLORREF(0x00600000));
  // The offset of 1,1 leaves a one-pixel margin, which the constructor allows for by adding 2 to
  // the text's width and height.
  TextOutA(dc, 1, 1, link.text.data(), int(link.text.size()));
}

}  // namespace

LinkButton::LinkButton(Window& dialog, int id, std::string_view text) : Control(dialog, id) {
  // Shared by the two handlers below, so the font lives as long as either of them does.
  auto link = std::make_shared<Link>();
  link->button = window_;
  link->id = id;
  if (text.empty()) {
    char caption[512] = {};
    GetWindowTextA(window_, caption, sizeof caption);
    link->text = caption;
  } else {
    link->text = std::string(text);
    SetWindowTextA(window_, link->text.c_str());
  }
  {
    win32::WindowDc screen(window_);
    // A negative height asks for character height without internal leading. At 96 dpi, 8 points
    // give MulDiv(8, 96, 72) = 11, hence -11.
    const int height = -MulDiv(8, GetDeviceCaps(screen.get(), LOGPIXELSY), 72);
    link->font.reset(CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif"));
    // Declared after the device context, so the old font is selected back before the context is
    // released.
    win32::SelectedObject font(screen.get(), link->font.get());
    SIZE extent{};
    GetTextExtentPoint32A(screen.get(), link->text.data(), int(link->text.size()), &extent);
    SetWindowPos(window_, nullptr, 0, 0, extent.cx + 2, extent.cy + 2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const LONG_PTR style = GetWindowLongPtrA(window_, GWL_STYLE);
  // The button type is a number within BS_TYPEMASK, not a set of flags, so the old type must be
  // cleared before the new one is put in.
  SetWindowLongPtrA(window_, GWL_STYLE, (style & ~LONG_PTR(BS_TYPEMASK)) | BS_OWNERDRAW);
  InvalidateRect(window_, nullptr, TRUE);

  dialog.On(WM_DRAWITEM, [link](Event& event) {
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(event.lParam);
    if (item.hwndItem != link->button) return;
    drawLink(*link, item);
    event.handled = true;
    event.result = TRUE;
  });
  dialog.On(WM_SETCURSOR, [link](Event& event) {
    if (HWND(event.wParam) != link->button) return;
    PostMessageA(event.window, kShowLinkCursor, 0, 0);
    event.handled = true;
    event.result = TRUE;
  });
  dialog.On(kShowLinkCursor, [](Event& event) {
    SetCursor(kHandCursor);
    event.handled = true;
  });
}

OwnerDrawnList::OwnerDrawnList(Window& dialog, int id, std::vector<std::string> items, DrawItem draw)
    : Control(dialog, id) {
  // Painting looks texts up by itemID, so the box must keep the order of `items`; a sorting list
  // box would pair rows with the wrong text.
  for (const std::string& item : items) SendMessageA(window_, LB_ADDSTRING, 0, LPARAM(item.c_str()));
  const HWND list = window_;
  dialog.On(WM_DRAWITEM, [list, items = std::move(items), draw = std::move(draw)](Event& event) {
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(event.lParam);
    if (item.hwndItem != list) return;
    // An empty list box can ask for drawing with itemID -1, which as an unsigned value fails this
    // test and draws nothing.
    if (item.itemID < items.size()) draw(item, items[item.itemID]);
    event.handled = true;
    event.result = TRUE;
  });
}

int OwnerDrawnList::Selected() const {
  return int(SendMessageA(window_, LB_GETCURSEL, 0, 0));
}

HelpButton::HelpButton(Window& dialog, int id, long context) : Control(dialog, id) {
  dialog.OnCommand(BN_CLICKED, WORD(id), [context](Event& event) {
    ShowHelp(context);
    event.handled = true;
  });
}

namespace {

std::pair<std::string, std::string> classAndTitle(HWND window) {
  char className[256] = {}, title[256] = {};
  GetClassNameA(window, className, sizeof className);
  GetWindowTextA(window, title, sizeof title);
  return {className, title};
}

void storePosition(HWND window) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return;
  const auto [className, title] = classAndTitle(window);
  WriteWindowPosition(className, title, StoredRect{r.left, r.top, r.right, r.bottom});
}

// Applies the stored rectangle or else the default placement, which may be empty. Either way the
// rectangle the window really got is stored afterwards.
void placeWindow(HWND window, const std::function<void(HWND)>& defaultPlacement) {
  const auto [className, title] = classAndTitle(window);
  if (const auto rect = ReadWindowPosition(className, title)) {
    SetWindowPos(window, nullptr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    if (defaultPlacement) defaultPlacement(window);
  }
  storePosition(window);
}

}  // namespace

void RememberPosition(Window& window, std::function<void(HWND)> defaultPlacement) {
  const HWND handle = window.handle();
  auto placed = std::make_shared<bool>(false);
  // Moves before the first placement would store the position the placement replaces.
  window.On(WM_MOVE, [placed](Event& event) {
    if (*placed) storePosition(event.window);
  });
  // The flag is set before placing, so the WM_MOVE that the placement causes is stored too.
  if (IsWindowVisible(handle)) {
    *placed = true;
    placeWindow(handle, defaultPlacement);
    return;
  }
  window.On(WM_SHOWWINDOW, [placed, defaultPlacement = std::move(defaultPlacement)](Event& event) {
    // WM_SHOWWINDOW also announces hiding, with wParam zero; later showings leave the window where
    // it is.
    if (!event.wParam || *placed) return;
    *placed = true;
    placeWindow(event.window, defaultPlacement);
  });
}

}  // namespace qlet::dialogs
