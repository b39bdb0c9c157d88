#pragma once

#include "launcher/app/form.h"

namespace hopline {

// TForm2, the about box: a borderless box with the program's picture and version. Shown
// without blocking; a click on the picture closes (hides) it.
class AboutForm : public form::Form {
 public:
  bool create(HINSTANCE instance, HWND owner);
  void show();

 private:
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Image1Click();

  win32::UniqueBitmap picture_;
  bool pressedOnImage_ = false;
};

}  // namespace hopline
