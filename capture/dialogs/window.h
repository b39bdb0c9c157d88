#pragma once

// Framework windows and the message flow.
//
// Code that runs a window does not write a window procedure: it pulls the window's events
// one by one in its own loop,
//
//   Window coat;
//   coat.On(WM_KEYDOWN, [&](Event& e) { ... e.handled = true; });
//   coat.Create(WindowDescription::OfKind("Coat"));
//   while (coat.Running()) {
//     switch (coat.Next()) { case WM_LBUTTONDOWN: ...; }
//   }
//   coat.Destroy();
//
// while the shared window procedure only runs the window's handler table. A message that
// no handler consumes goes to DefWindowProc (plain windows) or the dialog manager
// (dialogs) and, unless the loop itself pulled it, is reflected: posted back to the window
// 2048 higher, so that the loop sees every message of its window once and in order, after
// the window procedure. WM_NCHITTEST, WM_NCACTIVATE and WM_ENTERIDLE never reach a loop.
//
// Windows nest: Create makes a window the current one (the owner of windows, dialogs, boxes
// and menus made from now on), Destroy makes the previous one current again. Every loop
// belongs to the innermost window; messages it pulls for an outer framework window are
// kept for that window's loop.
//
// Single thread. A Window object must stay where it is while its window exists (the
// window procedure finds it by address); its destructor destroys the window.
#include <windows.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlet::dialogs {

// Posted to every window made from a description once it exists (WM_USER + 2).
inline constexpr UINT kCreatedMessage = 1026;
// Reflected messages come back 2048 higher; the loop sees them at their own number. A message
// of this range that the framework did not post as a reflection (a tray icon's callback
// message) is an ordinary message of its window.
inline constexpr UINT kReflectOffset = 2048, kReflectLast = 4095;
// The event of a window whose handle is gone.
inline constexpr UINT kWindowGone = 0xFFFF;

// Error identities of the class registration.
inline constexpr char kClassExists[] = "MS Windows related error\nWindow class '%s' already exists";
inline constexpr char kCannotRegisterClass[] = "MS Windows related error\nCannot register window class '%s'";

struct Event {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  WORD id = 0;    // low 16 bits of wParam: the control of WM_COMMAND
  WORD code = 0;  // high 16 bits: the notification code
  bool handled = false;  // set by the handler that consumed the message
  LRESULT result = 0;    // the window procedure's answer when handled
};

using Handler = std::function<void(Event&)>;
using Painter = std::function<void(HDC dc, const PAINTSTRUCT& paint)>;

// Places of a new table entry. The table has three groups, front, middle and back;
// kMiddleEnd is the default of the framework's own entries and the application's.
enum Place : int {
  kVeryFront = 0,    // before everything
  kFrontEnd = 1,     // at the end of the front group
  kFrontMiddle = 2,  // between the front and the middle group
  kMiddleEnd = 3,    // at the end of the middle group
  kMiddleBack = 4,   // between the middle and the back group
  kVeryEnd = 5,      // after everything
};

// An ordered list with the six places; entries added while the list is being walked are
// seen from the next walk on.
template <typename T>
class PlacedList {
 public:
  void add(T value, int place) {
    auto item = std::make_shared<const T>(std::move(value));
    std::size_t at = items_.size();
    switch (place) {
      case kVeryFront: at = 0; ++frontEnd_; ++middleEnd_; break;
      case kFrontEnd: at = frontEnd_++; ++middleEnd_; break;
      case kFrontMiddle: at = frontEnd_; ++middleEnd_; break;
      case kMiddleEnd: at = middleEnd_++; break;
      case kMiddleBack: at = middleEnd_; break;
      default: break;
    }
    items_.insert(items_.begin() + std::ptrdiff_t(at), std::move(item));
  }
  std::vector<std::shared_ptr<const T>> snapshot() const { return items_; }
  bool empty() const { return items_.empty(); }

 private:
  std::vector<std::shared_ptr<const T>> items_;
  std::size_t frontEnd_ = 0, middleEnd_ = 0;
};

// The handler table: entries keyed by message (0: every message) and, for WM_COMMAND, by
// notification code and control (0 in either matches anything). Dispatch calls the
// matching entries in order until one marks the event handled.
class HandlerTable {
 public:
  void On(UINT message, Handler handler, int place);
  void OnCommand(WORD code, WORD id, Handler handler, int place);
  void OnPaint(Painter painter, int place);
  void Dispatch(Event& event) const;

 private:
  struct Entry {
    UINT message;
    Handler handler;
  };
  struct CommandEntry {
    WORD code, id;
    Handler handler;
  };
  PlacedList<Entry> entries_;
  PlacedList<CommandEntry> commands_;
  PlacedList<Painter> painters_;
};

// How to make a window. The defaults are those of the program's hidden windows.
struct WindowDescription {
  UINT classStyle = CS_DBLCLKS;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HCURSOR cursor = nullptr;
  HICON icon = nullptr;
  const char* menuName = nullptr;  // a resource name or MAKEINTRESOURCE; nullptr: none
  HBRUSH background = nullptr;
  std::string className;
  DWORD exStyle = 0;
  std::string title;
  DWORD style = 0;
  int x = 0, y = 0, width = 640, height = 400;
  std::optional<HWND> parent;  // unset: the current owner window at Create

  // The class name "<executable file name> <kind>" ("Q-Let.exe Faked").
  static WindowDescription OfKind(std::string_view kind);
};

// The owner of new windows, dialogs, boxes and menus: the current framework window, or
// nullptr when there is none.
HWND CurrentOwner();

class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Registers the class on first use and creates the window; it becomes current. A class
  // of that name registered with other attributes raises kClassExists, a failed
  // registration kCannotRegisterClass. A failed creation is traced on "Windows
  // GetLastError" and leaves no window (Running() is false).
  void Create(const WindowDescription& description);
  // The next event of this window (or its controls, or the thread); returns its message.
  // Blocks until there is one. kWindowGone once the window no longer exists. An emulation
  // script's "MESSAGE" step, when due, stands in for the thread's next message.
  UINT Next();
  // Takes events until one of `messages` arrives and returns it. The window's end before
  // that (kWindowGone not among `messages`) is an internal error.
  UINT WaitFor(std::initializer_list<UINT> messages);
  // False once the window is gone or a handler asked the loop to end (Quit).
  bool Running() const;
  // Ends the loop; `code` is the loop's result (IDOK, IDCANCEL for dialogs).
  void Quit(int code);
  int ExitCode() const { return exitCode_; }
  // Destroys the window and drops the events still waiting for it. Nothing when gone.
  void Destroy();

  HWND handle() const { return hwnd_; }
  // The event Next returned last.
  const Event& event() const { return event_; }

  void On(UINT message, Handler handler, int place = kMiddleEnd) { table_.On(message, std::move(handler), place); }
  void OnCommand(WORD code, WORD id, Handler handler, int place = kMiddleEnd) {
    table_.OnCommand(code, id, std::move(handler), place);
  }
  // Painters run between BeginPaint and EndPaint; places kFrontEnd to kMiddleBack.
  void OnPaint(Painter painter, int place = kMiddleEnd);

 protected:
  // The dialog's creation: `create` makes the window while this object adopts it.
  void createWith(const std::function<HWND()>& create, bool dialog);

 private:
  friend struct WindowProcedure;
  friend void DropAllWindows();
  void link();
  void unlink();
  void gone();
  MSG scriptedMessage(const std::string& text) const;

  HWND hwnd_ = nullptr;
  bool dialog_ = false;
  bool created_ = false;
  bool keepRunning_ = true;
  bool destroying_ = false;
  int exitCode_ = 0;
  Event event_;
  HandlerTable table_;
  std::deque<MSG> pending_;  // reflections pulled by an inner window's loop
  Window* previous_ = nullptr;
};

// A modeless dialog from a dialog resource, owned by the current owner window and run by
// the framework's window procedure. Its title becomes MessageTitle(<resource title>);
// IDOK and IDCANCEL end its loop with that code, after the application's own handlers
// (which may consume them to keep the dialog open). A failure to create is traced on
// "Windows GetLastError" and leaves no window.
class Dialog : public Window {
 public:
  explicit Dialog(int resource, HINSTANCE instance = GetModuleHandleA(nullptr));
};

// Destroys every framework window that still exists, innermost first (program end).
void DropAllWindows();

// Shows cursor resource `resourceId` of the executable; returns the previous cursor.
HCURSOR SetCursor(int resourceId);

}  // namespace qlet::dialogs
