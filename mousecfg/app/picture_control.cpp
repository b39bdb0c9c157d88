/*
 * Turns ordinary static controls into pictures or links by subclassing them. Each such control has
 * one heap-allocated ControlState, made on first use by ensureState, found again through a window
 * property and handed to controlProc as its reference data. setPicture fills in the bitmap and
 * palette, makeLinkControl the address, font and tooltip, and the window procedure acts on
 * whichever parts are set. A control may have both: the bitmap is then what is drawn and the
 * address makes it clickable. Give such a control its picture first, since makeLinkControl resizes
 * a control that has text but no bitmap.
 */
#include "mousecfg/app/picture_control.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <memory>
#include <vector>

#include "common/win32/unique_handle.h"
#include "mousecfg/app/registry.h"
#include "mousecfg/core/png_picture.h"
#include "mousecfg/res/resource.h"

namespace tarn {

namespace {

using UniquePalette = win32::UniqueHandle<win32::GdiObjectTraits<HPALETTE>>;

// An empty bitmap means no picture and an empty address means no link; no separate flags exist.
// The GDI members free themselves with the state, while the tooltip is a bare handle that
// controlProc destroys.
struct ControlState {
  win32::UniqueBitmap bitmap;
  UniquePalette palette;
  std::wstring address;
  win32::UniqueFont underlined;
  HWND tooltip = nullptr;
};

// Together with controlProc this identifies the subclass, so installing and removing it must use
// the same number.
constexpr UINT_PTR kSubclassId = 0x7A7C;

constexpr wchar_t kStateProperty[] = L"TarnPictureControl";

// Gives null for a control that ensureState hasn't prepared.
ControlState* stateOf(HWND control) {
  return static_cast<ControlState*>(GetPropW(control, kStateProperty));
}

void paint(HWND control, ControlState& state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(control, &ps);
  RECT client;
  GetClientRect(control, &client);
  if (state.bitmap) {
    win32::UniqueMemoryDc memory(CreateCompatibleDC(dc));
    HPALETTE oldPalette = nullptr;
    if (state.palette) {
      // On a palette display the blit shows the right colours only if the picture's palette is
      // selected and realized first. The old one goes back before EndPaint releases the DC.
      oldPalette = SelectPalette(dc, state.palette.get(), FALSE);
      RealizePalette(dc);
    }
    {
      win32::SelectedObject selected(memory.get(), state.bitmap.get());
      // Copies pixel for pixel without scaling, so a picture larger than the control is cut off at
      // the right and bottom.
      BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
    }
    if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
  } else if (!state.address.empty()) {
    int length = GetWindowTextLengthW(control);
    // One place more than the length, for the terminating zero; the resize then cuts to what was
    // really copied. L"Web" needs 4 places and ends with size 3.
    std::wstring text(std::size_t(length) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(control, text.data(), length + 1)));
    // Lets the parent set up the DC as it would for a plain static control. It must come before
    // the next two calls, which override the background mode and the text colour.
    SendMessageW(GetParent(control), WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(control));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 255));
    win32::SelectedObject font(dc, state.underlined.get());
    LONG style = GetWindowLongW(control, GWL_STYLE);
    UINT format = DT_SINGLELINE | DT_NOPREFIX;
    // The alignment is a number in the low style bits, not a set of flags, so it is masked and
    // compared rather than tested bit by bit.
    format |= (style & SS_TYPEMASK) == SS_CENTER  ? DT_CENTER
              : (style & SS_TYPEMASK) == SS_RIGHT ? DT_RIGHT
                                                  : DT_LEFT;
    // DT_VCENTER has effect only together with DT_SINGLELINE, set above.
    if (style & SS_CENTERIMAGE) format |= DT_VCENTER;
    DrawTextW(dc, text.c_str(), int(text.size()), &client, format);
  }
  EndPaint(control, &ps);
}

void showLinkMenu(HWND control, ControlState& state, POINT screen) {
  win32::UniqueMenu menu(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_LINK_MENU)));
  if (!menu) return;
  HMENU popup = GetSubMenu(menu.get(), 0);
  SetMenuDefaultItem(popup, ID_LINK_OPEN, FALSE);
  // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND. Dismissing
  // the menu gives 0, which matches neither test.
  UINT chosen =
      UINT(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, control, nullptr));
  if (chosen == ID_LINK_OPEN) openAddress(control, state.address);
  if (chosen == ID_LINK_COPY) copyToClipboard(control, state.address);
}

// Fits a text link to its text, keeping its horizontal alignment and vertical centre.
void fitToText(HWND control, ControlState& state) {
  int length = GetWindowTextLengthW(control);
  // A control with a picture keeps its size, as does one without text, which would otherwise
  // shrink to nothing.
  if (length == 0 || state.bitmap) return;
  std::wstring text(std::size_t(length) + 1, L'\0');
  text.resize(std::size_t(GetWindowTextW(control, text.data(), length + 1)));
  win32::WindowDc dc(control);
  SIZE extent{};
  {
    // Measured in the font that paint draws with; another font could leave the link clipped.
    win32::SelectedObject font(dc.get(), state.underlined.get());
    GetTextExtentPoint32W(dc.get(), text.c_str(), int(text.size()), &extent);
  }
  RECT r;
  GetWindowRect(control, &r);
  // MoveWindow takes a child's place in its parent's client coordinates, while GetWindowRect gives
  // screen ones.
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  LONG style = GetWindowLongW(control, GWL_STYLE);
  int left = r.left, top = r.top;
  // With left 100, right 200 and a text 40 wide, a centred link moves to 130 and a right-aligned
  // one to 160; a left-aligned one stays at 100.
  if ((style & SS_TYPEMASK) == SS_CENTER) left = (r.left + r.right - extent.cx) / 2;
  if ((style & SS_TYPEMASK) == SS_RIGHT) left = r.right - extent.cx;
  if (style & SS_CENTERIMAGE) top = (r.top + r.bottom - extent.cy) / 2;
  MoveWindow(control, left, top, extent.cx, extent.cy, TRUE);
}

LRESULT CALLBACK controlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR data) {
  auto& state = *reinterpret_cast<ControlState*>(data);
  const bool link = !state.address.empty();
  switch (message) {
    case WM_PAINT:
      if (state.bitmap || link) {
        paint(control, state);
        return 0;
      }
      break;
    case WM_NCHITTEST:
      if (link) return HTCLIENT;  // a static control is otherwise transparent to the mouse
      break;
    case WM_SETCURSOR:
      if (link) {
        SetCursor(LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_LINK_HAND)));
        return TRUE;
      }
      break;
    case WM_LBUTTONUP:
      if (link) {
        openAddress(control, state.address);
        return 0;
      }
      break;
    case WM_RBUTTONUP:
      if (link) {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(control, &point);
        showLinkMenu(control, state, point);
        return 0;
      }
      break;
    // The last message a window gets, and the one place where the state is freed. The subclass and
    // the property go first so that nothing can reach the deleted state, and DefSubclassProc still
    // runs for the control's own cleanup. `state` must not be used after the delete.
    case WM_NCDESTROY: {
      RemoveWindowSubclass(control, controlProc, kSubclassId);
      RemovePropW(control, kStateProperty);
      if (state.tooltip) DestroyWindow(state.tooltip);
      delete &state;
      return DefSubclassProc(control, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefSubclassProc(control, message, wParam, lParam);
}

// Later calls return the same state, which is how a picture and a link come to share one control.
ControlState& ensureState(HWND control) {
  if (ControlState* state = stateOf(control)) return *state;
  auto* state = new ControlState;
  SetPropW(control, kStateProperty, state);
  SetWindowSubclass(control, controlProc, kSubclassId, reinterpret_cast<DWORD_PTR>(state));
  return *state;
}

}  // namespace

void makePictureControl(HWND control) {
  ensureState(control);
}

void setPicture(HWND control, int number) {
  ControlState& state = ensureState(control);
  // The old picture goes and a repaint is requested up front, so every early return below can
  // simply leave. Painting waits for the message loop, by which time a new bitmap is in place.
  state.bitmap.reset();
  state.palette.reset();
  InvalidateRect(control, nullptr, TRUE);
  HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(number), L"PNG");
  HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
  const auto* bytes = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
  if (!bytes) return;
  auto picture = decodePng(bytes, SizeofResource(nullptr, resource));
  if (!picture) return;
  // The decoded bytes begin with a bitmap header, followed by the colour table when there is one.
  const auto* info = reinterpret_cast<const BITMAPINFO*>(picture->bytes.data());
  if (picture->colourCount == 256) {
    // LOGPALETTE already includes one entry, hence 255 more for 256 colours: 8 + 255 * 4 = 1028
    // bytes.
    std::vector<unsigned char> storage(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
      const RGBQUAD& c = info->bmiColors[i];
      // Copied by field because RGBQUAD stores blue first and PALETTEENTRY red first.
      palette->palPalEntry[i] = PALETTEENTRY{c.rgbRed, c.rgbGreen, c.rgbBlue, 0};
    }
    state.palette.reset(CreatePalette(palette));
  }
  win32::WindowDc screen(nullptr);
  HPALETTE old = nullptr;
  // CreateDIBitmap converts the pixels to the colours of this DC, so the palette has to be
  // realized in it beforehand.
  if (state.palette) {
    old = SelectPalette(screen.get(), state.palette.get(), FALSE);
    RealizePalette(screen.get());
  }
  state.bitmap.reset(
      CreateDIBitmap(screen.get(), &info->bmiHeader, CBM_INIT, picture->pixels(), info, DIB_RGB_COLORS));
  if (old) SelectPalette(screen.get(), old, FALSE);
}

void makeLinkControl(HWND control, const std::wstring& address) {
  ControlState& state = ensureState(control);
  state.address = address;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  LOGFONTW logFont{};
  // WM_GETFONT gives null for a control using the system font; the default GUI font then serves as
  // the model.
  GetObjectW(font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT), sizeof logFont, &logFont);
  logFont.lfUnderline = TRUE;
  state.underlined.reset(CreateFontIndirectW(&logFont));
  fitToText(control, state);
  if (!state.tooltip) {
    state.tooltip =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, control, nullptr, nullptr, nullptr);
  }
  if (state.tooltip) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_SUBCLASS lets the tooltip watch the control's mouse messages itself. A static control
    // gets these only because controlProc answers WM_NCHITTEST with HTCLIENT.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = control;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = state.address.data();
    // Removes the entry of an earlier call, so that a new address replaces the old tip; on the
    // first call there is nothing to remove.
    SendMessageW(state.tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(state.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  InvalidateRect(control, nullptr, TRUE);
}

void openAddress(HWND owner, const std::wstring& address) {
  auto shell =
      reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", address.c_str(), nullptr, nullptr, SW_SHOW));
  // ShellExecuteW reports success by a value above 32; smaller ones are error codes.
  if (shell > 32) return;
  // The browser registered for web pages, given the address as one quoted argument.
  std::optional<std::wstring> command;
  if (win32::UniqueKey htm = win32::openKey(HKEY_CLASSES_ROOT, L".htm", KEY_READ)) {
    // The default value of ".htm" names a file class, and the command line for opening it is
    // stored under that class.
    if (auto className = readString(htm.get(), nullptr)) {
      std::wstring commandKey = *className + L"\\shell\\open\\command";
      if (win32::UniqueKey open = win32::openKey(HKEY_CLASSES_ROOT, commandKey.c_str(), KEY_READ))
        command = readString(open.get(), nullptr, 8192);
    }
  }
  if (command) {
    std::wstring line = *command;
    // Cuts the command at its placeholder, dropping whatever follows, and the address is appended
    // instead. The quoted form is tried first; searching for %1 alone would leave its opening
    // quote behind.
    if (auto at = line.find(L"\"%1\""); at != std::wstring::npos) {
      line.resize(at);
    } else if (auto plain = line.find(L"%1"); plain != std::wstring::npos) {
      line.resize(plain);
    }
    std::wstring quoted;
    // A quote inside the address would end the argument early, so quotes are left out.
    for (wchar_t c : address)
      if (c != L'"') quoted += c;
    line += L" \"" + quoted + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant. With no program name given, it takes the program from the start of that line.
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &started)) {
      win32::UniqueProcess browser(started);  // closes the handles; the browser runs on
      return;
    }
  }
  MessageBeep(MB_ICONEXCLAMATION);
}

bool copyToClipboard(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return false;
  bool done = false;
  if (EmptyClipboard()) {
    // The clipboard requires movable global memory, and the size is in bytes including the zero:
    // L"abc" takes 8. If SetClipboardData fails, the block is still owned here and is freed.
    win32::UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t)));
    if (void* locked = memory ? GlobalLock(memory.get()) : nullptr) {
      std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<wchar_t*>(locked));
      GlobalUnlock(memory.get());
      if (SetClipboardData(CF_UNICODETEXT, memory.get())) {
        memory.release();  // the clipboard owns it now
        done = true;
      }
    }
  }
  // Runs on every path once the clipboard is open; until then no other program can open it.
  CloseClipboard();
  return done;
}

}  // namespace tarn
