/*
 * Puts an icon in the notification area and passes its mouse messages to a callback. The window's
 * handlers can outlive the icon, so the working data sits in a shared State that they reach
 * through a weak pointer. The constructor registers the handlers before adding the icon, so its
 * first message already finds one.
 */
#include "capture/app/tray_icon.h"

#include <shellapi.h>

#include <cstring>

namespace qlet::app {
namespace {

constexpr UINT kFirstIconId = 2305;
constexpr int kTries = 30;
constexpr DWORD kPause = 200;

UINT gNextIconId = kFirstIconId;

}  // namespace

struct TrayIcon::State {
  HWND window = nullptr;
  UINT id = 0;
  HICON icon = nullptr;
  char tip[64] = {};
  MouseCallback callback;
  bool shown = false;
  bool alive = true;

  NOTIFYICONDATAA record(UINT flags) const {
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = id;
    data.uFlags = flags;
    data.uCallbackMessage = id;
    data.hIcon = icon;
    std::memcpy(data.szTip, tip, sizeof tip);
    return data;
  }
  bool tryShell(DWORD action, UINT flags) {
    NOTIFYICONDATAA data = record(flags);
    for (int attempt = 0; attempt < kTries; ++attempt) {
      // No pause comes before the first try, so a shell that never answers blocks the caller for
      // 29 x 200 ms, or 5.8 seconds, plus the calls.
      if (attempt) Sleep(kPause);
      if (Shell_NotifyIconA(action, &data)) return true;
    }
    return false;
  }
  void add() { shown = tryShell(NIM_ADD, NIF_MESSAGE | NIF_ICON | NIF_TIP); }
  void remove() {
    if (shown) tryShell(NIM_DELETE, 0);
    shown = false;
  }
};

TrayIcon::TrayIcon(dialogs::Window& main, std::string_view tip, HICON icon, MouseCallback callback)
    : state_(std::make_shared<State>()) {
  state_->window = main.handle();
  state_->id = gNextIconId++;
  state_->icon = icon;
  // At most 63 characters are copied into the zeroed buffer, so the tip stays terminated.
  tip.copy(state_->tip, sizeof state_->tip - 1);
  state_->callback = std::move(callback);

  std::weak_ptr<State> weak = state_;
  main.On(state_->id, [weak](dialogs::Event& event) {
    // The locked pointer keeps State alive through the callback, even if the callback destroys the
    // icon.
    const auto state = weak.lock();
    if (!state || !state->alive) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    event.handled = true;
    state->callback(UINT(event.lParam), cursor);
  });
  const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
  if (taskbarCreated) {
    main.On(taskbarCreated, [weak](dialogs::Event& event) {
      const auto state = weak.lock();
      if (!state || !state->alive) return;
      state->add();
      event.handled = true;
    });
  }
  state_->add();
}

TrayIcon::~TrayIcon() {
  // Cleared first, so a handler still holding State does nothing from here on.
  state_->alive = false;
  state_->remove();
}

UINT TrayIcon::id() const {
  return state_->id;
}

bool TrayIcon::shown() const {
  return state_->shown;
}

}  // namespace qlet::app
