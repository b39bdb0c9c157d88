/*
 * Throws file errors whose text puts the path before the identity.
 */
#include "capture/patterns/patterns_error.h"

namespace patterns {

void raiseFileError(const char* identity, const std::string& path) {
  throw Error(identity, path + ": " + identity);
}

}  // namespace patterns
