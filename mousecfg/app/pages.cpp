/*
 * Fills the status window's pages from the engine's shared block and the registry, and writes the
 * user's choices back. Page objects keep no copy of the settings: load puts them into the
 * controls, the controls hold them while the user edits, and save reads them from there. Lists
 * carry a number with each entry and are selected by that number, so onInitDialog must add the
 * entries before it calls load. The statistics page has nothing to save and acts on the block
 * directly.
 */
#include "mousecfg/app/pages.h"

#include <commctrl.h>

#include <vector>

#include "common/win32/unique_handle.h"
#include "mousecfg/app/engine_link.h"
#include "mousecfg/app/picture_control.h"
#include "mousecfg/app/registry.h"
#include "mousecfg/core/display_text.h"
#include "mousecfg/res/resource.h"

namespace tarn {

// Answers the help request before a page sees the message and passes everything else to
// onPageMessage. A page that overrode onMessage itself would lose its help context.
bool Page::onMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == kMsgHelpContext) {
    result = helpContext_;
    return true;
  }
  return onPageMessage(message, wParam, lParam, result);
}

namespace {

class ProductivityPage : public Page {
 public:
  ProductivityPage() : Page(8) {}
  // Nothing refreshes the figures while the page stays in view; they are read at creation, on each
  // activation and after a reset.
  void activate() override { showFigures(); }

 private:
  bool onInitDialog() override {
    showFigures();
    return true;
  }
  bool onCommand(int id, int code, HWND) override {
    if (id != IDC_RESET || code != BN_CLICKED) return false;
    // The reset acts on the shared block at once and doesn't wait for save, so leaving the window
    // without saving won't bring the old figures back.
    engineLink().info().resetStatistics();
    showFigures();
    return true;
  }
  void showFigures() {
    SharedInfoView info = engineLink().info();
    setText(IDC_TOTAL_DISTANCE, wide(formatDistance(info.u64(field::statTotalDistance))));
    setText(IDC_GLIDE_DISTANCE, wide(formatDistance(info.u64(field::statGlideDistance))));
    setText(IDC_FOLD_USEFULNESS,
            wide(formatFoldUsefulness(info.u64(field::statFoldGain), info.u64(field::statFoldBase))));
    setText(IDC_TIME_IN_USE, wide(formatDuration(info.u64(field::statTimeInUse))));
  }
};

class GlideScrollPage : public Page {
 public:
  GlideScrollPage() : Page(4) {}

  // The speed and edge fields are stored in an encoded form. The decode calls here and the encode
  // calls in save must stay paired, or a load followed by a save would change the setting.
  void load() override {
    SharedInfoView info = engineLink().info();
    setChecked(IDC_GS_ENABLED, info.flag(field::gsEnabled));
    comboSelectValue(IDC_GS_CONTROL_TYPE, info.u32(field::gsControlType));
    comboSelectValue(IDC_GS_ACTIVATE, info.u32(field::gsActivateButton));
    comboSelectValue(IDC_GS_BRAKE_KEY, info.u32(field::gsBrakeKey));
    comboSelectValue(IDC_GS_OFF_KEY, info.u32(field::gsOffKey));
    setText(IDC_GS_SPEED, std::to_wstring(decodeSpeed(info.u32(field::gsSpeed))));
    setText(IDC_GS_EDGE, std::to_wstring(decodeEdgeBrake(info.u32(field::gsEdgeBrake))));
    setText(IDC_GS_BROWSER, std::to_wstring(decodeBrowserSpeed(info.u32(field::gsBrowserSpeed))));
    setChecked(IDC_GS_CURSOR, info.flag(field::gsChangeCursor));
    setChecked(IDC_GS_INVERT, info.flag(field::gsInvert));
    setChecked(IDC_GS_BIDIRECTIONAL, info.flag(field::gsBidirectional));
  }

  void save() override {
    SharedInfoView info = engineLink().info();
    info.setFlag(field::gsEnabled, checked(IDC_GS_ENABLED));
    // A list showing no selection leaves its field as it is.
    auto saveList = [&](int id, std::size_t offset) {
      // The test asks whether there is a value, not whether it is nonzero: control type 0 is a
      // real entry and is saved.
      if (auto value = comboSelectedValue(id)) info.setU32(offset, std::uint32_t(*value));
    };
    saveList(IDC_GS_CONTROL_TYPE, field::gsControlType);
    saveList(IDC_GS_ACTIVATE, field::gsActivateButton);
    saveList(IDC_GS_BRAKE_KEY, field::gsBrakeKey);
    saveList(IDC_GS_OFF_KEY, field::gsOffKey);
    // The spin ranges limit the arrows, not what is typed into the edit field, so the encoder
    // receives whatever number parseUnsigned makes of the text.
    info.setU32(field::gsSpeed, encodeSpeed(parseUnsigned(narrowUtf8(text(IDC_GS_SPEED)))));
    info.setU32(field::gsEdgeBrake, encodeEdgeBrake(parseUnsigned(narrowUtf8(text(IDC_GS_EDGE)))));
    info.setU32(field::gsBrowserSpeed, encodeBrowserSpeed(parseUnsigned(narrowUtf8(text(IDC_GS_BROWSER)))));
    info.setFlag(field::gsChangeCursor, checked(IDC_GS_CURSOR));
    info.setFlag(field::gsInvert, checked(IDC_GS_INVERT));
    info.setFlag(field::gsBidirectional, checked(IDC_GS_BIDIRECTIONAL));
  }

 private:
  bool onInitDialog() override {
    comboAdd(IDC_GS_CONTROL_TYPE, L"Классический", 0);
    comboAdd(IDC_GS_CONTROL_TYPE, L"Реверсивный", 1);
    comboAdd(IDC_GS_CONTROL_TYPE, L"Смешанный", 2);
    comboAdd(IDC_GS_ACTIVATE, L"левой кнопке мыши", 0x01);
    comboAdd(IDC_GS_ACTIVATE, L"правой кнопке мыши", 0x02);
    // The two button lists number this button differently: 0x10 here, 0x04 in the brake list,
    // where 0x10 is Shift. A value from one list must not be written to the other's field.
    comboAdd(IDC_GS_ACTIVATE, L"средней кнопке мыши", 0x10);
    comboAdd(IDC_GS_BRAKE_KEY, L"левой кнопке мыши", 0x01);
    comboAdd(IDC_GS_BRAKE_KEY, L"правой кнопке мыши", 0x02);
    comboAdd(IDC_GS_BRAKE_KEY, L"средней кнопке мыши", 0x04);
    comboAdd(IDC_GS_BRAKE_KEY, L"Shift", 0x10);
    comboAdd(IDC_GS_BRAKE_KEY, L"Alt", 0x12);
    comboAdd(IDC_GS_BRAKE_KEY, L"Ctrl", 0x11);
    comboAdd(IDC_GS_OFF_KEY, L"Shift", 0x10);
    comboAdd(IDC_GS_OFF_KEY, L"Alt", 0x12);
    comboAdd(IDC_GS_OFF_KEY, L"Ctrl", 0x11);
    spinRange(IDC_GS_SPEED_SPIN, int(kSpeedRange.low), int(kSpeedRange.high));
    spinRange(IDC_GS_EDGE_SPIN, int(kEdgeBrakeRange.low), int(kEdgeBrakeRange.high));
    spinRange(IDC_GS_BROWSER_SPIN, int(kBrowserSpeedRange.low), int(kBrowserSpeedRange.high));
    // Comes last because comboSelectValue can find only entries that have already been added.
    load();
    return true;
  }
};

// Its settings live in two places: autorun is a value under the machine's Run key, the rest are
// fields of the shared block.
class SettingsPage : public Page {
 public:
  SettingsPage() : Page(2) {}

  void load() override {
    SharedInfoView info = engineLink().info();
    // Stays false when the key can't be opened or the value is missing, empty or not a string. The
    // path in the value isn't compared with this program's folder.
    bool autorun = false;
    if (win32::UniqueKey run = win32::openKey(HKEY_LOCAL_MACHINE, kRunKey, KEY_READ)) {
      auto value = readString(run.get(), L"TarnPro");
      autorun = value && !value->empty();
    }
    setChecked(IDC_AUTORUN, autorun);
    setChecked(IDC_TRAY_ICON, info.flag(field::trayIcon));
    setChecked(IDC_TRAY_ANIMATION, info.flag(field::trayAnimation));
    comboSelectValue(IDC_TRAY_CLICK, info.u32(field::trayClickAction));
    setChecked(IDC_SPLASH, info.flag(field::splashAtStart));
    // Setting a check box from code sends no BN_CLICKED, so the dependent controls have to be
    // brought into line here.
    followTrayIcon();
  }

  void save() override {
    SharedInfoView info = engineLink().info();
    // Full access to a machine-wide key normally takes administrator rights. Without them the
    // autorun part is skipped and the shared settings below are still saved.
    if (win32::UniqueKey run = win32::createKey(HKEY_LOCAL_MACHINE, kRunKey, KEY_ALL_ACCESS)) {
      if (checked(IDC_AUTORUN)) {
        // Quoted: the system reads the value as a command line, and an unquoted path with
        // blanks could start another program ("C:\Program.exe").
        writeString(run.get(), L"TarnPro", L"\"" + programFolderFile(L"TarnHst.exe") + L"\"");
      } else {
        // Deleting a value that isn't there merely returns an error, which is ignored.
        RegDeleteValueW(run.get(), L"TarnPro");
      }
    }
    info.setFlag(field::trayIcon, checked(IDC_TRAY_ICON));
    info.setFlag(field::trayAnimation, checked(IDC_TRAY_ANIMATION));
    if (auto value = comboSelectedValue(IDC_TRAY_CLICK))
      info.setU32(field::trayClickAction, std::uint32_t(*value));
    info.setFlag(field::splashAtStart, checked(IDC_SPLASH));
  }

 private:
  bool onInitDialog() override {
    // The numbers don't follow the order of the rows: the first row carries 2, so a row index
    // can't stand in for the value.
    comboAdd(IDC_TRAY_CLICK, L"Нет", 2);
    comboAdd(IDC_TRAY_CLICK, L"Закладка GlideScroll", 0);
    comboAdd(IDC_TRAY_CLICK, L"Закладка AutoFold", 1);
    load();
    return true;
  }
  bool onCommand(int id, int code, HWND) override {
    if (id != IDC_TRAY_ICON || code != BN_CLICKED) return false;
    followTrayIcon();
    return true;
  }
  // Only switches the controls on and off. Their contents stay and save still writes them, so the
  // choices survive a spell without the tray icon.
  void followTrayIcon() {
    bool on = checked(IDC_TRAY_ICON);
    enable(IDC_TRAY_ANIMATION, on);
    enable(IDC_TRAY_CLICK, on);
  }
};

class AboutPage : public Page {
 public:
  AboutPage() : Page(10) {}

 private:
  bool onInitDialog() override {
    std::wstring self = programFolderFile(L"");
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    DWORD size = length ? GetFileVersionInfoSizeW(path, &ignored) : 0;
    // Must outlive `fixed`, which VerQueryValueW points into this buffer.
    std::vector<unsigned char> data(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // Each step runs only if the one before it worked; after a failure the dialog's own text stays
    // in the version field.
    if (size && GetFileVersionInfoW(path, 0, size, data.data()) &&
        VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) && fixed)
      setText(IDC_VERSION, wide(formatVersion(fixed->dwProductVersionMS, fixed->dwProductVersionLS)));
    makeLinkControl(item(IDC_ABOUT_LINK), L"https://www.ashgrove-studios.example/");
    return true;
  }
};

}  // namespace

// The page classes are local to this source, so callers get them through these factories and
// handle them as Page.
std::unique_ptr<Page> makeProductivityPage() {
  return std::make_unique<ProductivityPage>();
}
std::unique_ptr<Page> makeGlideScrollPage() {
  return std::make_unique<GlideScrollPage>();
}
std::unique_ptr<Page> makeSettingsPage() {
  return std::make_unique<SettingsPage>();
}
std::unique_ptr<Page> makeAboutPage() {
  return std::make_unique<AboutPage>();
}

}  // namespace tarn
