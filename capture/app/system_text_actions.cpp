/*
 * Connects the text actions to Windows: clipboard, number punctuation and two system directories.
 * One shared object, made on the first call, serves every caller, so actions can keep a reference
 * to it.
 */
#include <windows.h>

#include <clocale>

#include "capture/app/clipboard.h"
#include "capture/app/system_paths.h"
#include "capture/app/text_actions.h"

namespace qlet::app {
namespace {

class WindowsTextActions : public TextActionSystem {
 public:
  void copyText(const std::string& text) override {
    ClipboardWriter clipboard(ClipboardOwner());
    clipboard.putText(CF_TEXT, text);
  }
  // The C library's locale, which the program sets from the user's language at start.
  NumberPunctuation numberPunctuation() override {
    // localeconv returns storage that later locale calls may overwrite; the result therefore holds
    // copies.
    const std::lconv* numbers = std::localeconv();
    return {numbers->thousands_sep ? numbers->thousands_sep : "",
            numbers->decimal_point ? numbers->decimal_point : "."};
  }
  std::string temporaryDirectory() override { return TemporaryDirectory(); }
  std::string windowsDirectory() override {
    char path[MAX_PATH + 1] = {};
    // The call fills the buffer before the constructor reads it; a failure returns 0 and gives an
    // empty string.
    std::string directory(path, GetWindowsDirectoryA(path, sizeof path));
    if (!directory.empty() && directory.back() != '\\') directory += '\\';
    return directory;
  }
};

}  // namespace

TextActionSystem& SystemTextActions() {
  static WindowsTextActions system;
  return system;
}

}  // namespace qlet::app
