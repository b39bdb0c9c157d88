#pragma once

// The settings backend of the qlet tool: the Win32 API in the Windows builds, the portable
// backend elsewhere, with the Windows directory given by --windir, else $QLET_WINDIR, else
// the current directory, and the registry kept in "registry.reg" there.
#include <memory>
#include <string>

#include "capture/general/profile_backend.h"

namespace qlet {

std::unique_ptr<ProfileBackend> MakeToolProfileBackend(const std::string& windowsDirectory);

}  // namespace qlet
