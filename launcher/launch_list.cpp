/*
 * Keeps a start list as plain text lines and finds its entries by scanning, with no separate index
 * to hold in step. entryStarts() is the base: reading, removing and replacing an entry all go
 * through it, so they agree on what entry i is. startRequest() and submenuEntries() turn the lines
 * into what the shell and the menu need. ListTab adds the one piece of state, the index of the
 * entry being changed, and keeps it right when entries are removed.
 */
#include "launcher/launch_list.h"

#include <algorithm>
#include <utility>

namespace hopline {

Lines splitLines(std::string_view text) {
  if (size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  Lines lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Skips the LF of a CR LF pair, which would otherwise count as a second end and add an empty
    // line. "a\r\nb\rc" gives "a", "b", "c".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string joinLines(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

bool isNameLine(std::string_view line) {
  return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

std::vector<size_t> entryStarts(const Lines& lines) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < lines.size();) {
    if (isNameLine(lines[i])) {
      starts.push_back(i);
      // Jumps over the file and parameters lines, so one that looks like "[x]" is not taken for a
      // name. Lines "junk", "[A]", "[b]", "p", "[C]" give starts 1 and 4.
      i += 3;
    } else {
      ++i;
    }
  }
  return starts;
}

namespace {

std::optional<size_t> startOf(const Lines& lines, int index) {
  // Tested before the cast below, which would turn -1 into a huge number.
  if (index < 0) return std::nullopt;
  std::vector<size_t> starts = entryStarts(lines);
  if (static_cast<size_t>(index) >= starts.size()) return std::nullopt;
  return starts[index];
}

std::string lineOr(const Lines& lines, size_t at) {
  return at < lines.size() ? lines[at] : std::string();
}

}  // namespace

std::optional<Entry> entryAt(const Lines& lines, int index) {
  std::optional<size_t> start = startOf(lines, index);
  if (!start) return std::nullopt;
  // A name line has at least two characters, so size - 2 can't wrap; "[]" gives an empty name.
  const std::string& nameLine = lines[*start];
  return Entry{nameLine.substr(1, nameLine.size() - 2), lineOr(lines, *start + 1), lineOr(lines, *start + 2)};
}

std::vector<std::string> entryNames(const Lines& lines) {
  std::vector<std::string> names;
  for (size_t start : entryStarts(lines)) names.push_back(lines[start].substr(1, lines[start].size() - 2));
  return names;
}

void appendEntry(Lines& lines, const Entry& entry) {
  lines.push_back("[" + entry.name + "]");
  lines.push_back(entry.file);
  lines.push_back(entry.params);
}

bool removeEntry(Lines& lines, int index) {
  std::optional<size_t> start = startOf(lines, index);
  if (!start) return false;
  size_t end = std::min(*start + 3, lines.size());
  lines.erase(lines.begin() + *start, lines.begin() + end);
  return true;
}

bool replaceEntry(Lines& lines, int index, const Entry& entry) {
  std::optional<size_t> start = startOf(lines, index);
  if (!start) return false;
  // Pads a cut-off last entry with empty lines, so the three assignments stay in range.
  if (lines.size() < *start + 3) lines.resize(*start + 3);
  lines[*start] = "[" + entry.name + "]";
  lines[*start + 1] = entry.file;
  lines[*start + 2] = entry.params;
  return true;
}

std::string fileNameOf(std::string_view path) {
  size_t cut = path.find_last_of("\\:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

SplitPath splitFilePath(std::string_view line) {
  size_t cut = line.find_last_of("\\:");
  if (cut == std::string_view::npos) return {std::string(), std::string(line)};
  // A colon stays with its drive ("C:file" runs in "C:"), and so does the backslash of a
  // drive's root ("C:\file" runs in "C:\").
  size_t folderEnd = cut;
  // "C:\Games\a.exe" is cut at 8 and gives folder "C:\Games". "C:\a.exe" is cut at 2, right after
  // the colon, so the folder keeps its backslash: "C:\".
  if (line[cut] == ':' || (cut > 0 && line[cut - 1] == ':')) folderEnd = cut + 1;
  return {std::string(line.substr(0, folderEnd)), std::string(line.substr(cut + 1))};
}

std::optional<StartRequest> startRequest(const Lines& lines, int number) {
  std::optional<Entry> entry = entryAt(lines, number - 1);
  if (!entry) return std::nullopt;
  // A relative line such as "tools\a.exe" yields file "a.exe" and folder "tools".
  SplitPath split = splitFilePath(entry->file);
  // An absolute path is opened as it stands, so that a missing file is reported instead of
  // the shell finding a namesake on its search path; a relative one is opened in its folder.
  bool absolute = (entry->file.size() >= 3 && entry->file[1] == ':' && entry->file[2] == '\\') ||
                  entry->file.starts_with("\\\\");
  return StartRequest{absolute ? entry->file : split.file, entry->params, split.folder};
}

std::vector<MenuEntry> submenuEntries(const Lines& lines) {
  std::vector<MenuEntry> items;
  for (std::string& name : entryNames(lines)) {
    // Counted before the push, so the first item is 1; the eleventh and later ones get slot 0.
    int number = static_cast<int>(items.size()) + 1;
    items.push_back({std::move(name), number <= kStartSlots ? number : 0});
  }
  return items;
}

void ListTab::add(const std::string& path, const std::optional<std::string>& name,
                  const std::optional<std::string>& params) {
  appendEntry(lines_, {name ? *name : fileNameOf(path), path, params ? *params : std::string()});
}

int ListTab::remove(int selected) {
  if (!removeEntry(lines_, selected)) return -1;
  // The entry being changed may have moved or gone: its index no longer names it.
  if (editIndex_ == selected)
    editIndex_ = -1;
  else if (editIndex_ > selected)
    --editIndex_;
  return selected < static_cast<int>(entryStarts(lines_).size()) ? selected : -1;
}

std::optional<Entry> ListTab::change(int selected) {
  // Cleared first, so an invalid selection leaves no change open.
  editIndex_ = -1;
  std::optional<Entry> entry = entryAt(lines_, selected);
  if (entry) editIndex_ = selected;
  return entry;
}

bool ListTab::ok(const Entry& fields) {
  // remove() keeps this index in step with the list, so it still names the entry whose fields were
  // opened.
  if (editIndex_ < 0) return false;
  if (!fields.name.empty() && !fields.file.empty())
    replaceEntry(lines_, editIndex_, fields);
  else
    removeEntry(lines_, editIndex_);
  editIndex_ = -1;
  return true;
}

std::string logLine(LogEvent event, std::string_view dateTime) {
  // Both labels are eight characters wide, which lines up the dates in the log.
  return std::string(event == LogEvent::Open ? "OPEN  - " : "CLOSE - ") + std::string(dateTime);
}

std::string logRecord(LogEvent event, std::string_view dateTime) {
  std::string record = logLine(event, dateTime) + "\r\n";
  // The extra line end sets one run apart from the next.
  if (event == LogEvent::Close) record += "\r\n";
  return record;
}

}  // namespace hopline
