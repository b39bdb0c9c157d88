/*
 * Makes the decisions behind the Copy and Save menu items from plain values, without touching the
 * clipboard or the disk. On the copy side an argument name is looked up in a constant table, and
 * the entry found steers both the gathering of records and the state character of the item. On the
 * save side a specification is split into words and checked; its mode and format then lead to the
 * target path, and that path goes into the label. Bad specifications, labels and file-type lines
 * leave through RaiseBadSaveSpec, while an unknown copy name or selection mode trips an assertion.
 */
#include "capture/app/copy_save_rules.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "capture/general/app_error.h"
#include "capture/general/format.h"
#include "capture/patterns/arle_crc.h"

namespace qlet::app {
namespace {

//                               name            appends text   rtf    bitmap
constexpr CopyArgument kCopyArguments[] = {
    {"PlainText", false, true, false, false},   {"AppPlainText", true, true, false, false},
    {"RTF", false, false, true, false},         {"AppRTF", true, false, true, false},
    {"All", false, true, true, true},           {"AppAll", true, true, true, false},
    {"Graphics", false, false, false, true},
    {"Table", false, true, true, false, CopyForm::Table},
    {"Reflowed", false, true, false, false, CopyForm::Reflowed},
};

// Line breaks are not blanks here, so a '\n' inside a specification stays part of its word.
bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The views point into `text`, so the caller's characters must outlive the result. Blanks are
// skipped before each word, so leading and repeated ones give no empty entry: "  append   text
// Stamp " gives three words.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  for (;;) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    if (text.empty()) return out;
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end])) ++end;
    out.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
}

std::string lowered(std::string_view word) {
  std::string out(word);
  // std::tolower is undefined for negative values other than EOF, which a signed char above 0x7F
  // would give without the cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// The match is exact, case included: "PlainText" is found, "plaintext" is not.
const CopyArgument& FindCopyArgument(std::string_view name) {
  for (const CopyArgument& argument : kCopyArguments)
    if (argument.name == name) return argument;
  QLET_ASSERT(false);  // a Copy item with an argument the action does not know
  return kCopyArguments[0];
}

std::uint32_t ClipboardCheck(std::string_view text) {
  return arleCrc({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void AccumulatedCopy::take(const CopyArgument& argument, std::span<const QOutChar> selection) {
  // Clearing comes before the early return below, so Graphics also drops what was copied earlier.
  if (!argument.appends) records.clear();
  if (!argument.text && !argument.rtf) return;
  // After the clear above this is 0 for a copy that replaces, so only an append to existing
  // records can gain a line break.
  const std::size_t earlier = records.size();
  records.insert(records.end(), selection.begin(), selection.end());
  if (earlier > 0) StartOnNewLine(records, earlier);
}

// Only the first line start at or after `from` is changed. The min keeps the iterator inside the
// vector when `from` exceeds the size, and a row that has breaks keeps its count: 0 becomes 1, 2
// stays 2.
void StartOnNewLine(std::vector<QOutChar>& records, std::size_t from) {
  const auto firstRow = std::find_if(records.begin() + std::ptrdiff_t(std::min(from, records.size())), records.end(),
                                     [](const QOutChar& record) { return record.isLineStart(); });
  if (firstRow != records.end() && firstRow->breaks == 0) firstRow->breaks = 1;
}

char CopyLabelState(const CopyArgument& argument, long mode, bool hasText, bool textMatches, bool rtfMatches) {
  if (argument.appends) {
    // A format the argument does not write counts as matching. AppRTF therefore depends on the RTF
    // check alone, while AppAll needs both.
    const bool onClipboard = (!argument.text || textMatches) && (!argument.rtf || rtfMatches);
    return onClipboard ? '+' : '.';
  }
  // Graphics needs no characters, so it is told apart by name: with mode 1 and no text it is
  // enabled while "All" is not.
  const bool graphics = argument.name == "Graphics";
  bool enabled = false;
  if (mode == 1 || mode == 3 || mode == 4 || mode == 6)
    enabled = hasText || graphics;
  else if (mode == 5)
    enabled = graphics;
  else if (mode == 2)
    enabled = hasText && !graphics;
  else
    QLET_ASSERT(false);  // a selection mode outside 1..6
  return enabled ? '+' : '.';
}

void RaiseBadSaveSpec(std::string_view spec, std::string_view reason) {
  Raise(kBadSaveSpec, spec, reason);
}

SaveSpec ParseSaveSpec(std::string_view spec) {
  const std::vector<std::string_view> parts = words(spec);
  if (parts.size() < 2) RaiseBadSaveSpec(spec, "must be >=2 arguments");
  SaveSpec out;
  const std::string mode = lowered(parts[0]);
  if (mode == "dialog")
    out.mode = SaveMode::Dialog;
  else if (mode == "over")
    out.mode = SaveMode::Over;
  else if (mode == "append")
    out.mode = SaveMode::Append;
  else
    RaiseBadSaveSpec(spec, Format("%s not in dialog|over|append", parts[0]));

  if (out.mode == SaveMode::Dialog) {
    // The key keeps its written case. `format` stays at its default, which the append test further
    // down ignores for a dialog.
    out.typesKey = std::string(parts[1]);
  } else {
    const std::string format = lowered(parts[1]);
    if (format == "text")
      out.format = SaveFormat::Text;
    else if (format == "rtf")
      out.format = SaveFormat::Rtf;
    else if (format == "bmp")
      out.format = SaveFormat::Bmp;
    else if (format == "gif")
      out.format = SaveFormat::Gif;
    else if (format == "table")
      out.format = SaveFormat::Table;
    else
      RaiseBadSaveSpec(spec, Format("%s not in text|rtf|bmp|gif|table", parts[1]));
  }
  for (std::size_t i = 2; i < parts.size(); ++i) {
    // Unlike mode and format, this word is compared with its case: "Stamp" passes, "stamp" raises.
    // Repeating it changes nothing.
    if (parts[i] != "Stamp") RaiseBadSaveSpec(spec, Format("%s incorrect (Stamp?)", parts[i]));
    out.stamp = true;
  }
  if (out.mode == SaveMode::Append && out.format != SaveFormat::Text)
    RaiseBadSaveSpec(spec, Format("append is not supported for %s", SaveExtension(out.format)));
  return out;
}

std::string_view SaveExtension(SaveFormat format) {
  switch (format) {
    case SaveFormat::Text:
      return ".txt";
    case SaveFormat::Rtf:
      return ".rtf";
    case SaveFormat::Bmp:
      return ".bmp";
    case SaveFormat::Gif:
      return ".gif";
    case SaveFormat::Table:
      return ".csv";
  }
  // Reached only for a value that is none of the enumerators, since the cases above all return.
  return ".txt";
}

StampTime LocalStampTime(std::int64_t secondsSince1970) {
  const std::time_t t = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
#ifdef _WIN32
  // The two functions take their arguments in opposite order: result first here, time first in the
  // POSIX one.
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  // std::tm counts years from 1900 and months from 0, so 126 and 2 become 2026 and 3.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string SaveTarget(std::string_view saveName, SaveFormat format, const std::optional<StampTime>& stamp) {
  // The colon counts as a separator, so "D:shot.old.bmp" splits into the folder "D:" and the name
  // "shot.old.bmp".
  const std::size_t nameStart = saveName.find_last_of("/\\:") == std::string_view::npos
                                    ? 0
                                    : saveName.find_last_of("/\\:") + 1;
  std::string_view folder = saveName.substr(0, nameStart);
  std::string_view name = saveName.substr(nameStart);
  // Only the name is searched for a dot, so "C:\my.dir\notes" keeps its folder whole. Just the
  // last extension goes: "shot.old.bmp" leaves "shot.old".
  if (const std::size_t dot = name.find_last_of('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  std::string target(folder);
  if (stamp)
    target += Format("%s %04d %02d %02d - %02d %02d %02d", name, stamp->year, stamp->month, stamp->day, stamp->hour,
                     stamp->minute, stamp->second);
  else
    target += name;
  target += SaveExtension(format);
  return target;
}

std::string SaveLabel(std::string_view label, const SaveSpec& spec, std::string_view specText,
                      std::string_view target, bool targetExists) {
  // A dialog label never reaches Format, so a percent sign in it stays as written.
  if (spec.mode == SaveMode::Dialog) return "+" + std::string(label);
  const std::size_t bar = label.find('|');
  if (bar == std::string_view::npos || label.find('|', bar + 1) != std::string_view::npos)
    RaiseBadSaveSpec(specText, "must be new title|append/overwrite title");
  const std::string_view variant = trimmed(targetExists ? label.substr(bar + 1) : label.substr(0, bar));
  // The test must come before Format sees the text. It covers the chosen variant only, so a too
  // wide field in the other one raises nothing until the target's existence selects it.
  if (!FormatFieldsWithin(variant))
    RaiseBadSaveSpec(specText, Format("label field wider than %d", int(kFormatFieldLimit)));
  return "+" + Format(variant, target);
}

std::vector<SaveFileType> ParseSaveFileTypes(std::string_view value, std::string_view specText) {
  std::vector<SaveFileType> types;
  while (!value.empty()) {
    // On the last line `end` is npos and substr takes the whole rest. A final '\n' adds no entry,
    // but a blank line between others has no semicolons and raises.
    const std::size_t end = value.find('\n');
    std::string_view line = value.substr(0, end);
    value = end == std::string_view::npos ? std::string_view() : value.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t first = line.find(';');
    // A missing first semicolon is passed on as npos, so the test below catches none and one
    // alike, and its second find catches a third.
    const std::size_t second = first == std::string_view::npos ? first : line.find(';', first + 1);
    if (second == std::string_view::npos || line.find(';', second + 1) != std::string_view::npos)
      RaiseBadSaveSpec(specText, "must be of 3 parts ;;");
    types.push_back({std::string(trimmed(line.substr(0, first))),
                     std::string(trimmed(line.substr(first + 1, second - first - 1))),
                     std::string(trimmed(line.substr(second + 1)))});
  }
  return types;
}

}  // namespace qlet::app
