#pragma once

// Hand-off of addresses and mail to the system: the registered web browser, the system's URL
// handler, Simple MAPI. The program never talks to the network itself.
//
// The rules (which hand-off, how the URL and command line are made) are here; the system
// calls are behind HandOffSystem (capture/platform/*/handoff_*.h). An address never changes
// what a command does: it reaches the browser as one quoted argument, with the characters
// that would end the quoting percent-encoded.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlet {

struct MailMessage {
  std::string to, subject, body;
  std::vector<std::string> attachments;
  bool dialog = false;  // MAPI_DIALOG
};

class HandOffSystem {
 public:
  virtual ~HandOffSystem() = default;
  // The registered browser command (HKEY_CLASSES_ROOT http\shell\open\command), if any.
  virtual std::optional<std::string> browserCommand() = 0;
  // Starts a command line (WinExec, SW_SHOWNORMAL).
  virtual void startCommand(const std::string& commandLine) = 0;
  // Calls url.dll's FileProtocolHandler; false when it is not available.
  virtual bool urlHandler(const std::string& url) = 0;
  virtual bool windows9x() = 0;
  // The system directory with a trailing backslash.
  virtual std::string systemDirectory() = 0;
  // Simple MAPI: loads MAPI32.DLL, logs on and sends; returns the MAPISendMail result, or
  // nothing when the library cannot be loaded.
  virtual std::optional<unsigned long> mapiSend(const MailMessage& message) = 0;
};

// Replaces the process-wide hand-off system; nullptr restores the default, which hands
// nothing over (tools and tests).
HandOffSystem* SetHandOffSystem(HandOffSystem* system);

bool Browse(std::string_view url);
void BrowseHttp(std::string_view host);
void BrowseFile(std::string_view path);
void MailTo(std::string_view address, std::string_view subject);
// Flag 1: never; flag 2: mailto, always possible; flag 4: MAPI when "|WIN.INI|MAIL|MAPI" is
// non-zero.
bool MailAvailable(unsigned flags);
// Flag 2 mailto, flag 4 Simple MAPI, flag 16 the MAPI mail dialog. Callers use 20 and 18.
void SendMail(unsigned flags, std::string_view to, std::string_view subject, std::string_view body,
              const std::vector<std::string>& attachments);

// The user-visible text of a MAPISendMail result.
std::string MapiErrorText(unsigned long code);

// The command line that starts the registered browser `command` with `url`: lower-cased,
// cut after ".exe " when it has one, the URL appended as one quoted argument (or, after a
// quoted program path, put in place of the registration's "%1" placeholder).
std::string BrowserCommandLine(std::string_view command, std::string_view url);
// Formats a URL-handler address and replaces each line feed with "%0D%0A".
std::string HandlerUrl(std::string_view format, std::string_view first, std::string_view second,
                       std::string_view third = {});

}  // namespace qlet
