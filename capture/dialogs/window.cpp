#include "capture/dialogs/window.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "capture/dialogs/dialogs_channels.h"
#include "capture/dialogs/scripted_message.h"
#include "capture/general/app_error.h"
#include "capture/general/settings.h"
#include "capture/general/ui_emulation.h"

namespace qlet::dialogs {
namespace {

// Framework windows by handle, the most recently used first.
std::vector<Window*>& windows() {
  static std::vector<Window*> list;
  return list;
}
Window* g_current = nullptr;   // the innermost framework window, or the one being dispatched
Window* g_creating = nullptr;  // adopts the first unknown handle the procedure sees

// Every created framework window, in the order of creation.
std::vector<Window*>& chain() {
  static std::vector<Window*> list;
  return list;
}
bool inChain(const Window* w) {
  return std::find(chain().begin(), chain().end(), w) != chain().end();
}
Window* innermost() {
  return chain().empty() ? nullptr : chain().back();
}
// The message a loop is dispatching at this moment: its own window procedure does not
// reflect it, since the loop returns it anyway.
struct Pulled {
  const Window* loop = nullptr;
  MSG msg{};
};
Pulled g_pulled;

// Reflections posted and not yet taken. A message in the reflection range that is not among
// them is one of the program's own (a tray icon's callback message, say) and is dispatched
// like any other.
struct Reflection {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::deque<Reflection>& reflections() {
  static std::deque<Reflection> list;
  return list;
}
bool takeReflection(const MSG& msg) {
  auto& list = reflections();
  const auto it = std::find_if(list.begin(), list.end(), [&](const Reflection& r) {
    return r.window == msg.hwnd && r.message == msg.message && r.wParam == msg.wParam && r.lParam == msg.lParam;
  });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}
void forgetReflections(HWND window) {
  auto& list = reflections();
  list.erase(std::remove_if(list.begin(), list.end(), [window](const Reflection& r) { return r.window == window; }),
             list.end());
}

unsigned hex(const void* handle) {
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(handle));
}

bool neverReflected(UINT message) {
  return message == WM_NCHITTEST || message == WM_NCACTIVATE || message == WM_ENTERIDLE;
}

Event makeEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Event event;
  event.window = window;
  event.message = message;
  event.wParam = wParam;
  event.lParam = lParam;
  event.id = LOWORD(wParam);
  event.code = HIWORD(wParam);
  return event;
}

std::string executableFileName() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string_view full(path, length);
  const std::size_t slash = full.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? full : full.substr(slash + 1));
}

}  // namespace

// The thunks of the two window kinds and what they share.
struct WindowProcedure {
  static Window* find(HWND handle) {
    auto& list = windows();
    auto it = std::find_if(list.begin(), list.end(), [&](Window* w) { return w->hwnd_ == handle; });
    if (it != list.end()) {
      std::rotate(list.begin(), it, it + 1);
      return list.front();
    }
    if (g_creating && !g_creating->hwnd_) {
      channels::messageLook.Print("Wnd=%08X adopted\n", hex(handle));
      g_creating->hwnd_ = handle;
      list.insert(list.begin(), g_creating);
      return g_creating;
    }
    channels::messageLook.Print("Wnd=%08X not a framework window\n", hex(handle));
    return nullptr;
  }

  // Runs the handler table; returns the event with its handled flag and result.
  static Event run(Window& window, HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* saved = g_current;
    g_current = &window;
    Event event = makeEvent(handle, message, wParam, lParam);
    channels::messageProc.Print("Wnd=%04X M=%04X Wp=%08X Lp=%08lX\n", hex(handle), message, unsigned(wParam),
                                long(lParam));
    window.table_.Dispatch(event);
    channels::messageProc.Print("Wnd=%04X M=%04X R=%08lX\n", hex(handle), message, long(event.result));
    // A window a handler created and left open stays current; otherwise the previous one
    // comes back, unless a handler destroyed it.
    const bool openedInner = g_current != &window && inChain(g_current) && g_current->previous_ == &window;
    if (!openedInner) g_current = !saved || inChain(saved) ? saved : innermost();
    return event;
  }

  // Posts an unconsumed message back to the window for its loop.
  static void reflect(Window& window, HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (neverReflected(message) || message >= kReflectOffset || window.destroying_ || !window.hwnd_) return;
    if (message == WM_DESTROY || message == WM_NCDESTROY) return;  // nobody left to read it
    const bool pulled = g_pulled.loop == &window && g_pulled.msg.hwnd == handle && g_pulled.msg.message == message &&
                        g_pulled.msg.wParam == wParam && g_pulled.msg.lParam == lParam;
    if (pulled) {
      g_pulled.loop = nullptr;  // a second delivery of the same message is a new one
      return;
    }
    if (PostMessageA(handle, message + kReflectOffset, wParam, lParam))
      reflections().push_back({handle, message + kReflectOffset, wParam, lParam});
  }

  static void afterDispatch(Window& window, UINT message) {
    if (message == WM_NCDESTROY) window.gone();
  }

  static LRESULT CALLBACK plain(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = find(handle);
    if (!window) return DefWindowProcA(handle, message, wParam, lParam);
    Event event = run(*window, handle, message, wParam, lParam);
    LRESULT result = event.result;
    if (!event.handled) {
      result = DefWindowProcA(handle, message, wParam, lParam);
      reflect(*window, handle, message, wParam, lParam);
    }
    afterDispatch(*window, message);
    return result;
  }

  static INT_PTR CALLBACK dialog(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = find(handle);
    if (!window) return FALSE;
    Event event = run(*window, handle, message, wParam, lParam);
    INT_PTR answer = FALSE;
    if (!event.handled) {
      reflect(*window, handle, message, wParam, lParam);
      // Unhandled WM_INITDIALOG: let the dialog manager set the focus.
      if (message == WM_INITDIALOG) answer = TRUE;
    } else {
      switch (message) {
        // These answer through the return value, the rest through DWLP_MSGRESULT.
        case WM_INITDIALOG: case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN: case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM: case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_QUERYDRAGICON:
          answer = INT_PTR(event.result);
          break;
        default:
          if (window->hwnd_) SetWindowLongPtrA(handle, DWLP_MSGRESULT, event.result);
          answer = TRUE;
      }
    }
    afterDispatch(*window, message);
    return answer;
  }
};

void HandlerTable::On(UINT message, Handler handler, int place) {
  entries_.add(Entry{message, std::move(handler)}, place);
}

void HandlerTable::OnCommand(WORD code, WORD id, Handler handler, int place) {
  if (commands_.empty()) {
    // The sub-table joins the main table with its first entry.
    On(
        WM_COMMAND,
        [this](Event& event) {
          for (const auto& entry : commands_.snapshot()) {
            if ((entry->code == 0 || entry->code == event.code) && (entry->id == 0 || entry->id == event.id)) {
              entry->handler(event);
              if (event.handled) return;
            }
          }
        },
        kMiddleEnd);
  }
  commands_.add(CommandEntry{code, id, std::move(handler)}, place);
}

void HandlerTable::OnPaint(Painter painter, int place) {
  QLET_ASSERT(place >= kFrontEnd && place <= kMiddleBack);
  if (painters_.empty()) {
    On(
        WM_PAINT,
        [this](Event& event) {
          PAINTSTRUCT paint;
          HDC dc = BeginPaint(event.window, &paint);
          for (const auto& each : painters_.snapshot()) (*each)(dc, paint);
          EndPaint(event.window, &paint);
          event.handled = true;
          event.result = 0;
        },
        kMiddleEnd);
  }
  painters_.add(std::move(painter), place);
}

void HandlerTable::Dispatch(Event& event) const {
  for (const auto& entry : entries_.snapshot()) {
    if (entry->message != 0 && entry->message != event.message) continue;
    entry->handler(event);
    if (event.handled) return;
  }
}

WindowDescription WindowDescription::OfKind(std::string_view kind) {
  WindowDescription description;
  description.className = executableFileName() + " " + std::string(kind);
  return description;
}

HWND CurrentOwner() {
  return g_current ? g_current->handle() : nullptr;
}

Window::Window() = default;

Window::~Window() {
  Destroy();
  // A window destroyed by someone else left its link already.
  if (created_) unlink();
}

void Window::OnPaint(Painter painter, int place) {
  table_.OnPaint(std::move(painter), place);
}

void Window::link() {
  previous_ = g_current;
  g_current = this;
  chain().push_back(this);
  created_ = true;
}

void Window::unlink() {
  auto& list = chain();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  for (Window* w : list) {
    if (w->previous_ == this) w->previous_ = previous_;
  }
  if (g_current == this) g_current = previous_ && inChain(previous_) ? previous_ : innermost();
  previous_ = nullptr;
  created_ = false;
}

void Window::gone() {
  auto& list = windows();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  hwnd_ = nullptr;
  if (created_) unlink();
}

void Window::createWith(const std::function<HWND()>& create, bool dialog) {
  QLET_ASSERT(!created_ && !hwnd_);
  dialog_ = dialog;
  keepRunning_ = true;
  exitCode_ = 0;
  link();
  Window* savedCreating = std::exchange(g_creating, this);
  const HWND handle = create();
  g_creating = savedCreating;
  if (!handle) {
    if (hwnd_) gone();  // adopted, then destroyed during creation
    if (created_) unlink();
    return;
  }
  if (!hwnd_) {
    // Created without a single message through the procedure: adopt it now.
    hwnd_ = handle;
    windows().insert(windows().begin(), this);
  }
}

void Window::Create(const WindowDescription& d) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExA(d.instance, d.className.c_str(), &existing)) {
    const bool same = existing.style == d.classStyle && existing.lpfnWndProc == &WindowProcedure::plain &&
                      existing.hCursor == d.cursor && existing.hIcon == d.icon &&
                      existing.hbrBackground == d.background && existing.lpszMenuName == d.menuName;
    if (!same) Raise(kClassExists, d.className);
  } else {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = d.classStyle;
    wc.lpfnWndProc = &WindowProcedure::plain;
    wc.hInstance = d.instance;
    wc.hIcon = d.icon;
    wc.hCursor = d.cursor;
    wc.hbrBackground = d.background;
    wc.lpszMenuName = d.menuName;
    wc.lpszClassName = d.className.c_str();
    if (!RegisterClassExA(&wc)) {
      channels::windowsLastError.Print("RegisterClass error %d\n", int(GetLastError()));
      Raise(kCannotRegisterClass, d.className);
    }
  }
  const HWND parent = d.parent ? *d.parent : CurrentOwner();
  createWith(
      [&] {
        const HWND handle = CreateWindowExA(d.exStyle, d.className.c_str(), d.title.c_str(), d.style, d.x, d.y,
                                            d.width, d.height, parent, nullptr, d.instance, nullptr);
        if (!handle) channels::windowsLastError.Print("CreateWindowEx error %d\n", int(GetLastError()));
        return handle;
      },
      /*dialog=*/false);
  if (hwnd_) PostMessageA(hwnd_, kCreatedMessage, 0, 0);
}

bool Window::Running() const {
  return hwnd_ && keepRunning_ && IsWindow(hwnd_);
}

void Window::Quit(int code) {
  exitCode_ = code;
  keepRunning_ = false;
}

namespace {

BOOL CALLBACK findChildOfClass(HWND child, LPARAM data) {
  auto& search = *reinterpret_cast<std::pair<const char*, HWND>*>(data);
  char name[256] = {};
  GetClassNameA(child, name, sizeof name);
  if (lstrcmpiA(name, search.first) != 0) return TRUE;
  search.second = child;
  return FALSE;
}

}  // namespace

// The message a script's "MESSAGE" step stands in with. Its window: the loop's own when the
// class is the loop window's, else the first child of that class, else the first top-level
// window of it. A step that cannot be read or names no window is the script's fault.
MSG Window::scriptedMessage(const std::string& text) const {
  const auto parsed = ParseScriptedMessage(text);
  QLET_ASSERT(parsed.has_value());
  const char* className = parsed->className.c_str();
  char own[256] = {};
  GetClassNameA(hwnd_, own, sizeof own);
  std::pair<const char*, HWND> search{className, nullptr};
  if (lstrcmpiA(own, className) == 0)
    search.second = hwnd_;
  else
    EnumChildWindows(hwnd_, findChildOfClass, LPARAM(&search));
  if (!search.second) search.second = FindWindowA(className, nullptr);
  QLET_ASSERT(search.second != nullptr);
  MSG msg{};
  msg.hwnd = search.second;
  msg.message = parsed->message;
  msg.wParam = WPARAM(parsed->wParam);
  msg.lParam = LPARAM(parsed->lParam);
  msg.time = GetMessageTime();
  GetCursorPos(&msg.pt);
  return msg;
}

UINT Window::Next() {
  for (;;) {
    if (!hwnd_ || !IsWindow(hwnd_)) {
      event_ = makeEvent(hwnd_, kWindowGone, 0, 0);
      return kWindowGone;
    }
    MSG msg{};
    bool reflected = false;
    if (!pending_.empty()) {
      msg = pending_.front();
      pending_.pop_front();
      reflected = true;
    } else if (PeekMessageA(&msg, hwnd_, kReflectOffset, kReflectLast, PM_REMOVE)) {
      reflected = takeReflection(msg);
    } else if (auto scripted = ScriptedAnswer("MESSAGE")) {
      msg = scriptedMessage(*scripted);
    } else {
      const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
      if (got == 0) {
        // WM_QUIT ends this loop and is left for the outer ones.
        PostQuitMessage(int(msg.wParam));
        keepRunning_ = false;
        event_ = makeEvent(nullptr, WM_QUIT, msg.wParam, msg.lParam);
        return WM_QUIT;
      }
      if (got < 0) continue;
      if (msg.hwnd && msg.message >= kReflectOffset && msg.message <= kReflectLast && takeReflection(msg)) {
        Window* owner = WindowProcedure::find(msg.hwnd);
        if (owner == this) {
          reflected = true;
        } else if (owner) {
          owner->pending_.push_back(msg);  // for the outer window's loop
          continue;
        }
      }
    }
    if (reflected) {
      event_ = makeEvent(msg.hwnd, msg.message - kReflectOffset, msg.wParam, msg.lParam);
    } else {
      const Pulled saved = g_pulled;
      g_pulled = Pulled{this, msg};
      if (!(dialog_ && IsDialogMessageA(hwnd_, &msg))) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      g_pulled = saved;
      event_ = makeEvent(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    }
    channels::messageGet.Print("Wnd=%08X M=%08X Wp=NId=%08X Lp=%08lX NWnd=%08X NM=%08X\n", hex(event_.window),
                               event_.message, unsigned(event_.wParam), long(event_.lParam), hex(msg.hwnd),
                               msg.message);
    if (neverReflected(event_.message)) continue;
    // Messages of other windows (an outer framework window's are reflected to it).
    if (msg.hwnd && hwnd_ && msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) continue;
    return event_.message;
  }
}

UINT Window::WaitFor(std::initializer_list<UINT> messages) {
  for (;;) {
    const UINT message = Next();
    if (std::find(messages.begin(), messages.end(), message) != messages.end()) return message;
    QLET_ASSERT(message != kWindowGone);
  }
}

void Window::Destroy() {
  if (!hwnd_) return;
  const HWND handle = hwnd_;
  destroying_ = true;
  pending_.clear();
  MSG msg;
  while (PeekMessageA(&msg, handle, kReflectOffset, kReflectLast, PM_REMOVE)) {
  }
  forgetReflections(handle);
  DestroyWindow(handle);
  destroying_ = false;
  if (hwnd_) gone();  // DestroyWindow failed or never reached WM_NCDESTROY
}

Dialog::Dialog(int resource, HINSTANCE instance) {
  On(
      WM_INITDIALOG,
      [](Event& event) {
        char title[256] = {};
        GetWindowTextA(event.window, title, sizeof title);
        SetWindowTextA(event.window, MessageTitle(title).c_str());
        // Not consumed: the dialog manager still sets the focus.
      },
      kFrontEnd);
  OnCommand(0, IDOK, [this](Event& event) { Quit(IDOK), event.handled = true; }, kVeryEnd);
  OnCommand(0, IDCANCEL, [this](Event& event) { Quit(IDCANCEL), event.handled = true; }, kVeryEnd);
  const HWND owner = CurrentOwner();
  createWith(
      [&] {
        // A Unicode dialog: the template's texts keep every character (the build dialog's
        // "Отмена"), whatever the system's ANSI code page.
        const HWND handle = CreateDialogParamW(instance, MAKEINTRESOURCEW(resource), owner,
                                               &WindowProcedure::dialog, 0);
        if (!handle) channels::windowsLastError.Print("DDia::createWindowIf error %d\n", int(GetLastError()));
        return handle;
      },
      /*dialog=*/true);
}

void DropAllWindows() {
  while (Window* w = innermost()) {
    w->Destroy();
    if (innermost() == w) w->unlink();  // a window that failed to go: drop it all the same
  }
}

HCURSOR SetCursor(int resourceId) {
  return ::SetCursor(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId)));
}

}  // namespace qlet::dialogs
