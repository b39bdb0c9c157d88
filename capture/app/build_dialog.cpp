#include "capture/app/build_dialog.h"

#include <windows.h>

#include "capture/app/app_ids.h"
#include "capture/app/settings_keys.h"
#include "capture/dialogs/controls.h"
#include "capture/dialogs/window.h"
#include "capture/engine/engine_settings.h"
#include "capture/general/error_frame.h"
#include "capture/general/settings.h"
#include "capture/general/system_host.h"
#include "capture/patterns/db_build.h"
#include "capture/patterns/font_table.h"

namespace qlet::app {
namespace {

// Makes `id` the default button and gives it the focus.
void makeDefault(dialogs::Dialog& dialog, int id) {
  SendMessageA(dialog.handle(), DM_SETDEFID, WPARAM(id), 0);
  dialogs::Button(dialog, id).Focus();
}

// Runs the dialog's loop until a button ends it (or the window goes).
void runUntilClosed(dialogs::Dialog& dialog) {
  while (dialog.Running())
    if (dialog.Next() == dialogs::kWindowGone) break;
}

// Too many fonts for one database: the second include list is dropped for this and later
// builds.
void reduceFonts(QKle& engine, const BuildProgress& progress) {
  progress("Preparing...");
  engine.setLevel(QKle::kFiltered);
  if (engine.level() < QKle::kFiltered) return;
  const QFontTable table = QFontTable::build(engine.fonts(), engine.filter());
  if (ReadInt("?Recognition|MaxNFonts", 256) < long(table.count())) {
    ShowMessage(mb::kIconExclamation, "Message|FontBaseReduced%s", long(table.count()));
    WriteString(kInclude2, "");
    engine.setLevel(QKle::kFiltered);  // the filter again, without the second list
  }
}

// Lets the dialog (and the rest of the program) handle what is waiting, without blocking.
void pumpPending(HWND dialog) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      return;
    }
    if (dialog && IsWindow(dialog) && IsDialogMessageA(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void runBuild(QKle& engine) {
  dialogs::Dialog dialog(IDD_BUILD);
  if (!dialog.handle()) return;
  dialogs::Static(dialog, IDC_BUILD_TEXT).SetText(ReadString("`Message|BuildFontBaseText"));
  dialogs::Button ok(dialog, IDOK), cancel(dialog, IDCANCEL);
  enum class Stage { Waiting, Building, Done } stage = Stage::Waiting;
  bool started = false, cancelled = false;
  // The first OK starts the build and keeps the dialog open; during the build Cancel (or
  // closing) only asks the build to stop at its next step.
  dialog.OnCommand(0, IDOK, [&](dialogs::Event& event) {
    if (stage != Stage::Waiting) return;
    started = true;
    event.handled = true;
  }, dialogs::kFrontEnd);
  dialog.OnCommand(0, IDCANCEL, [&](dialogs::Event& event) {
    if (stage != Stage::Building) return;
    cancelled = true;
    event.handled = true;
  }, dialogs::kFrontEnd);
  dialog.On(WM_CLOSE, [&](dialogs::Event& event) {
    if (stage != Stage::Building) return;
    cancelled = true;
    event.handled = true;
  });
  ShowWindow(dialog.handle(), SW_SHOW);
  SetForegroundWindow(dialog.handle());
  while (dialog.Running() && !started)
    if (dialog.Next() == dialogs::kWindowGone) break;
  if (!started || !dialog.Running()) {
    dialog.Destroy();
    return;
  }

  ok.Enable(false);
  cancel.Enable(true);
  makeDefault(dialog, IDCANCEL);
  dialogs::Static progressField(dialog, IDC_BUILD_PROGRESS);
  const HWND window = dialog.handle();
  const BuildProgress progress = [&](const std::string& text) {
    progressField.SetText(text);
    pumpPending(window);
    return !cancelled && IsWindow(window);
  };
  stage = Stage::Building;
  bool built = false;
  ErrorFrame frame;
  if (!frame.Try([&] {
        if (!ReadString("?" + std::string(kInclude2) + "|").empty()) reduceFonts(engine, progress);
        if (engine.level() < QKle::kFiltered) return;
        built = buildDatabase(engine.fonts(), engine.databasePath(), engine.filter(), settingsReader(), progress, [&] {
          engine.setLevel(QKle::kLoaded);
          return engine.level() == QKle::kLoaded;
        });
      })) {
    ShowError(frame.error());
  }
  stage = Stage::Done;
  if (!dialog.Running()) {
    dialog.Destroy();
    return;
  }
  if (built) {
    ok.Enable(true);
    cancel.Enable(false);
    makeDefault(dialog, IDOK);
  } else {
    cancel.Enable(true);
    makeDefault(dialog, IDCANCEL);
  }
  runUntilClosed(dialog);
  dialog.Destroy();
}

}  // namespace

QKle::BuildProcedure BuildFontBase() {
  return runBuild;
}

}  // namespace qlet::app
