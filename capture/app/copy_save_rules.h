#pragma once

// What Copy and Save decide without the clipboard or a dialog: the Copy arguments and their
// clipboard formats, the check values that tell whether the clipboard still holds our last
// copy, the Save item specifications, target file names and labels, and the file types of
// the Save As dialog.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "capture/recognition/out_char.h"

namespace qlet::app {

// The form a Copy gives the text: the rows as read, a table whose cells are set apart by tabs
// (with an RTF and an HTML table beside it), or paragraphs with their line breaks let go.
enum class CopyForm { Rows, Table, Reflowed };

// One Copy argument ("PlainText", "AppRTF", "Table", ...) and what it puts on the clipboard.
struct CopyArgument {
  std::string_view name;
  bool appends;  // adds the selection to the records copied before instead of replacing them
  bool text;     // CF_TEXT and CF_LOCALE
  bool rtf;      // "Rich Text Format" (with "HTML Format" beside it)
  bool bitmap;   // CF_BITMAP, the picture cut to the selection
  CopyForm form = CopyForm::Rows;
};
// The argument of that name; any other name is an internal error.
const CopyArgument& FindCopyArgument(std::string_view name);

// The check value of a text the program put on the clipboard: the arle CRC register of its
// bytes without the terminating zero.
std::uint32_t ClipboardCheck(std::string_view text);

// Everything copied since the last copy that did not append, and the check values of the
// last plain text and RTF text put on the clipboard. One per process.
struct AccumulatedCopy {
  std::vector<QOutChar> records;
  std::uint32_t textCheck = 0;
  std::uint32_t rtfCheck = 0;

  // Step one of a copy: a copy that does not append starts afresh; every argument but
  // Graphics (which copies no text) then takes the selection's records.
  void take(const CopyArgument& argument, std::span<const QOutChar> selection);
};

// A selection added after earlier text starts on a line of its own: the recognition puts no
// line break before a capture's first row, so without this the last word of one capture and
// the first of the next would run together. Gives the first row from `from` on one line
// break when it has none.
void StartOnNewLine(std::vector<QOutChar>& records, std::size_t from);

// The state character of a Copy item. The append arguments are enabled while the clipboard
// still holds our last copy (`textMatches`, `rtfMatches`: its CF_TEXT and "Rich Text Format"
// contents have the stored check values); the others by the selection mode `mode` and whether
// the selection holds a character. A mode outside 1..6 is an internal error.
char CopyLabelState(const CopyArgument& argument, long mode, bool hasText, bool textMatches, bool rtfMatches);

// The item argument of a Save item: "MODE FORMAT [Stamp]" or "dialog KEY [Stamp]".
enum class SaveMode { Dialog, Over, Append };
// Table: the text's table (TableOf) as comma-separated values.
enum class SaveFormat { Text, Rtf, Bmp, Gif, Table };
struct SaveSpec {
  SaveMode mode = SaveMode::Over;
  SaveFormat format = SaveFormat::Text;  // over and append
  std::string typesKey;                  // dialog: the settings key listing the file types
  bool stamp = false;                    // the capture time goes into the file name
};

// Identity of every error in a Save item's specification; formatted with the whole
// specification and the reason.
inline constexpr char kBadSaveSpec[] = "Incorrect menu item spec Save;%s - %s";
[[noreturn]] void RaiseBadSaveSpec(std::string_view spec, std::string_view reason);

// Parses a specification; raises kBadSaveSpec. Append with a format other than text is
// rejected here already, so that the item's label shows the error.
SaveSpec ParseSaveSpec(std::string_view spec);
// ".txt", ".rtf", ".bmp", ".gif", ".csv".
std::string_view SaveExtension(SaveFormat format);

// Local time of the capture, for the file name of a stamped save.
struct StampTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
StampTime LocalStampTime(std::int64_t secondsSince1970);
// The file a save writes: `saveName` with the format's extension in place of its own and,
// with a stamp, its file name part followed by the date and time.
std::string SaveTarget(std::string_view saveName, SaveFormat format, const std::optional<StampTime>& stamp);

// The Save item's label. Over and append: the label holds "new file|existing file"; the
// variant for `targetExists`, trimmed, formatted with the target name. Dialog: unchanged.
// Always enabled ("+" and the new label). Raises kBadSaveSpec for a label without exactly
// two variants, or whose variant writes a field wider than kFormatFieldLimit.
std::string SaveLabel(std::string_view label, const SaveSpec& spec, std::string_view specText,
                      std::string_view target, bool targetExists);

// One file type of the Save As dialog: a line "description; pattern; specification".
struct SaveFileType {
  std::string description, pattern, spec;
};
// The lines of a file-type key; a line that is not three parts raises kBadSaveSpec with the
// item's specification `specText`.
std::vector<SaveFileType> ParseSaveFileTypes(std::string_view value, std::string_view specText);

}  // namespace qlet::app
