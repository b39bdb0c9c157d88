#pragma once

// The Windows version as the program's reports name it.
#include <string>

namespace qlet {

struct WindowsVersion {
  bool nt = true;  // the NT platform (else Windows 95/98/Me)
  int major = 0, minor = 0;
  unsigned build = 0;
  std::string servicePack;  // "Service Pack 3", often empty
};

// "Windows %s %d.%02d build %d %s": the system's name ("95", "98/ME", "NT", "2000", "XP",
// "Vista", "7", "8", "8.1", "10", "11", "???"), major and minor version, the low 16 bits of the
// build number and the service pack.
std::string WindowsVersionText(const WindowsVersion& version);

}  // namespace qlet
