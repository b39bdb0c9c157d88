/*
 * Wraps registry values as C++ strings and numbers, checking the stored type on reading. The
 * functions for named settings open the settings key anew for each call, so no handle stays open
 * between them.
 */
#include "mousecfg/app/registry.h"

#include <vector>

namespace tarn {

// Asks for type and size first, then reads. Eight bytes holding L"abc" and its zero give 4
// characters, cut to 3 at the zero. References to environment variables in a REG_EXPAND_SZ value
// come back unexpanded.
std::optional<std::wstring> readString(HKEY key, const wchar_t* name, DWORD maxBytes) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  if ((type != REG_SZ && type != REG_EXPAND_SZ) || size > maxBytes) return std::nullopt;
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
  // Fails if the value has grown beyond `size` since the first call, which also yields nullopt.
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  std::wstring value(data.data(), size / sizeof(wchar_t));
  if (auto zero = value.find(L'\0'); zero != std::wstring::npos) value.resize(zero);
  return value;
}

bool writeString(HKEY key, const wchar_t* name, const std::wstring& value) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

std::optional<std::uint32_t> readDword(HKEY key, const wchar_t* name) {
  DWORD type = 0, value = 0, size = sizeof value;
  // A value longer than four bytes fails the query; the type test turns away shorter or equal ones
  // of another kind.
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return std::nullopt;
  return value;
}

bool writeDword(HKEY key, const wchar_t* name, std::uint32_t value) {
  DWORD data = value;
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) ==
         ERROR_SUCCESS;
}

win32::UniqueKey openSettingsKey() {
  return win32::createKey(HKEY_CURRENT_USER, kSettingsKey, KEY_ALL_ACCESS);
}

std::optional<std::wstring> readSetting(const wchar_t* name) {
  win32::UniqueKey key = openSettingsKey();
  if (!key) return std::nullopt;
  return readString(key.get(), name);
}

void writeSetting(const wchar_t* name, const std::wstring& value) {
  win32::UniqueKey key = openSettingsKey();
  // A failed write is dropped without notice.
  if (key) writeString(key.get(), name, value);
}

}  // namespace tarn
