/*
 * Serves settings from the private-profile functions and the registry. The calls share no state:
 * the string views are copied into null-terminated strings, and a registry key is opened, used and
 * closed within one call. A missing profile entry yields the caller's default and an unreadable
 * registry value yields nullopt, while the two writing methods return nothing.
 */
#include "capture/platform/win32/profile_store_win32.h"

#include <windows.h>

#include <string>
#include <vector>

#include "common/win32/unique_handle.h"

namespace qlet {
namespace {

HKEY rootKey(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot:
      return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser:
      return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users:
      return HKEY_USERS;
    case RegistryRoot::CurrentConfig:
      return HKEY_CURRENT_CONFIG;
  }
  return HKEY_CURRENT_USER;
}

}  // namespace

std::string Win32ProfileBackend::readProfile(std::string_view file, std::string_view section,
                                             std::string_view key, std::string_view defaultValue,
                                             std::size_t capacity) {
  if (capacity == 0) return {};
  std::vector<char> buffer(capacity, '\0');
  // The returned length leaves out the terminator, so a capacity of 8 yields at most 7 characters
  // and a longer value is cut. An empty section or key goes in as an empty string, not as null,
  // which would list names instead.
  const DWORD length = GetPrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                                                std::string(defaultValue).c_str(), buffer.data(),
                                                DWORD(capacity), std::string(file).c_str());
  return std::string(buffer.data(), length);
}

void Win32ProfileBackend::writeProfile(std::string_view file, std::string_view section, std::string_view key,
                                       std::string_view value) {
  WritePrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                             std::string(value).c_str(), std::string(file).c_str());
}

std::optional<std::string> Win32ProfileBackend::readRegistry(RegistryRoot root, std::string_view subkey,
                                                             std::string_view name, std::size_t capacity) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(rootKey(root), std::string(subkey).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return std::nullopt;
  win32::UniqueKey key(opened);
  std::vector<char> buffer(capacity + 1, '\0');
  DWORD type = 0;
  DWORD size = DWORD(capacity);
  // A value that exceeds the capacity makes the query fail and gives nullopt, where readProfile
  // would cut it.
  if (RegQueryValueExA(key.get(), std::string(name).c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  // The stored text may lack its terminator; the buffer has one byte to spare.
  return std::string(buffer.data());
}

void Win32ProfileBackend::writeRegistry(RegistryRoot root, std::string_view subkey, std::string_view name,
                                        std::string_view value) {
  HKEY opened = nullptr;
  // Opening does not create: if the subkey is absent, nothing is written.
  if (RegOpenKeyExA(rootKey(root), std::string(subkey).c_str(), 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS)
    return;
  win32::UniqueKey key(opened);
  const std::string text(value);
  // The size of REG_SZ data includes the terminator, so "abc" is stored as 4 bytes.
  RegSetValueExA(key.get(), std::string(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 DWORD(text.size() + 1));
}

}  // namespace qlet
