/*
 * Supplies the portable settings backend and the POSIX system host, and settles which directory
 * plays the Windows directory.
 */
#include <cstdlib>
#include <filesystem>

#include "capture/platform/portable/profile_store_portable.h"
#include "capture/platform/posix/system_host_posix.h"
#include "tools/qlet/platform_choice.h"

namespace qlet {

std::unique_ptr<ProfileBackend> MakeToolProfileBackend(const std::string& windowsDirectory) {
  std::filesystem::path directory = windowsDirectory;
  if (directory.empty()) {
    // A variable that is set but empty counts as unset. With no argument and QLET_WINDIR=/tmp/w,
    // the registry file is /tmp/w/registry.reg.
    const char* fromEnvironment = std::getenv("QLET_WINDIR");
    directory = fromEnvironment && *fromEnvironment ? std::filesystem::path(fromEnvironment)
                                                    : std::filesystem::current_path();
  }
  return std::make_unique<PortableProfileBackend>(directory, directory / "registry.reg");
}

std::unique_ptr<SystemHost> MakeToolSystemHost() {
  return std::make_unique<PosixSystemHost>();
}

}  // namespace qlet
