#pragma once

// The registry values TarnCfg keeps. Failures are quiet: readers give nullopt, writers false.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "common/win32/unique_handle.h"

namespace tarn {

inline constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Ashgrove Studios\\TarnPro";
inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// A REG_SZ or REG_EXPAND_SZ value of at most `maxBytes`, taken up to the length of its data
// (a terminating zero may be missing) and cut at its first zero.
std::optional<std::wstring> readString(HKEY key, const wchar_t* name, DWORD maxBytes = 2048);
bool writeString(HKEY key, const wchar_t* name, const std::wstring& value);  // with its zero
std::optional<std::uint32_t> readDword(HKEY key, const wchar_t* name);
bool writeDword(HKEY key, const wchar_t* name, std::uint32_t value);

// Opens (creating if needed) HKCU's settings key with full access; empty on failure.
win32::UniqueKey openSettingsKey();

// The string value `name` of the settings key.
std::optional<std::wstring> readSetting(const wchar_t* name);
void writeSetting(const wchar_t* name, const std::wstring& value);

}  // namespace tarn
