#pragma once

#include <string>

namespace qlet::platform {

// Puts the file `from` in place of `to` in one step, replacing `to` when it exists, and
// returns whether it did. Both lie in the same folder, so the move is a rename: a reader sees
// either the old file or the new one, never a mixture. Windows: MoveFileEx with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH; elsewhere rename(2).
bool ReplaceFileWith(const std::string& from, const std::string& to);

}  // namespace qlet::platform
