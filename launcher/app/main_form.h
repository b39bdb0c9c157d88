#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "launcher/app/about_form.h"
#include "launcher/app/form.h"
#include "launcher/launch_list.h"

namespace hopline {

// TForm1, Hopline's main window: the tabs "Games", "Programms" and "Log", the tray icon and
// its popup menu. Lives hidden behind the tray icon; "Settings" shows it.
class MainForm : public form::Form {
 public:
  // `application` is the hidden application window that owns both forms.
  bool create(HINSTANCE instance, HWND application, AboutForm* about);

 private:
  // The twin controls and prompts of the tabs "Games" and "Programms".
  struct Tab {
    ListTab list;
    bool writable = true;  // false when its file could not be read at start-up
    const char* fileName;
    int listBox, name, file, params, add, remove, change, ok, choose;
    const char* namePrompt;
    const char* paramsPrompt;
    HMENU submenu = nullptr;
    int firstCommand;
  };

  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void formActivate() override;

  void FormCreate();
  bool FormCloseQuery();
  void WMTrayIcon(LPARAM event);
  void showPopupMenu(POINT at);
  void onMenuCommand(int id);

  // Part of both tabs.
  void RebuildLists();
  void addClick(Tab& tab);
  void deleteClick(Tab& tab);
  void changeClick(Tab& tab);
  void okClick(Tab& tab);
  void chooseFileClick(Tab& tab);
  void setFieldsOpen(const Tab& tab, bool open);
  void startEntry(const Tab& tab, int number);
  bool runOpenDialog(std::string& path);

  void CheckBox1Click();
  void CheckBox2Click();
  void Button12Click();
  void Button13Click();
  void Button15Click();
  void dragWindow();

  void addTrayIcon();
  void removeTrayIcon();
  void appendLog(LogEvent event);
  // Writes one key of Settings.ini at once; a failure is shown and the file keeps its content.
  void saveSetting(std::string_view key, bool on);
  std::filesystem::path appFile(const char* name) const { return appDir_ / name; }

  HWND application_ = nullptr;
  AboutForm* about_ = nullptr;
  std::filesystem::path appDir_;
  std::wstring exePath_;
  Tab games_;
  Tab programs_;
  win32::UniqueMenu popupMenu_;
  win32::UniqueFont boldFont_;
  win32::UniqueIcon trayIcon_;
  UINT taskbarCreated_ = 0;
  bool logEnabled_ = false;
  bool closed_ = false;
};

}  // namespace hopline
