#pragma once

// What a capture offers: the named action objects behind the items of the capture popup, the
// finished capture they work on, and the feature announcements of the menus. The main window
// owns the actions for the whole run and a selection for one capture.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "capture/app/selection_rules.h"
#include "capture/patterns/bitmap.h"
#include "capture/recognition/out_char.h"

class QFontTable;

namespace qlet::app {

using CommandSink = std::function<void(int code)>;

// A finished selection as the actions see it. It lives from the popup's opening until the
// chosen action's Execute has run (the selection frees it after that).
struct Capture {
  std::vector<QOutChar> records;  // the selected records, screen coordinates (may be empty)
  const QBitmap* picture = nullptr;  // the grabbed picture (empty for areas below 5 x 5)
  ScreenRect pictureArea;            // where the picture lies on the screen
  ScreenRect area;                   // the selection rectangle on the screen (within pictureArea)
  std::string text;                  // the records as plain text, lines separated by "\n"
  const QFontTable* fonts = nullptr;  // the loaded database's font table (RTF, fonts); may be null
  std::int64_t created = 0;          // when the popup opened, seconds since 1970 (0: not known)
  bool selectAgain = false;          // set by an action's Prepare: another selection follows
};

// One action of the capture popup ("Control", "Copy", ...). Every item of the popup names an
// action and gives it an argument (its third field in the settings).
class CaptureAction {
 public:
  explicit CaptureAction(std::string_view name) : name_(name) {}
  virtual ~CaptureAction() = default;
  CaptureAction(const CaptureAction&) = delete;
  CaptureAction& operator=(const CaptureAction&) = delete;
  std::string_view name() const { return name_; }

  // The item's state character, then optionally a new label: '+' enabled, '.' greyed, '-'
  // disabled but not greyed. Default: "+" (enabled, label unchanged).
  virtual std::string Label(std::string_view label, std::string_view argument, const Capture& capture);
  // Runs as soon as the item is chosen, while the selection and its highlight are on screen.
  virtual void Prepare(Capture& capture, std::string_view argument);
  // Runs after the selection has left the screen. Default: an internal error (an action that
  // can be chosen has an Execute of its own).
  virtual void Execute(Capture& capture, std::string_view argument);
  // Whether choosing the item records its use time. Default: true.
  virtual bool CountsAsUse(std::string_view argument);

 private:
  std::string name_;
};

using CaptureActions = std::vector<std::unique_ptr<CaptureAction>>;

// The actions in popup order: Control, Copy, Fontex, Search, InetBrowse, InetMail, Count,
// Sum, Email, Save, Ad, Dict.
CaptureActions MakeCaptureActions(const CommandSink& sink);
// The action of that name; null when there is none.
CaptureAction* FindAction(const CaptureActions& actions, std::string_view name);

// Announces a feature that the program does not have yet ("Pdf", "Scanned", "Automation"):
// the Ad action's Execute.
void AnnounceFeature(std::string_view name);

// A running selection: it covers the screen, grabs and recognises, and opens the popup
// (CreateSelection, selection.h).
class Selection {
 public:
  virtual ~Selection() = default;
  // Runs the selection(s) until the user cancels or the popup ends.
  virtual void Run() = 0;
  // Ends a selection that is still in its hover phase (the hot key released); nothing once a
  // button was pressed.
  virtual void CancelIfHovering() = 0;
  // Ends the selection in any phase, without a popup (the program is asked to end).
  virtual void Cancel() = 0;
};

}  // namespace qlet::app
