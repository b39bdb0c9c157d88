#pragma once

// The settings backend of the Windows programs: the private-profile functions and the
// registry API (ANSI, the program's texts are bytes of the system code page).
#include "capture/general/profile_backend.h"

namespace qlet {

class Win32ProfileBackend : public ProfileBackend {
 public:
  std::string readProfile(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t capacity) override;
  void writeProfile(std::string_view file, std::string_view section, std::string_view key,
                    std::string_view value) override;
  std::optional<std::string> readRegistry(RegistryRoot root, std::string_view subkey, std::string_view name,
                                          std::size_t capacity) override;
  void writeRegistry(RegistryRoot root, std::string_view subkey, std::string_view name,
                     std::string_view value) override;
};

}  // namespace qlet
