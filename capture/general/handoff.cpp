/*
 * Turns addresses and mail into a browser command line, a URL-handler address or a Simple MAPI
 * message and passes them to the HandOffSystem in gSystem. Browse and BrowseHttp ask for a
 * registered browser first and fall back to the URL handler; BrowseFile, MailTo and the mailto
 * branch of SendMail go there directly. The local urlHandler formats the address, tries the
 * system's handler and, when that is not available, starts rundll32 instead. Mail fields are
 * encoded before formatting, command characters only when the command line is built.
 */
#include "capture/general/handoff.h"

#include <cctype>
#include <clocale>

#include "capture/general/format.h"
#include "capture/general/settings.h"
#include "capture/general/system_host.h"
#include "capture/general/ui_emulation.h"

namespace qlet {
namespace {

// Its answers stop each path early: no browser command leads to the URL handler, whose true
// prevents a command line, and an empty MAPI result shows no error box.
class NoHandOff : public HandOffSystem {
 public:
  std::optional<std::string> browserCommand() override { return std::nullopt; }
  void startCommand(const std::string&) override {}
  bool urlHandler(const std::string&) override { return true; }
  bool windows9x() override { return false; }
  std::string systemDirectory() override { return {}; }
  std::optional<unsigned long> mapiSend(const MailMessage&) override { return std::nullopt; }
};

NoHandOff gNoHandOff;
// Never null, so it is called without a check; SetHandOffSystem keeps this true.
HandOffSystem* gSystem = &gNoHandOff;

// Characters that would end a quoted argument or act as command separators.
std::string encodeForCommand(std::string_view text, std::string_view unsafe) {
  std::string out;
  for (char c : text) {
    if (unsafe.find(c) != std::string_view::npos)
      out += Format("%%%02X", unsigned(static_cast<unsigned char>(c)));
    else
      out += c;
  }
  return out;
}

// A subject or body inside a mailto address: its own '&' or '#' must not start a field.
std::string encodeMailField(std::string_view text) {
  // '%' is in the set so that a literal one survives decoding: "50% & up" becomes "50%25 %26 up".
  return encodeForCommand(text, "%&#\"");
}

void urlHandler(std::string_view format, std::string_view first, std::string_view second = {},
                std::string_view third = {}) {
  const std::string url = HandlerUrl(format, first, second, third);
  if (gSystem->urlHandler(url)) return;
  // On this branch the address is not quoted, so blanks are encoded too. It is cut to 400
  // characters before encoding, so the cut cannot split an escape added here, but the encoded text
  // can be longer than 400.
  if (gSystem->windows9x()) {
    // command.com parses this line: no blanks or separators may pass unencoded.
    gSystem->startCommand("start rundll32 url.dll,FileProtocolHandler " +
                          encodeForCommand(url.substr(0, 400), " \"&|<>^"));
  } else {
    gSystem->startCommand(gSystem->systemDirectory() + "rundll32 url.dll,FileProtocolHandler \"" +
                          encodeForCommand(url, "\"") + "\"");
  }
}

}  // namespace

HandOffSystem* SetHandOffSystem(HandOffSystem* system) {
  HandOffSystem* previous = gSystem;
  gSystem = system ? system : &gNoHandOff;
  // The default is reported as nullptr, so a caller can pass the result back later to restore the
  // earlier state.
  return previous == &gNoHandOff ? nullptr : previous;
}

std::string HandlerUrl(std::string_view format, std::string_view first, std::string_view second,
                       std::string_view third) {
  const std::string formatted = Format(format, first, second, third);
  std::string url;
  // Done after formatting, so that encodeMailField does not turn the '%' of these escapes into
  // "%25".
  for (char c : formatted) url += c == '\n' ? std::string("%0D%0A") : std::string(1, c);
  return url;
}

std::string BrowserCommandLine(std::string_view command, std::string_view url) {
  // Only the registered command is lower-cased; the URL is added later and keeps its case.
  std::string lower(command);
  // Locale-aware when the C library's locale has a code page, else A..Z only.
  const char* locale = std::setlocale(LC_CTYPE, nullptr);
  const bool codePage = locale && std::string_view(locale) != "C";
  for (char& c : lower) {
    if (codePage)
      c = char(std::tolower(static_cast<unsigned char>(c)));
    else if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  }
  std::string argument(1, '"');  // appended, not prefixed: GCC 12 at -O3 warns on "\"" + string
  argument += encodeForCommand(url, "\"");
  argument += '"';
  // The blank is part of the match, so a quoted path ending in .exe" is not cut here. For
  // C:\Web.exe -x the result is c:\web.exe followed by the quoted URL, and -x is dropped.
  const std::size_t exe = lower.find(".exe ");
  if (exe != std::string::npos) return lower.substr(0, exe + 5) + argument;
  // A quoted program path keeps its arguments. Where they hold the registration's
  // placeholder for the address ("%1", quoted or not), the address takes its place: a
  // browser handed the placeholder itself would open "%1".
  const std::size_t placeholder = lower.find("%1");
  if (placeholder != std::string::npos) {
    std::size_t begin = placeholder, end = placeholder + 2;
    if (begin > 0 && lower[begin - 1] == '"' && end < lower.size() && lower[end] == '"') {
      --begin;
      ++end;
    }
    return lower.substr(0, begin) + argument + lower.substr(end);
  }
  return lower + " " + argument;
}

// Returns true when the registered browser was started, false when the address went to the URL
// handler.
bool Browse(std::string_view url) {
  if (auto command = gSystem->browserCommand()) {
    gSystem->startCommand(BrowserCommandLine(*command, url));
    return true;
  }
  urlHandler("%s", url);
  return false;
}

void BrowseHttp(std::string_view host) {
  if (auto command = gSystem->browserCommand()) {
    gSystem->startCommand(BrowserCommandLine(*command, host));
    return;
  }
  urlHandler("http://%s", host);
}

void BrowseFile(std::string_view path) {
  urlHandler("file://%s", path);
}

void MailTo(std::string_view address, std::string_view subject) {
  // '?', '&' and '#' in the address would start the field list or a fragment, so they are encoded.
  // '%' is left alone here, unlike in the subject, so escapes already in the address pass
  // unchanged.
  urlHandler("mailto:%s?subject=%s", encodeForCommand(address, "\"?&#"), encodeMailField(subject));
}

bool MailAvailable(unsigned flags) {
  // The order sets the priority: flag 1 overrides the others, and flag 2 wins over flag 4 without
  // reading the setting. Flag 16 alone makes no mail available.
  if (flags & 1) return false;
  if (flags & 2) return true;
  if (flags & 4) return ReadInt("|WIN.INI|MAIL|MAPI", 0) != 0;
  return false;
}

void SendMail(unsigned flags, std::string_view to, std::string_view subject, std::string_view body,
              const std::vector<std::string>& attachments) {
  if (!MailAvailable(flags)) return;
  if (flags & 2) {
    // This way carries neither the attachments nor the dialog flag; only the MAPI message below
    // has them.
    urlHandler("mailto:%s?subject=%s&body=%s", encodeForCommand(to, "\"?&#"), encodeMailField(subject),
               encodeMailField(body));
    return;
  }
  if (!(flags & 4)) return;
  MailMessage message{std::string(to), std::string(subject), std::string(body), attachments,
                      (flags & 16) != 0};
  const auto result = gSystem->mapiSend(message);
  // An empty result, meaning that MAPI could not be loaded, ends without a message. Each non-zero
  // code is shown, including 1, the user's own cancel.
  if (result && *result != 0) EmulatedMessageBox(mb::kIconHand, MapiErrorText(*result), "Error");
}

std::string MapiErrorText(unsigned long code) {
  switch (code) {
    case 1:
      return "The user canceled one of the dialog boxes.\nNo message was sent.";
    case 2:
      return "\nOne or more unspecified errors occurred while \nreading the message.";
    case 3:
      return "There was no default logon, and the user failed\nto log on successfully when the logon dialog "
             "box\nwas displayed. No message was sent.";
    case 4:
      return "An attachment could not be written to a temporary file\nbecause there was not enough space on "
             "the "
             "disk.";
    case 5:
      return "There was insufficient memory to read the message.";
    case 8:
      return "The user had too many sessions open simultaneously.\nNo session handle was returned.";
    case 9:
      return "There were too many file attachments in the message.\nThe message could not be read.";
    case 10:
      return "There were too many recipients of the message.\nThe message could not be read.";
    case 11:
      return "The specified attachment was not found. No message \nwas sent.";
    case 12:
      return "The specified attachment could not be opened. \nNo message was sent.";
    case 13:
      return "An attachment could not be written to a temporary file.\nCheck directory permissions.";
    case 14:
      return "A recipient did not appear in the address list.\nNo message was sent.";
    case 15:
      return "The type of a recipient was not MAPI_TO, MAPI_CC, or \nMAPI_BCC. No message was sent.";
    case 17:
      return "An invalid message identifier was passed in the \nlpszMessageID parameter.";
    case 18:
      return "The text in the message was too large.\nNo message was sent.";
    case 19:
      return "An invalid session handle was passed in the \nlhSession parameter. No message was retrieved.";
    case 21:
      return "A recipient matched more than one of the \nrecipient descriptor structures and MAPI_DIALOG "
             "\nwas not "
             "set. No message was sent.";
    case 25:
      return "One or more recipients were invalid or did\nnot resolve to any address.";
    // Codes without a text of their own show their number: 6 gives "Mail could not be sent (MAPI
    // error 6)."
    default:
      return Format("Mail could not be sent (MAPI error %lu).", code);
  }
}

}  // namespace qlet
