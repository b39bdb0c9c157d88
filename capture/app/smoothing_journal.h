#pragma once

// The user's font smoothing comes back even when Q-Let dies during a selection. A selection
// switches smoothing off for its time (antialiased text never matches a monochrome pattern);
// the end guards put it back when the program ends on an error, but a process that is killed
// (from the Task Manager, by a fault no handler sees, by a power cut) runs nothing, and the
// desktop would stay without smoothing for good. So the setting the user had is written to a
// journal before it is switched off, and cleared only after it has been put back; whatever a
// journal still holds was left by a run that never ended its selection, and is put back at the
// next start (before anything else touches smoothing) and before the next selection switches.
//
// The journal is "Run|Font Smoothing" in the settings file: "FLAG TYPE CONTRAST" in decimal
// ("1 2 1400": on, ClearType, contrast 1400); empty or missing when nothing is switched. A
// journal that does not read so is logged and cleared, and restores nothing.
//
// Single-threaded, like the settings store it writes through.
#include <optional>
#include <string>
#include <string_view>

namespace qlet::app {

struct FontSmoothing {
  bool on = false;
  unsigned type = 0;      // SPI_GETFONTSMOOTHINGTYPE: 1 standard, 2 ClearType (0: not reported)
  unsigned contrast = 0;  // SPI_GETFONTSMOOTHINGCONTRAST: 1000 to 2200 (0: not reported)
  bool operator==(const FontSmoothing&) const = default;
};

// The desktop's smoothing (the Win32 one is SystemParametersInfo, font_smoothing.h).
class SmoothingSetting {
 public:
  virtual ~SmoothingSetting() = default;
  virtual FontSmoothing current() = 0;
  // Stores all three for the user's session (as the control panel would) and repaints.
  virtual void apply(const FontSmoothing& smoothing) = 0;
};

// The journal's text of `smoothing`, and back; nothing when `text` is damaged.
std::string JournalText(const FontSmoothing& smoothing);
std::optional<FontSmoothing> ParseJournal(std::string_view text);

// Puts back what the journal holds and clears it; true when there was something to put back.
bool RestoreFromJournal(SmoothingSetting& setting);

// Smoothing off for the lifetime of the object, when it is on. The destructor (or restore(),
// for the end guards) puts the saved setting back and then clears the journal. `setting`
// must outlive the object.
class SmoothingSwitch {
 public:
  explicit SmoothingSwitch(SmoothingSetting& setting);
  ~SmoothingSwitch() { restore(); }
  SmoothingSwitch(const SmoothingSwitch&) = delete;
  SmoothingSwitch& operator=(const SmoothingSwitch&) = delete;

  // Whether smoothing was on and was switched off (and is not back yet).
  bool switched() const { return switched_; }
  // Puts the saved setting back once; later calls do nothing.
  void restore();

 private:
  SmoothingSetting& setting_;
  FontSmoothing saved_;
  bool switched_ = false;
};

}  // namespace qlet::app
