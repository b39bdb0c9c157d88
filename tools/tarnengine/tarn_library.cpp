// Tarn.dll, the stand-in engine's library: the configuration program loads it only to ask
// its version.
#include <cstdint>

#ifndef TARN_LIBRARY_VERSION
#define TARN_LIBRARY_VERSION 0x02700009u
#endif

extern "C" __declspec(dllexport) std::uint32_t TarnGetVer() {
  return TARN_LIBRARY_VERSION;
}
