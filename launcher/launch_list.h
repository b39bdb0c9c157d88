#pragma once

// The two start lists of Hopline (games and programs) as the program keeps them in memory:
// the lines of the list file, three per entry ("[name]", the file to start, its parameters).
// Portable: text is handled as the bytes of the system's ANSI code page, never converted.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hopline {

using Lines = std::vector<std::string>;

// Cuts file text into lines. A line ends at CR LF, a lone LF or a lone CR; a NUL byte ends
// the text. A final line without an end is still a line; text ending in a line end has no
// empty line after it. Lines are taken as they stand.
Lines splitLines(std::string_view text);

// The file image of `lines`: every line, the last one included, followed by CR LF.
std::string joinLines(const Lines& lines);

// "[" ... "]": the first character is '[' and the last is ']' (so "[" alone is not one).
bool isNameLine(std::string_view line);

// Where the entries lie in `lines`. An entry starts at a name line and takes it and the two
// lines after it (file and parameters) whatever they hold; lines outside any entry (stray
// lines of a hand-edited file) are skipped and kept. For a file the program wrote, entry i
// starts at line 3i.
std::vector<size_t> entryStarts(const Lines& lines);

struct Entry {
  std::string name;
  std::string file;
  std::string params;
};

// Entry `index` (0-based, list-box order), or nothing when there is no such entry. A file
// or parameters line missing at the end of the text reads as empty.
std::optional<Entry> entryAt(const Lines& lines, int index);

// The names shown in the list box and the submenu, in list order.
std::vector<std::string> entryNames(const Lines& lines);

// Appends the three lines of a new entry; empty and duplicate names are accepted.
void appendEntry(Lines& lines, const Entry& entry);

// Removes the lines of entry `index`; false when there is no such entry.
bool removeEntry(Lines& lines, int index);

// Rewrites the three lines of entry `index` (adding missing ones at the end of the text);
// false when there is no such entry.
bool replaceEntry(Lines& lines, int index, const Entry& entry);

// The name an added entry gets by default: the file name with its extension, no folder.
std::string fileNameOf(std::string_view path);

// A file line split for starting: `folder` before the last backslash or colon, `file` after
// it. A colon stays with its drive ("C:x.exe" runs in "C:"), and so does the backslash of a
// drive's root ("C:\x.exe" runs in "C:\"). No separator: empty folder, the whole line as file.
struct SplitPath {
  std::string folder;
  std::string file;
};
SplitPath splitFilePath(std::string_view line);

// What the shell is asked to open for entry `number` (1-based, the submenu position).
struct StartRequest {
  std::string file;    // what to open: an absolute file line whole, else the bare file name
  std::string params;  // command-line parameters, possibly empty
  std::string folder;  // working directory, empty for the current one
};
std::optional<StartRequest> startRequest(const Lines& lines, int number);

// Submenu items carry a start action for entries 1 to 10 only.
constexpr int kStartSlots = 10;
struct MenuEntry {
  std::string caption;
  int slot;  // 1..kStartSlots, or 0 for an item that starts nothing
};
std::vector<MenuEntry> submenuEntries(const Lines& lines);

// The editing state of one tab ("Games" or "Programms") over its list: the flows of the
// buttons Add, Delete, Change and OK on the lines in memory. The window shows what this says.
class ListTab {
 public:
  explicit ListTab(Lines lines = {}) : lines_(std::move(lines)) {}

  const Lines& lines() const { return lines_; }
  std::vector<std::string> names() const { return entryNames(lines_); }

  // -1 when no entry is open for change.
  int editIndex() const { return editIndex_; }

  // Add: `path` from the open dialog; `name` and `params` from the input boxes, nothing when
  // a box was cancelled (the name then defaults to the file's name, the parameters to "").
  void add(const std::string& path, const std::optional<std::string>& name,
           const std::optional<std::string>& params);

  // Delete with list-box selection `selected` (-1: none). Returns the selection afterwards:
  // the same index while an entry sits there, else -1.
  int remove(int selected);

  // Change: cancels any pending change, then opens entry `selected` (-1: none). Returns its
  // fields when one was opened; the window then fills and enables the fields.
  std::optional<Entry> change(int selected);

  // OK with the fields' texts. Returns false when no change was open (nothing happens).
  // An empty name or file deletes the entry; the change is closed either way.
  bool ok(const Entry& fields);

 private:
  Lines lines_;
  int editIndex_ = -1;
};

// A log line of a run: "OPEN  - " or "CLOSE - " and the locale's date and time text.
enum class LogEvent { Open, Close };
std::string logLine(LogEvent event, std::string_view dateTime);

// The text appended to the log for `event`: the line and its CR LF; the closing line is
// followed by one empty line.
std::string logRecord(LogEvent event, std::string_view dateTime);

// A value of "Settings.ini": only "1" is on.
inline bool settingIsOn(std::string_view value) {
  return value == "1";
}
inline const char* settingValue(bool on) {
  return on ? "1" : "0";
}

}  // namespace hopline
