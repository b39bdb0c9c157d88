#include "capture/platform/win32/profile_store_win32.h"
#include "capture/platform/win32/system_host_win32.h"
#include "tools/qlet/platform_choice.h"

namespace qlet {

// Windows resolves bare profile names in its own directory; --windir does not apply.
std::unique_ptr<ProfileBackend> MakeToolProfileBackend(const std::string&) {
  return std::make_unique<Win32ProfileBackend>();
}

std::unique_ptr<SystemHost> MakeToolSystemHost() {
  return std::make_unique<Win32SystemHost>();
}

}  // namespace qlet
