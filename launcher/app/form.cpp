/*
 * Builds a Win32 window and its child controls from a table, and routes their notifications to
 * handlers stored by control id. create() comes first, since addControls() needs the window, the
 * font and the instance it sets; addControls() fills controls_, where the id-based methods look up
 * their windows. Messages reach the virtual handleMessage() through formProc, and tab sheets pass
 * their controls' notifications on to the form. The free functions at the end show modal boxes and
 * turn error codes into text.
 */
#include "launcher/app/form.h"

#include <commctrl.h>

#include <vector>

#include "launcher/app/hopline_ids.h"

namespace form {

namespace {

constexpr char kSheetClass[] = "TTabSheet";

// The application's active form: activation moving between the program's own forms fires
// formActivate, the program losing and regaining the focus does not.
Form* activeForm = nullptr;

// Climbs from a sheet past its page control to the form, however deep the nesting.
HWND rootOf(HWND window) {
  return GetAncestor(window, GA_ROOT);
}

}  // namespace

bool Form::create(HINSTANCE instance, const char* className, const char* caption, int width, int height,
                  HWND owner) {
  instance_ = instance;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = formProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_HOPLINE));
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = className;
  // The result is not checked. If the class already exists, the existing one is used; if there is
  // none, CreateWindowExA below returns null and create() reports that.
  RegisterClassExA(&wc);
  registerSheetClass(instance);

  // "MS Sans Serif", 8 points.
  int pixels = -MulDiv(8, GetDeviceCaps(win32::WindowDc(nullptr).get(), LOGPIXELSY), 72);
  // A negative height asks for the character height without internal leading. At 96 dpi, 8 points
  // give -11 (8 * 96 / 72 = 10.67, rounded).
  font_.reset(CreateFontA(pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                          "MS Sans Serif"));

  int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  // A popup without caption or border has a client area as large as the window, so width and
  // height hold for both. Without WS_VISIBLE it starts hidden. The last argument carries this to
  // formProc in the CREATESTRUCT.
  HWND window = CreateWindowExA(0, className, caption, WS_POPUP | WS_CLIPCHILDREN, x, y, width, height, owner,
                                nullptr, instance, this);
  return window != nullptr;  // window_ took it at WM_NCCREATE
}

void Form::registerSheetClass(HINSTANCE instance) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  // The sheet class is shared between forms, so a second form finds it registered and stops here.
  if (GetClassInfoExA(instance, kSheetClass, &wc)) return;
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = sheetProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kSheetClass;
  RegisterClassExA(&wc);
}

// Null for an unknown id. The lookup uses find, so asking for an id adds nothing to the map.
HWND Form::control(int id) const {
  auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

// The order of the table matters, because a parent is looked up among the controls already made:
// first the page control, then its sheets, then the controls on those sheets.
void Form::addControls(std::span<const ControlLayout> layouts) {
  for (const ControlLayout& layout : layouts) {
    HWND parent = layout.parent ? control(layout.parent) : handle();
    const char* cls = "BUTTON";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    switch (layout.kind) {
      case Kind::Button:
        style |= WS_TABSTOP | BS_PUSHBUTTON;
        break;
      case Kind::CheckBox:
        style |= WS_TABSTOP | BS_AUTOCHECKBOX;
        break;
      case Kind::Edit:
        cls = "EDIT";
        style |= WS_TABSTOP | ES_AUTOHSCROLL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      case Kind::ListBox:
        cls = "LISTBOX";
        style |= WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      case Kind::Label:
        cls = "STATIC";
        style |= SS_LEFT;
        break;
      case Kind::Memo:
        cls = "EDIT";
        style |= WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      case Kind::PageControl:
        cls = WC_TABCONTROLA;
        style |= WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        break;
      case Kind::TabSheet:
        cls = kSheetClass;
        // Assigned instead of or-ed, which drops WS_VISIBLE from the common style.
        style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;  // shown when its tab is selected
        break;
    }
    style |= layout.style;
    int x = layout.x, y = layout.y, width = layout.width, height = layout.height;
    if (layout.kind == Kind::TabSheet) {
      // A tab: the sheet fills the page control's display area.
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<char*>(layout.caption);
      // The size before the new sheet is added is the index of its tab. Tabs and sheets thus grow
      // in step, and showSelectedPage() can use the tab index on this vector.
      std::vector<HWND>& sheets = sheetsOf_[layout.parent];
      SendMessageA(parent, TCM_INSERTITEMA, sheets.size(), reinterpret_cast<LPARAM>(&item));
      RECT area;
      GetClientRect(parent, &area);
      // FALSE turns the control's client rectangle into the area left for a page, which replaces
      // the layout's own coordinates.
      SendMessageA(parent, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
      x = area.left, y = area.top, width = area.right - area.left, height = area.bottom - area.top;
    }
    // For a child window the menu argument is its id, which comes back in WM_COMMAND and from
    // GetDlgCtrlID.
    HWND child =
        CreateWindowExA(exStyle, cls, layout.caption, style, x, y, width, height, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)), instance_, nullptr);
    if (!child) continue;
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    controls_[layout.id] = child;
    // A limit of 0 raises the text limit to the largest the control allows.
    if (layout.kind == Kind::Memo) SendMessageA(child, EM_SETLIMITTEXT, 0, 0);
    if (layout.kind == Kind::TabSheet) {
      sheetsOf_[layout.parent].push_back(child);
      // Stored only after creation, so sheetProc gets a null pointer for messages sent while the
      // sheet is being made.
      SetWindowLongPtrA(child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      showSelectedPage(parent);
    }
    // The tab control has its own window procedure, so a subclass is needed to pass presses on the
    // tab strip to mouseDown().
    if (layout.kind == Kind::PageControl)
      SetWindowSubclass(child, pageControlProc, 1, reinterpret_cast<DWORD_PTR>(this));
  }
}

void Form::setHint(int id, const char* hint) {
  HWND button = control(id);
  if (!button) return;
  // The first hint creates the tool tip window; later hints add their buttons to the same one.
  if (!tooltip_) {
    tooltip_ =
        CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle(), nullptr, instance_, nullptr);
  }
  TTTOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  // TTF_IDISHWND says that uId holds a window handle. TTF_SUBCLASS lets the tool tip watch the
  // button's mouse messages itself, so the form relays none.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = handle();
  tool.uId = reinterpret_cast<UINT_PTR>(button);
  tool.lpszText = const_cast<char*>(hint);
  SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  // Only the presence of the key counts; WM_SETCURSOR looks the button up here.
  handCursor_[button] = true;
}

void Form::setFont(int id, HFONT font) {
  if (HWND child = control(id)) SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

bool Form::checked(int id) const {
  return SendMessageA(control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Form::setChecked(int id, bool on) {
  // BM_SETCHECK sends no BN_CLICKED, so the handler is called by hand below. Returning on an equal
  // state also ends the recursion when a handler sets its own box to the value it already has.
  if (checked(id) == on) return;
  SendMessageA(control(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  if (auto handler = clicks_.find(id); handler != clicks_.end()) handler->second();
}

std::string Form::text(int id) const {
  HWND child = control(id);
  int length = GetWindowTextLengthA(child);
  // One character more than the length leaves room for the terminator: "abc" needs 4. The reported
  // length can exceed the real one, so the final size is the count actually copied.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(child, text.data(), length + 1)));
  return text;
}

void Form::setText(int id, const std::string& text) {
  SetWindowTextA(control(id), text.c_str());
}

void Form::setEnabled(int id, bool enabled) {
  EnableWindow(control(id), enabled);
}

void Form::selectPage(int pageControlId, int index) {
  HWND pageControl = control(pageControlId);
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so the sheets have to be switched explicitly.
  SendMessageA(pageControl, TCM_SETCURSEL, index, 0);
  showSelectedPage(pageControl);
}

void Form::showSelectedPage(HWND pageControl) {
  int selected = static_cast<int>(SendMessageA(pageControl, TCM_GETCURSEL, 0, 0));
  // With no tab selected the index is -1, which matches no sheet, and they are all hidden.
  const std::vector<HWND>& sheets = sheetsOf_[GetDlgCtrlID(pageControl)];
  for (size_t i = 0; i < sheets.size(); ++i)
    ShowWindow(sheets[i], static_cast<int>(i) == selected ? SW_SHOW : SW_HIDE);
}

void Form::mouseDown(int id) {
  if (auto handler = mouseDowns_.find(id); handler != mouseDowns_.end()) handler->second();
}

LRESULT Form::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = handle();
  switch (message) {
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      int code = HIWORD(wParam);
      // BN_CLICKED is 0, and a menu command has 0 in the same place, so the code alone cannot tell
      // them apart. Only a control passes its handle in lParam; menu commands go on to the default
      // procedure.
      if (lParam && code == BN_CLICKED) {
        if (auto handler = clicks_.find(id); handler != clicks_.end()) handler->second();
        return 0;
      }
      break;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->code == static_cast<UINT>(TCN_SELCHANGE)) showSelectedPage(header->hwndFrom);
      return 0;
    }
    case WM_SETCURSOR:
      // wParam is the window under the pointer. Child windows offer this message to their parents
      // first, and TRUE keeps the button from setting its own cursor afterwards.
      if (handCursor_.count(reinterpret_cast<HWND>(wParam))) {
        SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32649)));  // IDC_HAND
        return TRUE;
      }
      break;
    case WM_PAINT: {
      // The frame bevel along the form's edge.
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      DrawEdge(dc, &client, EDGE_ETCHED, BF_RECT);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && activeForm != this) {
        // Set before the call, so that another activation of this form from within formActivate()
        // does not run it again.
        activeForm = this;
        formActivate();
      }
      break;
    case WM_NCDESTROY:
      // Keeps activeForm from pointing to a form whose window is gone.
      if (activeForm == this) activeForm = nullptr;
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK Form::formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // The first message that carries the creation parameter. From here on the window finds its
    // Form in GWLP_USERDATA, and handle() is valid even before CreateWindowExA returns.
    auto* self = static_cast<Form*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_.reset(window);
  }
  auto* self = reinterpret_cast<Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // Some messages arrive before WM_NCCREATE, when no Form is attached yet.
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  // The last message of the window. The form handles it while still attached; then the link is cut
  // and window_ gives up a handle that is about to become invalid. The tool tip is owned by the
  // form and goes with it.
  if (message == WM_NCDESTROY) {
    self->handleMessage(message, wParam, lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    self->window_.release();
    self->tooltip_ = nullptr;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  return self->handleMessage(message, wParam, lParam);
}

LRESULT CALLBACK Form::sheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
      // The sheet's controls report to the form.
      return SendMessageA(rootOf(window), message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (self) self->mouseDown(GetDlgCtrlID(window));
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK Form::pageControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR data) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      // The tab strip takes the press first (a tab is selected), then the form's handler runs.
      LRESULT result = DefSubclassProc(window, message, wParam, lParam);
      reinterpret_cast<Form*>(data)->mouseDown(GetDlgCtrlID(window));
      return result;
    }
    case WM_NCDESTROY:
      // The subclass must be removed before its window is gone; the message itself is still passed
      // on below.
      RemoveWindowSubclass(window, pageControlProc, 1);
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

namespace {

// Lives on the stack of inputBox() during the modal run. text goes in as the default and comes out
// as the entry.
struct InputBoxState {
  const char* caption;
  const char* prompt;
  std::string text;
};

INT_PTR CALLBACK inputBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer; messages before that do not use it.
  auto* state = reinterpret_cast<InputBoxState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      state = reinterpret_cast<InputBoxState*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      SetWindowTextA(dialog, state->caption);
      SetDlgItemTextA(dialog, IDC_INPUT_PROMPT, state->prompt);
      SetDlgItemTextA(dialog, IDC_INPUT_VALUE, state->text.c_str());
      // Selects the whole default text, so that typing replaces it.
      SendDlgItemMessageA(dialog, IDC_INPUT_VALUE, EM_SETSEL, 0, -1);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        HWND edit = GetDlgItem(dialog, IDC_INPUT_VALUE);
        int length = GetWindowTextLengthA(edit);
        std::string text(static_cast<size_t>(length) + 1, '\0');
        text.resize(static_cast<size_t>(GetWindowTextA(edit, text.data(), length + 1)));
        state->text = text;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

std::string inputBox(HWND owner, const char* caption, const char* prompt, const std::string& defaultText) {
  InputBoxState state{caption, prompt, defaultText};
  INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_INPUTBOX), owner,
                                   inputBoxProc, reinterpret_cast<LPARAM>(&state));
  // A dialog that could not be created returns neither IDOK nor IDCANCEL and gives the default as
  // well. OK on an emptied field returns an empty string, not the default.
  return result == IDOK ? state.text : defaultText;
}

void showError(HWND owner, const std::string& text) {
  MessageBoxA(owner, text.c_str(), "Hopline", MB_OK | MB_ICONERROR);
}

std::string systemMessage(DWORD error) {
  char* buffer = nullptr;
  // With ALLOCATE_BUFFER the function stores a pointer to its own buffer, to be freed with
  // LocalFree. IGNORE_INSERTS leaves placeholders such as %1 in the text, as there are no
  // arguments for them.
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  // A code the system has no text for, say 99999, becomes "Error 99999".
  std::string text = length ? std::string(buffer, length) : "Error " + std::to_string(error);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace form
