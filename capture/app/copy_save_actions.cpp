/*
 * Implements the Copy and Save actions of the capture menu. For both, Label works out the state of
 * a menu item from the argument, and Execute parses the same argument again and does the work.
 * Each object keeps state between captures: Copy its accumulated records and the checks of what it
 * last placed, Save the last file name. Copy writes all its formats in one opening of the
 * clipboard; Save derives a target path and picks a writer by mode and format.
 */
#include "capture/app/copy_save_actions.h"

#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <ctime>
#include <optional>

#include "capture/app/clipboard.h"
#include "capture/app/commands.h"
#include "capture/app/copy_save_rules.h"
#include "capture/app/saved_file.h"
#include "capture/app/settings_keys.h"
#include "capture/general/app_error.h"
#include "capture/general/format.h"
#include "capture/general/settings.h"
#include "capture/patterns/gif.h"
#include "capture/recognition/out_table.h"
#include "capture/recognition/out_text.h"

namespace qlet::app {
namespace {

// A capture without fonts gets an empty lookup, so the RTF and HTML writers can be called either
// way.
RtfFontLookup fontsOf(const Capture& capture) {
  return capture.fonts ? rtfFontLookup(*capture.fonts) : RtfFontLookup();
}

// Compares checks, not texts. A clipboard that cannot be opened or lacks the format counts as not
// matching.
bool clipboardHolds(UINT format, std::uint32_t check) {
  const std::optional<std::string> text = ReadClipboardText(format);
  return text && ClipboardCheck(*text) == check;
}

// The checks stored by Execute are what the next Label compares with the clipboard, so one object
// must serve successive captures.
class CopyAction : public CaptureAction {
 public:
  CopyAction() : CaptureAction("Copy") {}

  std::string Label(std::string_view, std::string_view argument, const Capture& capture) override {
    const CopyArgument& copy = FindCopyArgument(argument);
    const bool hasText = std::any_of(capture.records.begin(), capture.records.end(),
                                     [](const QOutChar& r) { return r.isCharacter(); });
    // The clipboard is opened only for an appending copy that uses this format; the short circuit
    // spares the other items a read.
    const bool textMatches = copy.appends && copy.text && clipboardHolds(CF_TEXT, copied_.textCheck);
    const bool rtfMatches = copy.appends && copy.rtf && clipboardHolds(RtfClipboardFormat(), copied_.rtfCheck);
    return std::string(1, CopyLabelState(copy, ReadInt(kSelectionMode, kDefaultSelectionMode), hasText, textMatches, rtfMatches));
  }

  void Execute(Capture& capture, std::string_view argument) override {
    const CopyArgument& copy = FindCopyArgument(argument);
    // From here on the texts are built from copied_.records, not capture.records, so that an
    // appending copy can place the earlier records too.
    copied_.take(copy, capture.records);
    // All formats must go through this one writer: opening a second would empty the clipboard and
    // lose those already placed.
    ClipboardWriter clipboard(ClipboardOwner());
    if (!clipboard.opened()) return;
    // Built once, so that the RTF, HTML and tab-separated forms show the same cells.
    const OutTable table = copy.form == CopyForm::Table ? TableOf(copied_.records) : OutTable();
    if (copy.rtf) {
      const RtfFontLookup fonts = fontsOf(capture);
      const bool asTable = copy.form == CopyForm::Table;
      const std::string rtf = asTable ? TableToRtf(table, fonts) : RecordsToRtf(copied_.records, fonts);
      clipboard.putText(RtfClipboardFormat(), rtf);
      // The check is taken over the very string that was placed, since Label computes its own from
      // the text read back.
      copied_.rtfCheck = ClipboardCheck(rtf);
      clipboard.putText(HtmlClipboardFormat(), asTable ? TableToHtml(table, fonts) : RecordsToHtml(copied_.records, fonts));
    }
    if (copy.text) {
      // CF_LOCALE tells Windows which code page to use when it converts CF_TEXT to Unicode for a
      // program that asks for it.
      clipboard.putLocale(GetUserDefaultLCID());
      std::string text;
      switch (copy.form) {
        case CopyForm::Rows:
          text = RecordsToText(copied_.records, "\r\n");
          break;
        case CopyForm::Table:
          text = TableToTsv(table, "\r\n");
          break;
        case CopyForm::Reflowed:
          text = ReflowedText(copied_.records, "\r\n");
          break;
      }
      clipboard.putText(CF_TEXT, text);
      // The new forms set their Unicode text themselves, as programs that paste tables read it.
      if (copy.form != CopyForm::Rows) clipboard.putUnicodeText(text);
      copied_.textCheck = ClipboardCheck(text);
    }
    if (copy.bitmap) {
      // The picture was grabbed at the selection's top-left corner.
      // The selection inside the picture (a native selection's picture is its whole window).
      const ScreenRect& area = capture.area;
      const ScreenRect& grabbed = capture.pictureArea.empty() ? area : capture.pictureArea;
      // Screen coordinates become picture coordinates: a selection at left 130 in a picture
      // grabbed from 100 starts at column 30. Without a pictureArea both offsets are 0.
      const int left = area.left - grabbed.left, top = area.top - grabbed.top;
      clipboard.putBitmap(CutToDeviceBitmap(capture.picture, {left, top, left + area.width(), top + area.height()}));
    }
  }

 private:
  AccumulatedCopy copied_;
};

// The result keeps its trailing slash, so a file name can be appended directly; it is empty when
// the path has no slash.
std::string programFolder() {
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  const std::size_t slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

std::int64_t now() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

// The Save As dialog of a "dialog KEY" item: the file types listed in the key; on OK the
// chosen name and the file type's own specification. Nothing when the user cancels.
struct DialogChoice {
  std::string fileName;
  std::string spec;
  int typeNumber = 0;  // from 1, as the dialog counts
};
std::optional<DialogChoice> askSaveAs(const SaveSpec& spec, std::string_view specText, const std::string& saveName) {
  const std::vector<SaveFileType> types = ParseSaveFileTypes(ReadString(Format("%s|", spec.typesKey)), specText);
  // The dialog expects pairs of zero-terminated strings with one more zero at the end. The zeros
  // are added as characters, because a string literal would stop at the first one.
  std::string filter;
  for (const SaveFileType& type : types) {
    filter += type.description;
    filter += '\0';
    filter += type.pattern;
    filter += '\0';
  }
  filter += '\0';
  // For "C:\docs\a.txt" the folder is "C:\docs\" and the name "a.txt". The colon also splits a
  // name such as "C:a.txt".
  const std::size_t slash = saveName.find_last_of("\\/:");
  const std::string folder = slash == std::string::npos ? std::string() : saveName.substr(0, slash + 1);
  char name[512] = {};
  // The copy adds no terminator; the zeroed array and the limit of 511 characters guarantee one.
  // The dialog writes its answer into the same buffer.
  saveName.copy(name, sizeof name - 1, slash == std::string::npos ? 0 : slash + 1);
  const std::string title = ReadString("`Message|SaveAsTitle");

  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = ClipboardOwner();
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name;
  dialog.nMaxFile = sizeof name;
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.c_str();
  // OFN_NOCHANGEDIR keeps the process's current directory, which the dialog would otherwise move
  // to the folder the user browsed.
  dialog.Flags = OFN_ENABLESIZING | OFN_NOTESTFILECREATE | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!GetSaveFileNameA(&dialog)) return std::nullopt;
  const int number = static_cast<int>(dialog.nFilterIndex);
  // The index counts filter pairs from 1, so types and filter must stay in the same order: number
  // 2 is types[1].
  QLET_ASSERT(number >= 1 && std::size_t(number) <= types.size());
  return DialogChoice{name, types[std::size_t(number - 1)].spec, number};
}

// saveName_ starts from the settings, with capture.txt in the program's folder as the default. A
// dialog choice replaces it, and every later target is derived from it.
class SaveAction : public CaptureAction {
 public:
  SaveAction()
      : CaptureAction("Save"), saveName_(ReadString(Format("Options|Save Capture As|%s", programFolder() + "capture.txt"))) {}

  std::string Label(std::string_view label, std::string_view argument, const Capture& capture) override {
    const SaveSpec spec = ParseSaveSpec(argument);
    // The target is unknown until the user has chosen, so there is no path to show or look up yet.
    if (spec.mode == SaveMode::Dialog) return SaveLabel(label, spec, argument, {}, false);
    const std::string target = targetOf(spec, capture);
    return SaveLabel(label, spec, argument, target, FileExists(target));
  }

  void Execute(Capture& capture, std::string_view argument) override {
    SaveSpec spec = ParseSaveSpec(argument);
    std::string specText(argument);
    if (spec.mode == SaveMode::Dialog) {
      const std::optional<DialogChoice> choice = askSaveAs(spec, argument, saveName_);
      if (!choice) return;
      // The name is remembered and stored before anything is written, so the next dialog starts
      // from it even if the write fails.
      saveName_ = choice->fileName;
      WriteString("Options|Save Capture As", saveName_);
      specText = choice->spec;
      // From here the chosen type's specification replaces the menu item's. It must itself be able
      // to name a target, which another dialog specification cannot.
      spec = ParseSaveSpec(specText);
      if (spec.mode == SaveMode::Dialog) RaiseBadSaveSpec(specText, "dialog not in over|append");
      // Choosing the second file type stamps "Action|Save2Time".
      WriteInt(Format("Action|Save%dTime", choice->typeNumber), long(now()));
    }
    const std::string target = targetOf(spec, capture);
    if (spec.mode == SaveMode::Append) {
      // Works on a copy, because StartOnNewLine changes the records and the capture should stay as
      // it was. An empty or new file needs no line break first.
      std::vector<QOutChar> records = capture.records;
      if (FileHasContent(target)) StartOnNewLine(records, 0);
      AppendFileSafely(target, RecordsToText(records, "\r\n"));
      return;
    }
    const std::string text = RecordsToText(capture.records, "\r\n");
    switch (spec.format) {
      case SaveFormat::Text:
        WriteFileSafely(target, std::string_view(text));
        break;
      case SaveFormat::Rtf:
        // The temporary string lives until the end of the full expression, so the view stays valid
        // throughout the write.
        WriteFileSafely(target, std::string_view(RecordsToRtf(capture.records, fontsOf(capture))));
        break;
      case SaveFormat::Bmp:
        // A capture without a picture writes no file.
        if (capture.picture && !capture.picture->isEmpty()) capture.picture->saveBmp(target);
        break;
      case SaveFormat::Gif:
        if (capture.picture && !capture.picture->isEmpty()) saveGif(*capture.picture, target);
        break;
      case SaveFormat::Table:
        WriteFileSafely(target, std::string_view(TableToCsv(TableOf(capture.records))));
        break;
    }
  }

 private:
  std::string targetOf(const SaveSpec& spec, const Capture& capture) const {
    std::optional<StampTime> stamp;
    // The capture's own time is preferred, so the stamped name Label checks and the one Execute
    // writes agree even if the menu stays open for a while. A zero time falls back to the present.
    if (spec.stamp) stamp = LocalStampTime(capture.created ? capture.created : now());
    return SaveTarget(saveName_, spec.format, stamp);
  }

  std::string saveName_;
};

}  // namespace

// Each call gives an object with its own accumulated copy, so an append continues only within the
// same object.
std::unique_ptr<CaptureAction> MakeCopyAction() {
  return std::make_unique<CopyAction>();
}
// The saved name is read from the settings here, once; later changes to that setting made
// elsewhere do not reach the object.
std::unique_ptr<CaptureAction> MakeSaveAction() {
  return std::make_unique<SaveAction>();
}

}  // namespace qlet::app
