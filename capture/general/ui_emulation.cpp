#include "capture/general/ui_emulation.h"

#include "capture/general/system_host.h"

namespace qlet {

int EmulatedMessageBox(unsigned type, std::string_view text, std::string_view title) {
  return Host().messageBox(text, title, type);
}

}  // namespace qlet
