#include "capture/app/properties_dialog.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "capture/app/app_ids.h"
#include "capture/app/commands.h"
#include "capture/app/settings_keys.h"
#include "capture/dialogs/controls.h"
#include "capture/dialogs/window.h"
#include "capture/general/format.h"
#include "capture/general/handoff.h"
#include "capture/general/settings.h"
#include "common/win32/unique_handle.h"

namespace qlet::app {
namespace {

// One item of the highlight list: a 10 x 10 swatch of the value's colour, 2 pixels from the
// left and centred, then the name, in the selected or the window colours.
void drawHighlightItem(const DRAWITEMSTRUCT& item) {
  const auto choices = HighlightChoices();
  // Windows asks for item -1 when a list is empty or has no selection; as an unsigned number it
  // fails this test, so nothing is drawn.
  if (item.itemID >= choices.size()) return;
  const HighlightChoice& choice = choices[item.itemID];
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const HDC dc = item.hDC;
  const RECT& r = item.rcItem;
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // In a row 16 pixels high, (16 - 10) / 2 puts the swatch 3 pixels below the top.
  const int top = r.top + (r.bottom - r.top - 10) / 2;
  RECT swatch{r.left + 2, top, r.left + 12, top + 10};
  // A COLORREF uses the low 24 bits for the colour, so the top byte of the stored value is masked
  // off.
  win32::UniqueBrush brush(CreateSolidBrush(COLORREF(choice.value & 0xFFFFFF)));
  FillRect(dc, &swatch, brush.get());
  FrameRect(dc, &swatch, GetSysColorBrush(COLOR_WINDOWTEXT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT text = r;
  // The swatch ends 12 pixels from the left, which leaves a gap of 4 before the name.
  text.left += 16;
  const std::string name(choice.name);
  DrawTextA(dc, name.c_str(), int(name.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

}  // namespace

void PropertiesDialog(const CommandSink& sink, const std::string& windowsVersion) {
  const std::string name = ReadString(kProductName), version = ReadString(kProductVersion);
  dialogs::Dialog dialog(IDD_PROPERTIES);
  if (!dialog.handle()) return;

  dialogs::Static(dialog, IDC_PRODUCT)
      .SetText(Format("%s\n%s %s\n\n%s", name + " " + version, ReadString(kCopyright), "Bright Fold",
                      windowsVersion));
  const long autoStart = ReadInt(kAutoStart, 0);
  dialogs::RadioGroup start(dialog, IDC_START_NEVER, 3, autoStart >= 0 && autoStart <= 2 ? int(autoStart) : 0);
  dialogs::RadioGroup hotKey(dialog, IDC_HOTKEY_SHIFT_CTRL, 4, HotKeyIndex(ReadInt(kHotKey, 0)));
  dialogs::CheckBox popup(dialog, IDC_CAPTURE_POPUP, ReadInt(kCapturePopup, 0) != 0);

  // The highlight list: an owner-drawn drop-down of the ten choices.
  const HWND hilight = GetDlgItem(dialog.handle(), IDC_HILIGHT);
  for (const HighlightChoice& choice : HighlightChoices())
    SendMessageA(hilight, CB_ADDSTRING, 0, LPARAM(std::string(choice.name).c_str()));
  const int current = HighlightIndex(ReadHighlightMode());
  SendMessageA(hilight, CB_SETCURSEL, WPARAM(current < 0 ? 0 : current), 0);
  dialog.On(WM_DRAWITEM, [hilight](dialogs::Event& event) {
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(event.lParam);
    if (item.hwndItem != hilight) return;
    drawHighlightItem(item);
    event.handled = true;
    event.result = TRUE;
  });

  dialogs::LinkButton web(dialog, IDC_LINK_WEB, ReadString(kWebHome));
  dialogs::LinkButton mail(dialog, IDC_LINK_MAIL, ReadString(kMailHome, ""));
  bool exitAfter = false;
  const auto command = [&dialog](WORD id, std::function<void()> act) {
    dialog.OnCommand(BN_CLICKED, id, [act = std::move(act)](dialogs::Event& event) {
      event.handled = true;
      act();
    });
  };
  command(IDC_LINK_WEB, [] { Browse(ReadString(kWebHome)); });
  command(IDC_LINK_MAIL, [&] {
    MailTo(ReadString(kMailHome, ""), Format("%s support request on ...", name + " " + version));
  });
  command(IDC_BUILD_DATABASE, [&] { sink(CmdBuildDatabase); });
  command(IDC_EDIT_SETTINGS, [&] { sink(CmdEditSettings); });
  command(IDC_FONT_REPORT, [&] { sink(CmdFontReport); });
  command(IDC_HELP_CONTENTS, [&] { sink(CmdHelpContents); });
  command(IDC_EXIT_PROGRAM, [&] {
    exitAfter = true;
    dialog.Quit(IDC_EXIT_PROGRAM);
  });
  // The dialog's own controls answer their clicks themselves; any other command goes to the
  // sink.
  dialog.OnCommand(0, 0, [&sink](dialogs::Event& event) {
    switch (event.id) {
      case IDOK: case IDCANCEL: case IDC_HILIGHT: case IDC_CAPTURE_POPUP: case IDC_START_NEVER:
      case IDC_START_USER: case IDC_START_ALL: case IDC_HOTKEY_SHIFT_CTRL: case IDC_HOTKEY_SHIFT_ALT:
      case IDC_HOTKEY_CTRL_ALT: case IDC_HOTKEY_NONE: case IDC_PRODUCT: case IDC_PICTURE:
        return;
      default:
        event.handled = true;
        sink(event.id);
    }
  }, dialogs::kMiddleBack);

  ShowWindow(dialog.handle(), SW_SHOW);
  SetForegroundWindow(dialog.handle());
  while (dialog.Running()) {
    if (dialog.Next() == dialogs::kWindowGone) break;
  }
  if (dialog.ExitCode() == IDOK) {
    const int startIndex = start.Selected();
    WriteInt(kAutoStart, startIndex < 0 ? 0 : startIndex);
    WriteInt(kCapturePopup, popup.Checked() ? 1 : 0);
    const LRESULT chosen = SendMessageA(hilight, CB_GETCURSEL, 0, 0);
    const auto choices = HighlightChoices();
    const std::uint32_t value =
        chosen >= 0 && std::size_t(chosen) < choices.size() ? choices[std::size_t(chosen)].value : ReadHighlightMode();
    WriteBytes(kHilightMode, &value, sizeof value);
    const int keyIndex = hotKey.Selected();
    WriteInt(kHotKey, kHotKeyChoices[keyIndex < 0 ? 3 : keyIndex]);
  }
  dialog.Destroy();
  if (dialog.ExitCode() == IDOK) sink(CmdApplySettings);
  if (exitAfter) sink(CmdExit);
}

}  // namespace qlet::app
