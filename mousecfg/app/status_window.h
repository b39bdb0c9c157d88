#pragma once

// The status window: the program's main window, a dialog with five tabbed pages, run
// modally by a loop of its own (so that Ctrl+PageUp and Ctrl+PageDown reach it wherever the
// focus is).
#include <array>
#include <memory>
#include <string>

#include "mousecfg/app/dialog.h"
#include "mousecfg/app/pages.h"

namespace tarn {

class StatusWindow : public Dialog {
 public:
  explicit StatusWindow(std::wstring helpFile) : helpFile_(std::move(helpFile)) {}
  // Shows the window and returns when it has been closed.
  void run();

  static constexpr int kPageCount = 5;

 private:
  bool onInitDialog() override;
  bool onCommand(int id, int code, HWND control) override;
  bool onNotify(NMHDR* header, LRESULT& result) override;
  bool onMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void onDestroy() override;

  void showPage(int index);
  void hidePage(int index);
  void selectTab(int index);  // as a click on the tab would
  void saveAll();
  void openHelp();
  void restorePosition();
  void savePosition();
  bool preTranslate(const MSG& message);

  std::wstring helpFile_;
  std::array<std::unique_ptr<Page>, kPageCount> pages_;
  int current_ = -1;
  float scale_ = 1.0f;
  bool secondPicture_ = false;
  bool closed_ = false;
};

}  // namespace tarn
