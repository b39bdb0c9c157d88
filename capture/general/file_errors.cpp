/*
 * Builds file error texts from whatever position is known and raises them through RaiseText, at
 * once or, in deferred mode, at the next Check. Raise and Check share the pending identity and
 * text; an empty identity means that nothing is waiting.
 */
#include "capture/general/file_errors.h"

#include "capture/general/app_error.h"
#include "capture/general/format.h"

namespace qlet {

std::string DecorateFileError(std::string_view text, std::string_view file, int line, int column) {
  if (!file.empty()) {
    if (line && column) return Format("%s (%d/%d): %s", file, line, column, text);
    if (line) return Format("%s (%d): %s", file, line, text);
    if (column) return Format("%s (column %d): %s", file, column, text);
    return Format("%s: %s", file, text);
  }
  if (line && column) return Format("Line %d/%d: %s", line, column, text);
  if (line) return Format("Line %d: %s", line, text);
  if (column) return Format("Column %d: %s", column, text);
  return std::string(text);
}

void FileErrors::Raise(std::string_view identity, int line, int column) {
  std::string text = DecorateFileError(identity, file_, line, column);
  if (deferred_) {
    if (pendingIdentity_.empty()) {
      pendingIdentity_ = identity;
      pendingText_ = std::move(text);
    }
    return;
  }
  RaiseText(identity, std::move(text));
}

void FileErrors::Check() {
  if (pendingIdentity_.empty()) return;
  // Emptied before the raise, because RaiseText leaves by exception and the next Check must find
  // nothing pending.
  std::string identity = std::exchange(pendingIdentity_, {});
  RaiseText(identity, std::exchange(pendingText_, {}));
}

}  // namespace qlet
