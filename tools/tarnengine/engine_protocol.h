#pragma once

// What the stand-in engine adds to the shared block for tests and demos. It keeps its
// counters in bytes the configuration program never touches (offsets 12 to 55).
#include <cstddef>

namespace tarn::standin {

inline constexpr wchar_t kWindowClass[] = L"TarnHstEngineWindow";
inline constexpr std::size_t kMappingSize = 4096;

// Byte offsets of u32 counters of the messages received, and of the lParam of the last
// WM_APP_PATTERNSCHANGED.
inline constexpr std::size_t kOffsetSettingsChangedCount = 12;
inline constexpr std::size_t kOffsetPatternsChangedCount = 16;
inline constexpr std::size_t kOffsetPatternsChangedLast = 20;
inline constexpr std::size_t kOffsetQueryProgramCount = 24;

}  // namespace tarn::standin
