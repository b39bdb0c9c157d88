/*
 * Turns version numbers into the line used in reports; the platform flag is tested first, because
 * 9x and NT share major version 4.
 */
#include "capture/general/windows_version.h"

#include "capture/general/format.h"

namespace qlet {
namespace {

const char* systemName(const WindowsVersion& v) {
  if (!v.nt) return v.minor == 0 ? "95" : "98/ME";
  if (v.major >= 1 && v.major <= 4) return "NT";
  // Version 5.1 counts as XP from build 2600 on; 2599 is still 2000.
  if (v.major == 5) return v.minor == 1 && v.build > 2599 ? "XP" : "2000";
  if (v.major == 6) {
    // Windows 7, 8 and 8.1 kept major version 6.
    switch (v.minor) {
      case 0:
        return "Vista";
      case 1:
        return "7";
      case 2:
        return "8";
      case 3:
        return "8.1";
      default:
        return "???";
    }
  }
  if (v.major == 10 && v.minor == 0) return v.build >= 22000 ? "11" : "10";
  return "???";
}

}  // namespace

std::string WindowsVersionText(const WindowsVersion& version) {
  // The mask turns 0x040A0898 into 0x0898, build 2200.
  return Format("Windows %s %d.%02d build %d %s", systemName(version), version.major, version.minor,
                int(version.build & 0xFFFF), version.servicePack);
}

}  // namespace qlet
