/*
 * Switches font smoothing off for a while and puts it back, keeping the earlier state as text in
 * the settings store in between. The constructor first undoes what an earlier run left behind,
 * then journals the current state and switches off; restore() applies the saved state and empties
 * the journal. A non-empty journal thus means that a restoration is still due.
 */
#include "capture/app/smoothing_journal.h"

#include <charconv>
#include <vector>

#include "capture/general/log.h"
#include "capture/general/settings.h"

namespace qlet::app {
namespace {

LogChannel smoothingLog("Font Smoothing", "SMOOTH ");

constexpr unsigned kMaxType = 2, kMaxContrast = 2200;

// Absolute paths: the end guards may run while a menu's base template is pushed.
std::string journalPath(std::string_view mode) {
  return "|" + StoreFile() + "|Run|" + std::string(mode) + "Font Smoothing";
}

std::string readJournal() { return ReadString(journalPath("?") + "|"); }
void writeJournal(std::string_view text) { WriteString(journalPath(""), text); }

}  // namespace

std::string JournalText(const FontSmoothing& smoothing) {
  return std::to_string(smoothing.on ? 1 : 0) + " " + std::to_string(smoothing.type) + " " +
         std::to_string(smoothing.contrast);
}

// Accepts exactly three numbers within their limits: "1 2 1400" gives on, type 2, contrast 1400,
// while "1 2" or "2 0 0" gives nothing.
std::optional<FontSmoothing> ParseJournal(std::string_view text) {
  std::vector<unsigned> numbers;
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  while (at != end) {
    if (*at == ' ') {
      ++at;
      continue;
    }
    unsigned number = 0;
    const auto [next, error] = std::from_chars(at, end, number);
    // Signs, overflowing numbers and trailing characters as in "12x" reject the whole text.
    if (error != std::errc() || (next != end && *next != ' ')) return std::nullopt;
    numbers.push_back(number);
    at = next;
  }
  if (numbers.size() != 3 || numbers[0] > 1 || numbers[1] > kMaxType || numbers[2] > kMaxContrast) return std::nullopt;
  return FontSmoothing{numbers[0] == 1, numbers[1], numbers[2]};
}

bool RestoreFromJournal(SmoothingSetting& setting) {
  const std::string text = readJournal();
  if (text.empty()) return false;
  const std::optional<FontSmoothing> saved = ParseJournal(text);
  if (!saved) {
    WriteLog(smoothingLog, "damaged journal \"" + text + "\" ignored\n");
  } else {
    setting.apply(*saved);
    WriteLog(smoothingLog, "restored " + text + ", left switched off by an earlier run\n");
  }
  // Emptied after the apply, so an interruption keeps the record; a damaged one goes too, or each
  // start would meet it again.
  writeJournal("");
  return saved.has_value();
}

SmoothingSwitch::SmoothingSwitch(SmoothingSetting& setting) : setting_(setting) {
  RestoreFromJournal(setting_);
  const FontSmoothing now = setting_.current();
  if (!now.on) return;
  saved_ = now;
  // Written before the switch-off, so no moment exists with smoothing off and unrecorded.
  writeJournal(JournalText(saved_));
  switched_ = true;
  setting_.apply({false, saved_.type, saved_.contrast});
}

void SmoothingSwitch::restore() {
  if (!switched_) return;
  switched_ = false;
  setting_.apply(saved_);
  writeJournal("");
}

}  // namespace qlet::app
