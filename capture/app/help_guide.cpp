/*
 * Each help request goes to WinHelp if its file exists, else becomes a file URL with an anchor for
 * the browser. Both existence checks run per request, so a file that appears later is used.
 */
#include "capture/app/help_guide.h"

#include <windows.h>

#include "capture/app/app_channels.h"
#include "capture/general/format.h"
#include "capture/general/handoff.h"

namespace qlet::app {
namespace {

bool exists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "C:\Q-Let\Q-Let.html" as "file:///C:/Q-Let/Q-Let.html".
std::string fileUrl(const std::string& path) {
  std::string url = "file:///";
  for (char c : path) {
    if (c == '\\')
      url += '/';
    else if (c == ' ')
      url += "%20";
    else if (c == '#' || c == '%')
      url += Format("%%%02X", unsigned(static_cast<unsigned char>(c)));
    else
      url += c;
  }
  return url;
}

}  // namespace

std::string GuideAnchor(unsigned command, unsigned long data) {
  switch (command) {
    case HELP_CONTENTS:
      return "contents";
    case HELP_HELPONHELP:
      return "help-on-help";
    default:
      // Printed as signed: with the 32-bit long of Windows, 4294967295 gives "context--1".
      return Format("context-%ld", long(data));
  }
}

dialogs::HelpViewer GuideViewer(std::string guidePath) {
  return [guidePath](HWND owner, const std::string& file, UINT command, ULONG_PTR data) {
    if (exists(file)) {
      channels::helpRequest.Print("WinHelp %s %u\n", file, unsigned(command));
      return WinHelpA(owner, file.c_str(), command, data) != FALSE;
    }
    // A quit request has nothing to open, so it succeeds even without a guide.
    if (command == HELP_QUIT) return true;
    if (!exists(guidePath)) return false;
    const std::string url = fileUrl(guidePath) + "#" + GuideAnchor(command, (unsigned long)data);
    channels::helpRequest.Print("Guide %s\n", url);
    Browse(url);
    return true;
  };
}

}  // namespace qlet::app
