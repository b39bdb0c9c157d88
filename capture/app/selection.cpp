#include "capture/app/selection.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>
#include <vector>

#include "capture/app/app_ids.h"
#include "capture/app/capture_popup.h"
#include "capture/app/commands.h"
#include "capture/app/font_smoothing.h"
#include "capture/app/popup_substitute.h"
#include "capture/app/screen_snapshot.h"
#include "capture/app/selection_rules.h"
#include "capture/app/settings_keys.h"
#include "capture/app/system_paths.h"
#include "capture/app/window_finding.h"
#include "capture/dialogs/window.h"
#include "capture/engine/qkle.h"
#include "capture/general/app_error.h"
#include "capture/general/format.h"
#include "capture/general/settings.h"
#include "capture/patterns/font_table.h"
#include "capture/patterns/qsize.h"
#include "capture/recognition/out_text.h"
#include "common/win32/unique_handle.h"

namespace qlet::app {
namespace {

enum Mode { kSmart = 1, kNative = 2, kRectangle = 3, kWindow = 4, kGraphics = 5, kScrolling = 6 };
enum EventKind { kHover = 1, kDrag = 2, kFinish = 3 };
enum Answer { kStop = 0, kContinue = 1, kNoDrag = 2, kSelectAgain = 3 };

// Cursor slots (resources 130..138) and the offset of each cursor's point from the pointer.
enum Slot {
  kNativeHover = 0,
  kNativeDrag = 1,
  kNativeBusy = 2,
  kRectangleHover = 3,
  kRectangleDrag = 4,
  kRectangleGrabbed = 5,
  kWindowHover = 6,
  kWindowGrabbed = 7,
  kSmartHover = 8,
  kSlots = 9
};
constexpr int kProbeDown[kSlots] = {5, 10, 10, 0, 0, 0, 0, 0, 5};

// Escape reaches the coat as a hot key too: a selection started by the hot key or a remote
// command runs while another program keeps the foreground and the keyboard focus.
constexpr int kEscapeHotKey = 0x5153;

POINT below(POINT p, Slot slot) {
  return {p.x, p.y + kProbeDown[slot]};
}

// Settles a window after a scroll: it repaints what the scroll uncovered before the copy.
void settle(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  GdiFlush();
  Sleep(30);
}

class LiveSelection : public Selection {
 public:
  LiveSelection(int mode, QKle& engine, CapturePopups& popups)
      : initialMode_(mode), mode_(mode), engine_(engine), popups_(popups) {}
  ~LiveSelection() override = default;

  void Run() override;
  void CancelIfHovering() override;
  void Cancel() override;

 private:
  // The coat: the screen's still picture over every monitor, taking the mouse.
  void openCoat();
  void closeCoat();
  POINT coatOrigin() const { return {coatArea_.left, coatArea_.top}; }
  POINT pointOf(const dialogs::Event& event) const;
  void showCursor(Slot slot);

  void mouseLoop();
  bool cancels(UINT message) const;
  int event(EventKind kind, POINT p, bool press);
  int smartOrNative(EventKind kind, POINT p);
  int rectangleEvent(EventKind kind, POINT p);
  int windowEvent(EventKind kind, POINT p);
  int finish(POINT p);

  void grabAndRecognise(const ScreenRect& area);
  QBitmap scrollingCopy(const ScreenRect& area);
  void saveForDebugging(const QBitmap& bitmap) const;
  // The popup for the selected records; true when the user asks for another selection.
  bool popup(std::vector<QOutChar> records, POINT p);

  // The highlight on the coat: the XOR frame and the characters.
  void drawFrame(HDC dc, const ScreenRect& frame) const;
  void showFrame(const ScreenRect& frame);
  void highlightCharacter(HDC dc, const QOutChar& c);
  void setHighlighted(std::vector<QOutChar> chars);
  void eraseHighlight();
  HFONT fontOf(const QOutChar& c);

  const int initialMode_;
  int mode_;
  QKle& engine_;
  CapturePopups& popups_;
  bool stop_ = false;
  bool hovering_ = false;

  std::unique_ptr<ScreenSnapshot> snapshot_;
  std::unique_ptr<PopupSubstitute> popupSubstitute_;
  ScreenRect coatArea_;
  dialogs::Window coat_;
  win32::WindowDc coatDc_;
  win32::UniqueBitmap frameBitmap_;
  win32::UniqueBrush frameBrush_;
  HCURSOR cursors_[kSlots] = {};
  HighlightMode highlightMode_{};
  std::map<std::pair<int, int>, win32::UniqueFont> fonts_;

  POINT press_{};
  NearFlag nearX_, nearY_;
  HWND target_ = nullptr;  // the window under the pointer (modes 4 and 6)
  ScreenRect grabRect_, selectionRect_;
  QBitmap bitmap_;
  std::vector<QOutChar> results_;       // in screen coordinates
  std::vector<QOutChar> nativeChosen_;  // the native selection's extract
  ScreenRect frame_;                    // the frame on the coat now
  std::vector<QOutChar> highlighted_;   // the characters highlighted now
};

void LiveSelection::Run() {
  SmoothingOff smoothing;
  if (smoothing.switched()) Sleep(250);  // the windows repaint without smoothing first
  snapshot_ = std::make_unique<ScreenSnapshot>();
  for (int slot = 0; slot < kSlots; ++slot)
    cursors_[slot] = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_SELECT_FIRST + slot));
  highlightMode_ = ParseHighlightMode(ReadHighlightMode());
  openCoat();
  mouseLoop();
  eraseHighlight();
  closeCoat();
  popups_.FinishCapturePopup();
  results_.clear();
  bitmap_.release();
}

void LiveSelection::CancelIfHovering() {
  if (hovering_) Cancel();
}

void LiveSelection::Cancel() {
  if (!coat_.handle()) return;
  stop_ = true;
  PostMessageA(coat_.handle(), WM_RBUTTONUP, 0, 0);
}

void LiveSelection::openCoat() {
  coatArea_ = snapshot_->area();
  if (ReadInt(kCapturePopup, 0) != 0) popupSubstitute_ = std::make_unique<PopupSubstitute>();
  const long height = ReadInt("Debug|CoatHeight", 0);
  if (height > 0) coatArea_.bottom = coatArea_.top + int(height);
  dialogs::WindowDescription d = dialogs::WindowDescription::OfKind("Coat");
  d.className = "Coat";
  d.exStyle = WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST;
  d.style = WS_POPUP;
  d.x = coatArea_.left, d.y = coatArea_.top, d.width = coatArea_.width(), d.height = coatArea_.height();
  coat_.On(WM_ERASEBKGND, [](dialogs::Event& e) {
    e.result = 1;
    e.handled = true;
  });
  coat_.On(WM_ACTIVATE, [this](dialogs::Event& e) {
    if (popupSubstitute_ && (LOWORD(e.wParam) == WA_ACTIVE || LOWORD(e.wParam) == WA_CLICKACTIVE))
      popupSubstitute_->show(*snapshot_);
  });
  coat_.On(WM_SETCURSOR, [](dialogs::Event& e) {
    e.result = TRUE;  // the selection sets the cursor itself
    e.handled = true;
  });
  coat_.OnPaint([this](HDC dc, const PAINTSTRUCT& paint) {
    const POINT origin = coatOrigin();
    snapshot_->paint(dc, origin,
                     {int(paint.rcPaint.left + origin.x), int(paint.rcPaint.top + origin.y),
                      int(paint.rcPaint.right + origin.x), int(paint.rcPaint.bottom + origin.y)});
    // What the picture covered of the highlight comes back, so that erasing it stays exact.
    drawFrame(dc, frame_);
    for (const QOutChar& c : highlighted_) highlightCharacter(dc, c);
  });
  coat_.Create(d);
  QLET_ASSERT(coat_.Running());
  coatDc_ = win32::WindowDc(coat_.handle());
  frameBitmap_.reset(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_FRAME_PATTERN)));
  frameBrush_.reset(frameBitmap_ ? CreatePatternBrush(frameBitmap_.get()) : CreateSolidBrush(RGB(255, 255, 255)));
  RegisterHotKey(coat_.handle(), kEscapeHotKey, 0, VK_ESCAPE);  // before the coat shows: Escape works at once
  SetWindowPos(coat_.handle(), HWND_TOPMOST, coatArea_.left, coatArea_.top, coatArea_.width(), coatArea_.height(),
               SWP_SHOWWINDOW);
  UpdateWindow(coat_.handle());
  SetForegroundWindow(coat_.handle());
  SetCapture(coat_.handle());
}

void LiveSelection::closeCoat() {
  UnregisterHotKey(coat_.handle(), kEscapeHotKey);
  ReleaseCapture();
  coatDc_.reset();
  coat_.Destroy();
  popupSubstitute_.reset();
}

POINT LiveSelection::pointOf(const dialogs::Event& event) const {
  const POINT origin = coatOrigin();
  return {GET_X_LPARAM(event.lParam) + origin.x, GET_Y_LPARAM(event.lParam) + origin.y};
}

void LiveSelection::showCursor(Slot slot) {
  if (cursors_[slot]) ::SetCursor(cursors_[slot]);
}

bool LiveSelection::cancels(UINT message) const {
  return message == WM_RBUTTONUP || (message == WM_KEYDOWN && coat_.event().wParam == VK_ESCAPE) ||
         (message == WM_HOTKEY && coat_.event().wParam == WPARAM(kEscapeHotKey));
}

// Hover until a press, drag until the release (a click drags on until the next release),
// finish; again from the hover when the popup asks for another selection.
void LiveSelection::mouseLoop() {
  POINT p{};
  GetCursorPos(&p);
  for (;;) {
    hovering_ = true;
    if (stop_ || event(kHover, p, false) == kStop) return;
    for (;;) {
      const UINT message = coat_.Next();
      if (message == dialogs::kWindowGone || message == WM_QUIT || stop_ || cancels(message)) return;
      if (message == WM_MOUSEMOVE) {
        p = pointOf(coat_.event());
        if (event(kHover, p, false) == kStop) return;
      } else if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        p = pointOf(coat_.event());
        break;
      }
    }
    hovering_ = false;
    press_ = p;
    const int pressed = event(kDrag, p, true);
    if (pressed == kStop) return;
    if (pressed != kNoDrag) {
      ClickTracker click;
      click.press(p.x, p.y);
      bool released = false;
      for (;;) {
        const UINT message = coat_.Next();
        if (message == dialogs::kWindowGone || message == WM_QUIT || cancels(message)) return;
        if (message == WM_MOUSEMOVE) {
          p = pointOf(coat_.event());
          if (!released) click.move(p.x, p.y);
          if (event(kDrag, p, false) == kStop) return;
        } else if (message == WM_LBUTTONUP) {
          p = pointOf(coat_.event());
          // A click goes on until the next release: a second click ends it.
          if (!click.click() || released) break;
          released = true;
        }
      }
    }
    if (event(kFinish, p, false) != kSelectAgain) return;
  }
}

int LiveSelection::event(EventKind kind, POINT p, bool press) {
  if (press) {
    nearX_.press(p.x);
    nearY_.press(p.y);
  } else if (kind == kDrag) {
    nearX_.move(p.x);
    nearY_.move(p.y);
  }
  if (mode_ != kNative) eraseHighlight();
  if (initialMode_ == kSmart && kind == kFinish && nearX_.isNear() && nearY_.isNear()) {
    // A smart selection that never left the press point takes the window under it.
    mode_ = kWindow;
    const WindowUnder under = FindWindowUnder(p);
    target_ = under.window;
    selectionRect_ = under.client;
  }
  switch (mode_) {
    case kSmart:
    case kNative:
      return smartOrNative(kind, p);
    case kRectangle:
    case kGraphics:
      return rectangleEvent(kind, p);
    default:
      return windowEvent(kind, p);
  }
}

int LiveSelection::smartOrNative(EventKind kind, POINT p) {
  if (mode_ == kSmart) {
    if (kind == kHover) {
      showCursor(kSmartHover);
      return kContinue;
    }
    // The first press decides: text under the pointer makes a native selection, else a
    // rectangle.
    const POINT probe = below(p, kSmartHover);
    const auto box = SmartProbeBox(probe.x, probe.y, FindWindowUnder(probe).client);
    bool text = false;
    if (box) {
      grabAndRecognise(*box);
      text = PointOnText(results_, probe.x, probe.y);
      grabRect_ = {};
    }
    mode_ = text ? kNative : kRectangle;
    if (mode_ == kRectangle) return rectangleEvent(kind, p);
  }
  if (kind == kHover) {
    showCursor(kNativeHover);
    return kContinue;
  }
  if (kind == kDrag) {
    const WindowUnder under = FindWindowUnder(p);
    if (under.client != grabRect_) {
      showCursor(kNativeBusy);
      grabAndRecognise(under.client);
    }
    showCursor(kNativeDrag);
    const POINT from = below(press_, kNativeHover), to = below(p, kNativeDrag);
    nativeChosen_ = NativeRange(results_, from.x, from.y, to.x, to.y);
    const QOutRect bounds = ::bounds(nativeChosen_);
    selectionRect_ = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    setHighlighted(nativeChosen_);
    return kContinue;
  }
  const bool again = popup(std::move(nativeChosen_), p);
  setHighlighted({});
  nativeChosen_.clear();
  if (initialMode_ == kSmart) mode_ = kSmart;
  return again ? kSelectAgain : kStop;
}

int LiveSelection::rectangleEvent(EventKind kind, POINT p) {
  if (kind == kHover) {
    showCursor(kRectangleHover);
    return kContinue;
  }
  if (kind == kFinish) return finish(p);
  showCursor(kRectangleDrag);
  selectionRect_ = Spanning(press_.x, press_.y, p.x, p.y);
  if (mode_ == kGraphics && (nearX_.isNear() || nearY_.isNear())) {
    const ScreenRect client = FindWindowUnder(p).client;
    if (nearX_.isNear()) selectionRect_.left = client.left, selectionRect_.right = client.right;
    if (nearY_.isNear()) selectionRect_.top = client.top, selectionRect_.bottom = client.bottom;
  }
  showFrame(selectionRect_);
  return kContinue;
}

int LiveSelection::windowEvent(EventKind kind, POINT p) {
  if (kind == kFinish) return finish(p);
  const WindowUnder under = FindWindowUnder(p);
  target_ = under.window;
  selectionRect_ = under.client;
  showFrame(selectionRect_);
  showCursor(kWindowHover);
  return kind == kDrag ? kNoDrag : kContinue;
}

int LiveSelection::finish(POINT p) {
  showCursor(mode_ == kWindow || mode_ == kScrolling ? kWindowGrabbed : kRectangleGrabbed);
  const ScreenRect area = Intersection(selectionRect_, snapshot_->area());
  grabRect_ = area;
  bitmap_ = mode_ == kScrolling ? scrollingCopy(area) : snapshot_->grab(area);
  saveForDebugging(bitmap_);
  results_.clear();
  if (mode_ != kGraphics && !bitmap_.isEmpty()) {
    results_ = engine_.recognize(bitmap_);
    ShiftToScreen(results_, area.left, area.top);
  }
  showFrame(area);
  setHighlighted(results_);
  const bool again = popup(results_, p);
  if (initialMode_ == kSmart) mode_ = kSmart;
  return again ? kSelectAgain : kStop;
}

void LiveSelection::grabAndRecognise(const ScreenRect& area) {
  grabRect_ = area;
  bitmap_ = snapshot_->grab(area);
  saveForDebugging(bitmap_);
  results_.clear();
  if (bitmap_.isEmpty()) return;
  results_ = engine_.recognize(bitmap_);
  const ScreenRect grabbed = Intersection(area, snapshot_->area());
  ShiftToScreen(results_, grabbed.left, grabbed.top);
}

// The scrolling copy takes its pages from the live screen: meanwhile the coat has a hole over
// the area, so that the window shows through as it scrolls while the coat keeps the mouse, the
// keyboard and the activation (hiding it would activate and focus the window underneath).
QBitmap LiveSelection::scrollingCopy(const ScreenRect& area) {
  QBitmap joined;
  if (!target_ || area.empty()) return joined;
  const POINT origin = coatOrigin();
  HRGN shape = CreateRectRgn(0, 0, coatArea_.width(), coatArea_.height());
  HRGN hole = CreateRectRgn(area.left - origin.x, area.top - origin.y, area.right - origin.x, area.bottom - origin.y);
  CombineRgn(shape, shape, hole, RGN_DIFF);
  DeleteObject(hole);
  SetWindowRgn(coat_.handle(), shape, TRUE);  // the window owns the region from now on
  const HWND target = target_;
  const auto scroll = [target](int how) { SendMessageA(target, WM_VSCROLL, MAKEWPARAM(how, 0), 0); };
  const PageSource source{[&] { scroll(SB_TOP), scroll(SB_PAGEUP), settle(target); },
                          [&] { scroll(SB_PAGEDOWN), settle(target); },
                          [&] { scroll(SB_PAGEUP), scroll(SB_TOP); },
                          [&] { return CopyLiveScreen(area); }};
  settle(target);
  std::vector<QBitmap> pages = CopyScrollingPages(source);
  settle(target);
  SetWindowRgn(coat_.handle(), nullptr, TRUE);
  if (pages.empty() || pages.front().isEmpty()) return joined;
  std::vector<const QBitmap*> stack;
  for (const QBitmap& page : pages) stack.push_back(&page);
  joined.stackVertically(stack);
  return joined;
}

bool LiveSelection::popup(std::vector<QOutChar> records, POINT p) {
  Capture capture;
  capture.text = RecordsToText(records, "\n");
  capture.records = std::move(records);
  capture.picture = &bitmap_;
  capture.pictureArea = grabRect_;
  capture.area = selectionRect_;
  capture.fonts = &engine_.fontTable();
  capture.created = std::int64_t(std::time(nullptr));
  // At the corner of the press point and the last pointer position, one pixel beyond.
  return popups_.ShowCapturePopup(std::move(capture), std::max(press_.x, p.x) + 1, std::max(press_.y, p.y) + 1);
}

void LiveSelection::saveForDebugging(const QBitmap& bitmap) const {
  if (bitmap.isEmpty() || ReadInt("Debug|SaveBitmap", 0) == 0) return;
  bitmap.saveBmp(Format("%s%03X%03X%02X.Bmp", TemporaryDirectory(), unsigned(std::rand() % 4096),
                        unsigned(std::rand() % 4096), unsigned(std::rand() % 256)));
}

// The frame's four edges, one pixel wide, XOR-ed with the pattern: drawing it twice erases it.
void LiveSelection::drawFrame(HDC dc, const ScreenRect& frame) const {
  if (frame.empty() || !dc) return;
  const int left = frame.left - coatArea_.left, top = frame.top - coatArea_.top;
  const int width = frame.width(), height = frame.height();
  win32::SelectedObject brush(dc, frameBrush_.get());
  PatBlt(dc, left, top, width, 1, PATINVERT);
  if (height > 1) PatBlt(dc, left, top + height - 1, width, 1, PATINVERT);
  if (height > 2) {
    PatBlt(dc, left, top + 1, 1, height - 2, PATINVERT);
    if (width > 1) PatBlt(dc, left + width - 1, top + 1, 1, height - 2, PATINVERT);
  }
}

void LiveSelection::showFrame(const ScreenRect& frame) {
  if (frame == frame_) return;
  drawFrame(coatDc_.get(), frame_);
  frame_ = frame;
  drawFrame(coatDc_.get(), frame_);
}

HFONT LiveSelection::fontOf(const QOutChar& c) {
  auto& font = fonts_[{c.fontNumber, c.sizeCode}];
  if (!font) {
    const QFontTable& table = engine_.fontTable();
    if (c.fontNumber >= table.count()) return nullptr;
    LogFont lf = table.record(c.fontNumber).desc.logFont;
    logFontSizeOf(c.sizeCode, GetDeviceCaps(coatDc_.get(), LOGPIXELSY), lf.height, lf.width);
    LOGFONTA win{};
    static_assert(sizeof win == sizeof lf);
    std::memcpy(static_cast<void*>(&win), &lf, sizeof win);
    font.reset(CreateFontIndirectA(&win));
  }
  return font.get();
}

void LiveSelection::highlightCharacter(HDC dc, const QOutChar& c) {
  const int x = c.x - coatArea_.left, y = c.y - coatArea_.top;
  switch (highlightMode_.kind) {
    case HighlightMode::Kind::Colour: {
      HFONT font = fontOf(c);
      if (!font) return;
      win32::SelectedObject selected(dc, font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, COLORREF(highlightMode_.colour));
      const char text = char(c.code);
      TextOutA(dc, x, y, &text, 1);
      return;
    }
    case HighlightMode::Kind::Reverse:
      // The still picture inverted, not the screen: boxes of neighbours that overlap stay
      // inverted once, and drawing a box again changes nothing.
      snapshot_->paintInverted(dc, coatOrigin(), {c.x, c.y, c.x + c.width, c.y + c.height});
      return;
    case HighlightMode::Kind::None:
      return;
    case HighlightMode::Kind::Invalid:
      QLET_ASSERT(false);
  }
}

// Characters leaving the set get their picture back from the still picture; characters
// entering it are highlighted. (The frame is always erased before the characters, so a
// restored box never takes frame pixels with it.) Only what changes is drawn.
void LiveSelection::setHighlighted(std::vector<QOutChar> chars) {
  const HighlightChange change = HighlightDifference(highlighted_, chars);
  const POINT origin = coatOrigin();
  const auto box = [](const QOutChar& c) { return ScreenRect{c.x, c.y, c.x + c.width, c.y + c.height}; };
  for (const QOutChar& c : change.leaving) snapshot_->paint(coatDc_.get(), origin, box(c));
  highlighted_.clear();
  for (const QOutChar& c : chars)
    if (c.isCharacter()) highlighted_.push_back(c);
  // Drawing a highlight again changes nothing, so the characters that stay are drawn again
  // where a restored neighbour's box took part of them.
  for (const QOutChar& c : highlighted_) {
    const bool touched = std::any_of(change.leaving.begin(), change.leaving.end(),
                                     [&](const QOutChar& gone) { return !Intersection(box(c), box(gone)).empty(); });
    const bool entering = std::any_of(change.entering.begin(), change.entering.end(), [&](const QOutChar& e) {
      return e.x == c.x && e.y == c.y && e.code == c.code && e.fontNumber == c.fontNumber;
    });
    if (touched || entering) highlightCharacter(coatDc_.get(), c);
  }
}

void LiveSelection::eraseHighlight() {
  showFrame({});
  setHighlighted({});
}

}  // namespace

std::unique_ptr<Selection> CreateSelection(int mode, QKle& engine, CapturePopups& popups) {
  QLET_ASSERT(mode >= kFirstSelectionMode && mode <= kLastSelectionMode);
  return std::make_unique<LiveSelection>(mode, engine, popups);
}

}  // namespace qlet::app
