#pragma once

// Waiting without blocking this thread's messages. Tests that drive a program from outside
// must keep pumping while they wait: the program sends to their windows (a fake taskbar, a
// target window's placement), and a blocked sender would stall it.
#include <windows.h>

namespace win32 {

// Pumps until `done()` holds or `ms` milliseconds have passed; true when `done()` held.
template <typename Done>
bool PumpUntil(Done done, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (done()) return true;
    if (GetTickCount() - start >= ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

inline void PumpFor(DWORD ms) {
  PumpUntil([] { return false; }, ms);
}

}  // namespace win32
