#pragma once

// The dialog controls the program uses, each a thin view of one control of a framework
// dialog. A control object may go before its dialog: what it registered in the dialog's
// handler table (owner drawing, cursors, help) keeps what it needs by value.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/dialogs/window.h"

namespace qlet::dialogs {

// Cursor resource of link buttons, and the message that shows it (WM_USER + 96, posted
// from WM_SETCURSOR so that the system's own cursor choice comes first).
inline constexpr int kHandCursor = 178;
inline constexpr UINT kShowLinkCursor = WM_USER + 96;

class Control {
 public:
  Control(Window& dialog, int id) : dialog_(dialog.handle()), window_(GetDlgItem(dialog.handle(), id)), id_(id) {}
  HWND handle() const { return window_; }
  int id() const { return id_; }

 protected:
  HWND dialog_;
  HWND window_;
  int id_;
};

class Button : public Control {
 public:
  using Control::Control;
  void Enable(bool on) { EnableWindow(window_, on); }
  void Focus() { SendMessageA(dialog_, WM_NEXTDLGCTL, WPARAM(window_), TRUE); }
};

class CheckBox : public Control {
 public:
  CheckBox(Window& dialog, int id, bool initial);
  bool Checked() const;
  void Set(bool on);
};

// Radio buttons with the consecutive identifiers firstId .. firstId + count - 1.
class RadioGroup {
 public:
  RadioGroup(Window& dialog, int firstId, int count, int index);
  // The index of the checked button; -1 when none is.
  int Selected() const;
  void Select(int index);

 private:
  HWND dialog_;
  int firstId_, count_;
};

class Static : public Control {
 public:
  using Control::Control;
  void SetText(std::string_view text);
};

// A button drawn as an underlined link ("MS Sans Serif" 8 pt, blue 0xFF0000 when focused,
// dark blue 0x600000 otherwise), sized to its text, with the hand cursor (resource 178 of
// the executable) while the pointer is over it. `text` replaces the button's caption
// unless empty. Clicks arrive as usual (BN_CLICKED).
class LinkButton : public Control {
 public:
  LinkButton(Window& dialog, int id, std::string_view text = {});
};

// An owner-drawn list box (LBS_OWNERDRAWFIXED | LBS_HASSTRINGS in the resource) filled
// with `items`; `draw` paints one item (its text is items[itemID]).
class OwnerDrawnList : public Control {
 public:
  using DrawItem = std::function<void(const DRAWITEMSTRUCT& item, const std::string& text)>;
  OwnerDrawnList(Window& dialog, int id, std::vector<std::string> items, DrawItem draw);
  int Selected() const;
};

// A button that opens help context `context` (ShowHelp).
class HelpButton : public Control {
 public:
  HelpButton(Window& dialog, int id, long context);
};

// Keeps `window` where the user left it (window_position.h). The first time the window
// is shown (now, if it already is) a stored usable rectangle is applied; otherwise
// `defaultPlacement` runs and its result is stored. Every WM_MOVE stores the rectangle
// again.
void RememberPosition(Window& window, std::function<void(HWND)> defaultPlacement);

}  // namespace qlet::dialogs
