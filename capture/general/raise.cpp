/*
 * Raises an error by throwing the AppError; the report is ignored.
 */
#include "capture/general/error_internal.h"

namespace qlet {

void RaiseError(const InternalReport&, AppError error) {
  throw error;
}

}  // namespace qlet
