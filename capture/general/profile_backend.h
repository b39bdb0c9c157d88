#pragma once

// The operating system under the settings store: private profile files and the registry.
//
// Two implementations: the Win32 API (capture/platform/win32/profile_store_win32.h) and a
// portable one with the same observable behaviour, profile files in INI syntax and a
// registry kept in a file (capture/platform/portable/profile_store_portable.h). The store
// (settings.h) builds every rule of its own on these few primitives, so both backends see
// the same calls.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qlet {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

class ProfileBackend {
 public:
  virtual ~ProfileBackend() = default;

  // GetPrivateProfileString: the value of `key` in `section` of the profile `file`, with
  // blanks trimmed and one pair of matching quotes removed; `defaultValue` (trailing
  // blanks trimmed) when the file, section or key is missing. Names compare without
  // regard to case. The result is cut to `capacity` - 1 bytes. A file name without a
  // directory lies in the Windows directory.
  virtual std::string readProfile(std::string_view file, std::string_view section, std::string_view key,
                                  std::string_view defaultValue, std::size_t capacity) = 0;

  // WritePrivateProfileString: replaces the key's value, or adds the key at the end of
  // its section, or the section at the end of the file. Failures are not reported.
  virtual void writeProfile(std::string_view file, std::string_view section, std::string_view key,
                            std::string_view value) = 0;

  // The REG_SZ value `name` of `root`\`subkey` (an empty name is the key's default
  // value); nothing when the key or value is missing, the value is not REG_SZ, or the
  // text with its terminator exceeds `capacity` bytes.
  virtual std::optional<std::string> readRegistry(RegistryRoot root, std::string_view subkey,
                                                  std::string_view name, std::size_t capacity) = 0;

  // Sets `name` of an existing key `root`\`subkey` as REG_SZ; a missing key is not
  // created. Failures are not reported.
  virtual void writeRegistry(RegistryRoot root, std::string_view subkey, std::string_view name,
                             std::string_view value) = 0;
};

}  // namespace qlet
