// Q-LHook.dll: the keyboard hook behind Q-Let's hot key. While switched on, a low-level
// keyboard hook of the loading thread (Q-Let's main thread, which runs a message loop) sees
// every key of the desktop and posts one message per down or up of Shift, Ctrl or Alt to the
// window named in win.ini, section "Bright Fold":
//   "Hotkey HWND"     the window, as a decimal number
//   "Hotkey Message"  the message number
// wParam = (generic key code << 16) | (1 for down, 0 for up), lParam = 0. Left and right
// keys both count as the generic key. Keys are never swallowed.
#include <windows.h>

#include <cstdlib>

namespace {

HINSTANCE g_module = nullptr;
HHOOK g_hook = nullptr;
HWND g_target = nullptr;
UINT g_message = 0;
// Which keys the hook has seen go down, so that the keyboard's autorepeat posts nothing new.
bool g_down[256] = {};

WPARAM genericKey(DWORD vk) {
  switch (vk) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_MENU: case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return 0;
  }
}

LRESULT CALLBACK keyboardHook(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION) {
    const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    const WPARAM generic = genericKey(key.vkCode);
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
    if (generic && (down || up) && key.vkCode < 256) {
      bool& wasDown = g_down[key.vkCode];
      if (up || !wasDown) PostMessageA(g_target, g_message, (generic << 16) | (down ? 1 : 0), 0);
      wasDown = down;
    }
  }
  return CallNextHookEx(g_hook, code, message, data);
}

HWND targetWindow() {
  char text[32] = {};
  GetProfileStringA("Bright Fold", "Hotkey HWND", "0", text, sizeof text);
  return static_cast<HWND>(LongToHandle(std::strtol(text, nullptr, 10)));
}

void unhook() {
  if (g_hook) UnhookWindowsHookEx(g_hook);
  g_hook = nullptr;
  for (bool& down : g_down) down = false;
}

}  // namespace

// 1 switches the hook on (reading the target from win.ini each time): non-zero when it runs
// and the target window exists. 0 switches it off and returns 1.
extern "C" __declspec(dllexport) int WINAPI WHotkeyDInstall(int on) {
  if (!on) {
    unhook();
    return 1;
  }
  g_target = targetWindow();
  g_message = GetProfileIntA("Bright Fold", "Hotkey Message", 0);
  if (!IsWindow(g_target) || g_message == 0) {
    unhook();
    return 0;
  }
  if (!g_hook) g_hook = SetWindowsHookExA(WH_KEYBOARD_LL, keyboardHook, g_module, 0);
  return g_hook != nullptr;
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = module;
    DisableThreadLibraryCalls(module);
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    // Freed while still on: the hook must not outlive its procedure. (At process end the
    // system removes it.)
    unhook();
  }
  return TRUE;
}
