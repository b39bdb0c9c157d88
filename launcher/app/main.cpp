// Hopline: a tray launcher with two lists, games and programs.
#include <windows.h>

#include <commctrl.h>

#include "launcher/app/about_form.h"
#include "launcher/app/main_form.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  // The application window: hidden, titled "Hopline", the owner of both forms, so that
  // neither gets a taskbar button of its own.
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = "TApplication";
  RegisterClassExA(&wc);
  win32::UniqueWindow application(CreateWindowExA(0, "TApplication", "Hopline", WS_POPUP, 0, 0, 0, 0, nullptr,
                                                  nullptr, instance, nullptr));
  if (!application) return 1;

  hopline::AboutForm about;
  hopline::MainForm main;
  if (!main.create(instance, application.get(), &about) || !about.create(instance, application.get()))
    return 1;
  ShowWindow(main.handle(), SW_SHOW);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageA(main.handle(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
