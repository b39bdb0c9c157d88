/*
 * Builds the portable settings backend on a directory taken from the argument, the environment or
 * the working directory, in that order.
 */
#include <cstdlib>
#include <filesystem>

#include "capture/platform/posix/profile_store_posix.h"
#include "tools/qlet/profile_backend_choice.h"

namespace qlet {

std::unique_ptr<ProfileBackend> MakeToolProfileBackend(const std::string& windowsDirectory) {
  std::filesystem::path directory = windowsDirectory;
  if (directory.empty()) {
    // An empty value falls through to the working directory, just as a missing one does.
    const char* fromEnvironment = std::getenv("QLET_WINDIR");
    directory = fromEnvironment && *fromEnvironment ? std::filesystem::path(fromEnvironment)
                                                    : std::filesystem::current_path();
  }
  return std::make_unique<PortableProfileBackend>(directory, directory / "registry.reg");
}

}  // namespace qlet
