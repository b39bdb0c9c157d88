#pragma once

// The platform services of the qlet tool, chosen by the build.
#include <memory>
#include <string>

#include "capture/general/profile_backend.h"
#include "capture/general/system_host.h"

namespace qlet {

// The settings backend: the Win32 API in the Windows builds, the portable backend elsewhere,
// with the Windows directory given by --windir, else $QLET_WINDIR, else the current
// directory, and the registry kept in "registry.reg" there.
std::unique_ptr<ProfileBackend> MakeToolProfileBackend(const std::string& windowsDirectory);

// The platform's system host. The tool does not install it (its errors go to stderr, never
// into message boxes); it asks it for facts such as the system's version.
std::unique_ptr<SystemHost> MakeToolSystemHost();

}  // namespace qlet
