#pragma once

// A thin dialog layer over raw Win32: one class per dialog, the window procedure forwards to
// virtual members, and helpers read and write controls by number (the data exchange of the
// pages). A Dialog object must outlive its window.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/win32/unique_handle.h"

namespace tarn {

// UTF-8 (the portable core's texts) to the controls' UTF-16 and back.
std::wstring wide(std::string_view utf8);
std::string narrowUtf8(std::wstring_view text);

class Dialog {
 public:
  Dialog() = default;
  virtual ~Dialog() = default;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  HWND hwnd() const { return hwnd_; }

  // Runs dialog `templateId` modally; returns what end() was given (-1 if it could not open).
  INT_PTR runModal(HWND owner, int templateId);
  // Creates a modeless dialog from a template in memory (the pages).
  HWND createIndirect(HWND parent, const DLGTEMPLATE* dialogTemplate);
  // Creates a modeless dialog from a resource.
  HWND createModeless(HWND owner, int templateId);

 protected:
  virtual bool onInitDialog() { return true; }  // true: the system sets the focus
  virtual bool onCommand(int /*id*/, int /*code*/, HWND /*control*/) { return false; }
  virtual bool onNotify(NMHDR* /*header*/, LRESULT& /*result*/) { return false; }
  // Every other message; true when handled, with the message's result in `result`.
  virtual bool onMessage(UINT /*message*/, WPARAM, LPARAM, LRESULT& /*result*/) { return false; }
  virtual void onDestroy() {}

  // Closes a modal dialog with `result`, or destroys a modeless one.
  void end(INT_PTR result);

  HWND item(int id) const { return GetDlgItem(hwnd_, id); }
  std::wstring text(int id) const;
  void setText(int id, std::wstring_view text) const;
  bool checked(int id) const;
  void setChecked(int id, bool on) const;
  void enable(int id, bool on) const;
  // Drop-down lists whose items carry values.
  void comboAdd(int id, const wchar_t* text, LPARAM value) const;
  bool comboSelectValue(int id, LPARAM value) const;  // false: no item carries it, none selected
  std::optional<LPARAM> comboSelectedValue(int id) const;
  void spinRange(int id, int low, int high) const;
  void message(const wchar_t* text, UINT flags) const;

 private:
  static INT_PTR CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void useCyrillicFont();

  HWND hwnd_ = nullptr;
  bool modal_ = false;
  win32::UniqueFont font_;
};

// Resizes a window by `factor` and, for a child when `move` is set, moves it by the same
// factor in its parent.
void scaleWindow(HWND window, float factor, bool move);
// Resizes a window in place and scales every direct child within it.
void scaleWithChildren(HWND window, float factor);

// Message boxes of this program are captioned with its name.
inline constexpr wchar_t kCaption[] = L"TarnCfg";
std::wstring loadString(int id);

}  // namespace tarn
