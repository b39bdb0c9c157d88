#pragma once

// The portable settings backend: profile files in INI syntax with the behaviour of the
// Windows private-profile functions, and a registry kept in a file.
//
// Profile files: sections and keys compare without regard to case, blanks around names and
// values are trimmed, one pair of matching quotes is removed from a value read, new
// sections go to the end of the file and new keys to the end of their section; every
// other line (comments, blank lines) is kept as it was. Lines are written with CR LF. A
// file name without a directory lies in `windowsDirectory` (and matches an existing file
// there whatever its case, as on Windows).
//
// The registry file holds keys as "[HKEY_CURRENT_USER\Software\Name]" followed by values
// "name"="text" (REG_SZ), "name"=dword:0000002a, "name"=hex:01,02 and @= for the default
// value; '\' and '"' are escaped with '\' in texts, line feeds as \n.
//
// Every write replaces the whole file in one step (qlet::files::replaceFileContent), so a
// crash or a full disk never leaves a half-written file. Not thread-safe; one process at a
// time.
//
// Pure C++ without OS calls of its own: it builds on every target, so the Windows build can
// run the same cases through both backends.
#include <filesystem>
#include <string>

#include "capture/general/profile_backend.h"

namespace qlet {

class PortableProfileBackend : public ProfileBackend {
 public:
  PortableProfileBackend(std::filesystem::path windowsDirectory, std::filesystem::path registryFile);

  std::string readProfile(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t capacity) override;
  void writeProfile(std::string_view file, std::string_view section, std::string_view key,
                    std::string_view value) override;
  std::optional<std::string> readRegistry(RegistryRoot root, std::string_view subkey, std::string_view name,
                                          std::size_t capacity) override;
  void writeRegistry(RegistryRoot root, std::string_view subkey, std::string_view name,
                     std::string_view value) override;

  // Registry set-up for tools and tests (the store itself never creates keys).
  enum class ValueType { Text, Dword };
  // Creates the key and its parents; returns false when the file cannot be written.
  bool createRegistryKey(RegistryRoot root, std::string_view subkey);
  bool setRegistryValue(RegistryRoot root, std::string_view subkey, std::string_view name, ValueType type,
                        std::string_view data);

  // The path that a profile file name stands for.
  std::filesystem::path resolveProfile(std::string_view file) const;
  const std::filesystem::path& windowsDirectory() const { return windowsDirectory_; }
  const std::filesystem::path& registryFile() const { return registryFile_; }

 private:
  std::filesystem::path windowsDirectory_;
  std::filesystem::path registryFile_;
};

}  // namespace qlet
