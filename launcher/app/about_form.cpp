/*
 * Runs a small about box with a framed picture and a version label. create() has to come first: it
 * makes the hidden window, loads the bitmap and adds the label. After that the same window is
 * shown and hidden again as often as needed, and the frame and picture are drawn in WM_PAINT, not
 * by child controls.
 */
#include "launcher/app/about_form.h"

#include <windowsx.h>

#include "launcher/app/hopline_ids.h"

namespace hopline {

namespace {

constexpr int kWidth = 246, kHeight = 175;
// In client pixels, 137 by 50: x from 54 up to 191 and y from 40 up to 90, the far edges excluded.
// Painting and hit testing share it.
constexpr RECT kImage1{54, 40, 54 + 137, 40 + 50};

}  // namespace

bool AboutForm::create(HINSTANCE instance, HWND owner) {
  if (!Form::create(instance, "TForm2", "About", kWidth, kHeight, owner)) return false;
  picture_.reset(static_cast<HBITMAP>(
      LoadImageA(instance, MAKEINTRESOURCEA(IDB_ABOUT), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
  static const form::ControlLayout kControls[] = {
      {form::Kind::Label, ID_LABEL7, 0, "v1.0 [10.06.2004]", 2, 110, kWidth - 4, 16, SS_CENTER},
  };
  addControls(kControls);
  return true;
}

void AboutForm::show() {
  ShowWindow(handle(), SW_SHOW);
  SetForegroundWindow(handle());
}

void AboutForm::Image1Click() {
  ShowWindow(handle(), SW_HIDE);
}

LRESULT AboutForm::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(handle(), &paint);
      RECT client;
      GetClientRect(handle(), &client);
      DrawEdge(dc, &client, EDGE_ETCHED, BF_RECT);
      RECT frame{kImage1.left - 2, kImage1.top - 2, kImage1.right + 2, kImage1.bottom + 2};
      DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
      // A bitmap that did not load leaves the frame empty; create() does not fail for it.
      if (picture_) {
        win32::UniqueMemoryDc memory(CreateCompatibleDC(dc));
        win32::SelectedObject selected(memory.get(), picture_.get());
        BitBlt(dc, kImage1.left, kImage1.top, kImage1.right - kImage1.left, kImage1.bottom - kImage1.top,
               memory.get(), 0, 0, SRCCOPY);
      }
      EndPaint(handle(), &paint);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Remembers where the press began, so that a release over the picture after a press
      // elsewhere is no click.
      pressedOnImage_ = PtInRect(&kImage1, at);
      return 0;
    }
    case WM_LBUTTONUP: {
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      bool click = pressedOnImage_ && PtInRect(&kImage1, at);
      pressedOnImage_ = false;
      if (click) Image1Click();
      return 0;
    }
    // Handled here because DefWindowProc would destroy the window, and show() would have nothing
    // left to show.
    case WM_CLOSE:
      ShowWindow(handle(), SW_HIDE);  // closing a secondary form hides it
      return 0;
  }
  return Form::handleMessage(message, wParam, lParam);
}

}  // namespace hopline
