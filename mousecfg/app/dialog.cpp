/*
 * Connects Win32 dialogs to Dialog objects and gives these objects short ways to read and write
 * their controls. The creating functions pass the object along as the init parameter. The shared
 * procedure stores it in the window at WM_INITDIALOG, forwards later messages to the virtual
 * members and drops the link at WM_NCDESTROY. The free functions convert between UTF-8 and UTF-16,
 * scale windows and load string resources.
 */
#include "mousecfg/app/dialog.h"

#include <commctrl.h>

#include "mousecfg/core/window_sample.h"

namespace tarn {

std::wstring wide(std::string_view utf8) {
  std::u16string text = toUtf16(utf8);
  // wchar_t has 16 bits on Windows, so the units are copied one to one and surrogate pairs stay
  // intact.
  return std::wstring(text.begin(), text.end());
}

std::string narrowUtf8(std::wstring_view text) {
  return toUtf8(std::u16string(text.begin(), text.end()));
}

INT_PTR Dialog::runModal(HWND owner, int templateId) {
  // Set before the dialog opens, because onInitDialog() may already call end(), which chooses by
  // this flag.
  modal_ = true;
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner, procedure,
                         reinterpret_cast<LPARAM>(this));
}

HWND Dialog::createIndirect(HWND parent, const DLGTEMPLATE* dialogTemplate) {
  modal_ = false;
  return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate, parent, procedure,
                                    reinterpret_cast<LPARAM>(this));
}

HWND Dialog::createModeless(HWND owner, int templateId) {
  modal_ = false;
  return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner, procedure,
                            reinterpret_cast<LPARAM>(this));
}

// EndDialog only marks the dialog for closing, and runModal() then returns `result`. DestroyWindow
// acts at once: onDestroy() has run and hwnd_ is null when it returns. The result is not used for
// a modeless dialog.
void Dialog::end(INT_PTR result) {
  if (modal_) {
    EndDialog(hwnd_, result);
  } else {
    DestroyWindow(hwnd_);
  }
}

INT_PTR CALLBACK Dialog::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog* self;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<Dialog*>(lParam);
    self->hwnd_ = window;
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    // The font is set before onInitDialog(), so controls created there do not receive it
    // automatically.
    self->useCyrillicFont();
    return self->onInitDialog() ? TRUE : FALSE;
  }
  self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
  // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, when no object is attached
  // yet.
  if (!self) return FALSE;
  switch (message) {
    case WM_COMMAND:
      return self->onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (!self->onNotify(reinterpret_cast<NMHDR*>(lParam), result)) return FALSE;
      // The return value only says that the message was handled, so the actual result goes through
      // DWLP_MSGRESULT. It is set after the handler because messages sent meanwhile could
      // overwrite it.
      SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_DESTROY:
      // The controls still exist at this point, so onDestroy() can use them.
      self->onDestroy();
      return FALSE;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, DWLP_USER, 0);
      self->hwnd_ = nullptr;
      return FALSE;
    default: {
      LRESULT result = 0;
      if (!self->onMessage(message, wParam, lParam, result)) return FALSE;
      // Messages whose result is the procedure's return value rather than DWLP_MSGRESULT.
      if ((message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_QUERYDRAGICON ||
          message == WM_COMPAREITEM || message == WM_VKEYTOITEM || message == WM_CHARTOITEM)
        return INT_PTR(result);
      SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
      return TRUE;
    }
  }
}

// The dialog font of the templates asks for the Cyrillic character set, but the system
// creates it with the default set of its locale; on a system of another locale the Russian
// texts would then come out as boxes. The same font in the Cyrillic set goes to every control.
void Dialog::useCyrillicFont() {
  HFONT current = reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0));
  LOGFONTW logFont{};
  if (!current || !GetObjectW(current, sizeof logFont, &logFont) || logFont.lfCharSet == RUSSIAN_CHARSET)
    return;
  logFont.lfCharSet = RUSSIAN_CHARSET;
  // The controls use this font without copying it, so it stays in a member. If it cannot be
  // created, they keep the font they had.
  font_.reset(CreateFontIndirectW(&logFont));
  if (!font_) return;
  SendMessageW(hwnd_, WM_SETFONT, WPARAM(font_.get()), FALSE);
  for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    SendMessageW(child, WM_SETFONT, WPARAM(font_.get()), FALSE);
}

std::wstring Dialog::text(int id) const {
  HWND control = item(id);
  // The reported length can be larger than the real one, so the string is cut to the number of
  // characters copied. A missing control gives an empty string.
  int length = GetWindowTextLengthW(control);
  std::wstring value(std::size_t(length) + 1, L'\0');
  value.resize(std::size_t(GetWindowTextW(control, value.data(), length + 1)));
  return value;
}

void Dialog::setText(int id, std::wstring_view value) const {
  // The view need not end in a terminator, so a terminated copy is passed.
  SetDlgItemTextW(hwnd_, id, std::wstring(value).c_str());
}

bool Dialog::checked(int id) const {
  // The undetermined third state counts as not checked.
  return IsDlgButtonChecked(hwnd_, id) == BST_CHECKED;
}
void Dialog::setChecked(int id, bool on) const {
  CheckDlgButton(hwnd_, id, on ? BST_CHECKED : BST_UNCHECKED);
}
void Dialog::enable(int id, bool on) const {
  EnableWindow(item(id), on);
}

void Dialog::comboAdd(int id, const wchar_t* value, LPARAM data) const {
  LRESULT index = SendDlgItemMessageW(hwnd_, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(value));
  // The value is attached at the returned index, since a sorted list may not put the new item
  // last. A negative index means that adding failed.
  if (index >= 0) SendDlgItemMessageW(hwnd_, id, CB_SETITEMDATA, WPARAM(index), data);
}

// Selects the first item that carries `value`.
bool Dialog::comboSelectValue(int id, LPARAM value) const {
  LRESULT count = SendDlgItemMessageW(hwnd_, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (SendDlgItemMessageW(hwnd_, id, CB_GETITEMDATA, WPARAM(i), 0) == value) {
      SendDlgItemMessageW(hwnd_, id, CB_SETCURSEL, WPARAM(i), 0);
      return true;
    }
  }
  SendDlgItemMessageW(hwnd_, id, CB_SETCURSEL, WPARAM(-1), 0);
  return false;
}

std::optional<LPARAM> Dialog::comboSelectedValue(int id) const {
  LRESULT index = SendDlgItemMessageW(hwnd_, id, CB_GETCURSEL, 0, 0);
  // An empty result means no selection, which differs from a selected item whose value is 0.
  if (index == CB_ERR) return std::nullopt;
  return SendDlgItemMessageW(hwnd_, id, CB_GETITEMDATA, WPARAM(index), 0);
}

void Dialog::spinRange(int id, int low, int high) const {
  SendDlgItemMessageW(hwnd_, id, UDM_SETRANGE32, WPARAM(low), LPARAM(high));
}

void Dialog::message(const wchar_t* value, UINT flags) const {
  MessageBoxW(hwnd_, value, kCaption, flags);
}

// MoveWindow takes a child's position relative to its parent, so the screen rectangle is converted
// first. With a factor of 1.25, a child at 40 with a width of 100 moves to 50 and becomes 125
// wide. A top-level window keeps its position even if `move` is set.
void scaleWindow(HWND window, float factor, bool move) {
  RECT r;
  GetWindowRect(window, &r);
  HWND parent = (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr;
  if (parent && move) {
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    MoveWindow(window, int(r.left * factor), int(r.top * factor), int((r.right - r.left) * factor),
               int((r.bottom - r.top) * factor), TRUE);
  } else {
    SetWindowPos(window, nullptr, 0, 0, int((r.right - r.left) * factor), int((r.bottom - r.top) * factor),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void scaleWithChildren(HWND window, float factor) {
  if (factor == 1.0f) return;
  scaleWindow(window, factor, false);
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    scaleWindow(child, factor, true);
}

std::wstring loadString(int id) {
  const wchar_t* text = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource itself in `text`. That
  // string is not terminated, so the returned length is needed to copy it.
  int length = LoadStringW(GetModuleHandleW(nullptr), UINT(id), reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? std::wstring(text, std::size_t(length)) : std::wstring();
}

}  // namespace tarn
