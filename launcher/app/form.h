#pragma once

// A thin form layer over raw Win32: one window class per form, child controls made from a
// table of descriptions, and event handlers (named after their controls, as "Button2Click")
// bound to the controls' notifications. Texts are ANSI, like the program's files.
#include <windows.h>

#include <functional>
#include <map>
#include <span>
#include <string>

#include "common/win32/unique_handle.h"

namespace form {

enum class Kind { Button, CheckBox, Edit, ListBox, Label, Memo, PageControl, TabSheet };

// One child control. `parent` is 0 for the form itself or the id of a tab sheet; a tab sheet
// names its page control as parent. Coordinates are client pixels of the parent.
struct ControlLayout {
  Kind kind;
  int id;
  int parent;
  const char* caption;
  int x, y, width, height;
  DWORD style = 0;  // added to the kind's own styles
};

using Handler = std::function<void()>;

class Form {
 public:
  Form() = default;
  virtual ~Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Creates the borderless form window of class `className`, `width` x `height` client
  // pixels, centred on the screen, hidden. `owner` keeps it off the taskbar.
  bool create(HINSTANCE instance, const char* className, const char* caption, int width, int height,
              HWND owner);

  HWND handle() const { return window_.get(); }
  HWND control(int id) const;

  // Makes the controls of `layouts` in order, each in the form's font.
  void addControls(std::span<const ControlLayout> layouts);

  void onClick(int id, Handler handler) { clicks_[id] = std::move(handler); }
  // A mouse-button press on a page control's tab strip or on a free area of a tab sheet.
  void onMouseDown(int id, Handler handler) { mouseDowns_[id] = std::move(handler); }
  // Tool tip and hand cursor for a small button.
  void setHint(int id, const char* hint);
  void setFont(int id, HFONT font);

  // Check boxes behave like the platform's: setting the state by program runs the click
  // handler when the state changes.
  bool checked(int id) const;
  void setChecked(int id, bool on);

  std::string text(int id) const;
  void setText(int id, const std::string& text);
  void setEnabled(int id, bool enabled);

  // The page control shows the sheet of tab `index`.
  void selectPage(int pageControlId, int index);

 protected:
  // The form's own messages; the default handles notifications, painting of the bevel,
  // the cursor and activation.
  virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The form became the application's active form (not merely the active window again).
  virtual void formActivate() {}

  HINSTANCE instance() const { return instance_; }
  HFONT font() const { return font_.get(); }

 private:
  static LRESULT CALLBACK formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK sheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK pageControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR data);
  static void registerSheetClass(HINSTANCE instance);
  void mouseDown(int id);
  void showSelectedPage(HWND pageControl);

  HINSTANCE instance_ = nullptr;
  win32::UniqueWindow window_;
  win32::UniqueFont font_;
  HWND tooltip_ = nullptr;  // a child of the form: destroyed with it
  std::map<int, HWND> controls_;
  std::map<int, std::vector<HWND>> sheetsOf_;  // page control id -> its sheets in tab order
  std::map<int, Handler> clicks_;
  std::map<int, Handler> mouseDowns_;
  std::map<HWND, bool> handCursor_;
};

// Runs a modal input box captioned `caption` with `prompt` and `defaultText`. Returns the
// text entered, or `defaultText` when the user cancels (as the platform's input box does).
std::string inputBox(HWND owner, const char* caption, const char* prompt, const std::string& defaultText);

// Shows `text` in a modal error box captioned "Hopline".
void showError(HWND owner, const std::string& text);

// The system's message for a Win32 error code.
std::string systemMessage(DWORD error);

}  // namespace form
