/*
 * Steps through a fixed row of pictures in a modal dialog. The position index_ is the only state:
 * the buttons change it, and show then brings the picture and both buttons into line with it.
 */
#include "mousecfg/app/quick_tour.h"

#include "mousecfg/app/dialog.h"
#include "mousecfg/app/picture_control.h"
#include "mousecfg/res/resource.h"

namespace tarn {

namespace {

// Resource numbers in the order shown. The length is computed from the array, so adding a picture
// takes only a new entry.
constexpr int kTourPictures[] = {182, 173, 174, 175, 176, 177, 178};
constexpr int kTourLength = int(sizeof kTourPictures / sizeof kTourPictures[0]);

class QuickTour : public Dialog {
 private:
  bool onInitDialog() override {
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG,
                 LPARAM(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_PROGRAM))));
    makePictureControl(item(IDC_TOUR_PICTURE));
    show();
    return true;
  }
  bool onCommand(int id, int code, HWND) override {
    if (code != BN_CLICKED) return false;
    // The limits are checked here as well as through disabled buttons, which keeps index_ within 0
    // to 6.
    if (id == IDC_TOUR_NEXT && index_ + 1 < kTourLength) {
      ++index_;
    } else if (id == IDC_TOUR_BACK && index_ > 0) {
      --index_;
    } else if (id == IDCANCEL) {
      end(IDCANCEL);
      return true;
    } else {
      return false;
    }
    show();
    return true;
  }
  void show() {
    setPicture(item(IDC_TOUR_PICTURE), kTourPictures[index_]);
    const bool back = index_ > 0, next = index_ + 1 < kTourLength;
    // Never leave the focus on a button that is being disabled.
    HWND focus = GetFocus();
    // On the last picture the focus moves from Next to Back, and on the first from Back to Cancel.
    // WM_NEXTDLGCTL also updates the default button, which SetFocus would not.
    if ((!back && focus == item(IDC_TOUR_BACK)) || (!next && focus == item(IDC_TOUR_NEXT)))
      SendMessageW(hwnd(), WM_NEXTDLGCTL, WPARAM(item(back ? IDC_TOUR_BACK : IDCANCEL)), TRUE);
    enable(IDC_TOUR_BACK, back);
    enable(IDC_TOUR_NEXT, next);
  }
  int index_ = 0;
};

}  // namespace

void runQuickTour(HWND owner) {
  QuickTour tour;
  tour.runModal(owner, IDD_QUICK_TOUR);
}

}  // namespace tarn
