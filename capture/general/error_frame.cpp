/*
 * Carries an error from its raise to the frame that catches it, or to the end of the process.
 * RaiseError counts the raise in gNesting, adds the trace, runs the report step and then throws;
 * ErrorFrame::Try catches the error and keeps a copy. gInnermost heads the list of open frames,
 * linked through enclosing_, so frames must close newest first. When the outermost frame is the
 * only one left, the error is shown and the process ends without a throw. The last part builds the
 * stack traces from the symbol file.
 */
#include "capture/general/error_frame.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "capture/general/end_guard.h"
#include "capture/general/error_internal.h"
#include "capture/general/handoff.h"
#include "capture/general/settings.h"
#include "capture/general/symbol_file.h"
#include "capture/general/system_host.h"
#include "capture/general/ui_emulation.h"

namespace qlet {
namespace {

constinit ErrorFrame* gInnermost = nullptr;
// Raises that have entered RaiseError and not yet thrown. It is back at 0 when a frame handles the
// error, so a raise made there is an ordinary first one.
constinit int gNesting = 0;
// The error of a first raise while its report step runs, for the nested prompt.
std::optional<AppError> gInFlight;

}  // namespace

// Access to the frame chain for the raise.
class ErrorFrames {
 public:
  // Goes from the innermost frame outward. A frame still holds its error after it was handled,
  // until it closes or rethrows, so errors already dealt with can appear here too.
  static void collect(std::vector<std::string>& texts) {
    for (ErrorFrame* frame = gInnermost; frame; frame = frame->enclosing_)
      if (frame->held_) texts.push_back(frame->held_->text());
  }
  // False when no frame is open at all; the error is then thrown to the caller instead of ending
  // the process.
  static bool outermostIsInnermost() { return gInnermost && gInnermost->outermost_; }
};

namespace {

// Ends the process; the counters are reset first for hosts whose end returns by throwing
// (tests).
[[noreturn]] void endProcess(int code) {
  gNesting = 0;
  gInFlight.reset();
  RunEndGuards();
  Host().endProcess(code);
  std::abort();  // endProcess does not return
}

constexpr char kJoin[] = "%s\n\n>>>>>\n\n%s";

std::string fileName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string errorCaption(std::string_view kind) {
  return Format(kind, fileName(Host().executablePath()));
}

std::string lowered(std::string text) {
  // The cast matters: std::tolower is undefined for negative values, which a plain char above 127
  // can have.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool settingsAvailable() {
  return SettingsAddressable();
}

// Shows the trap prompt; Yes breaks into the debugger.
void trapPrompt(std::string_view text) {
  // The prompt is the emulation's "ASSERT" event: a script answers it like a box.
  const std::string caption = errorCaption("%s error");
  const int answer =
      EmulatedEvent("ASSERT", [&] { return Host().messageBox(text, caption, mb::kYesNo | mb::kIconHand); });
  if (answer == mb::kIdYes) Host().breakIntoDebugger();
}

void sendReport(const std::string& subject, const std::string& body) {
  // With Report|LogDump non-zero a subject is sent once: the first report writes the counter as 1,
  // later ones add to it and return. The counter is written before the mail goes out, so an
  // attempt that fails is not repeated.
  if (ReadInt("Report|LogDump", 0) != 0) {
    const std::string counter = Format("Report|%s", subject);
    if (ReadInt(counter, 0) > 0) {
      Increment("?" + counter, 0);
      return;
    }
    WriteInt(counter, 1);
  }
  // The fallback passes on the subject only; the body with the full trace travels only through
  // SendMail.
  if (MailAvailable(4))
    SendMail(4 | 16, ReadString("Internet|MHome"), subject, body, {});
  else
    MailTo(ReadString("Internet|MHome|"), subject);
}

// The report step of the internal kinds.
void report(const InternalReport& details, const AppError& error) {
  if (details.kind == ErrorKind::Plain) return;
  const std::string& source = details.file;
  // A text stored for this very assertion replaces both the prompt and the report. The key is the
  // line and the lower-case source, such as "120 general/settings.cpp".
  if (details.kind == ErrorKind::Assertion && settingsAvailable()) {
    const std::string key = lowered(Format("%d %s", details.line, source));
    const std::string userText = ReadString(Format("?Assert|%s|", key));
    if (!userText.empty()) {
      EmulatedMessageBox(mb::kIconHand, userText, "Error");
      return;
    }
  }
  trapPrompt(error.text() + error.trace());
  if (!settingsAvailable()) return;
  // Part of the subject, and so of the counter's key: the same assertion reached along another
  // call path is reported separately.
  const std::string compact = BackTrace(kTraceFunction, ":");
  std::string subject, body;
  switch (details.kind) {
    case ErrorKind::Assertion:
      subject = Format(ReadString("Report|Assert|Asserted at %s %d%s"), source, details.line, compact);
      body = Format("Assertion failed at '%s' line %d\r\n%s", source, details.line, error.trace());
      break;
    case ErrorKind::Signal:
      subject = Format(ReadString("Report|Signal|Signalled %s%s"), details.name, compact);
      body = Format("Aborted by signal '%s'\r\n%s", details.name, error.trace());
      break;
    case ErrorKind::AccessFault:
      subject = Format(ReadString("Report|GPF|Gpfed %s 0x%08lX%s"), details.name, details.address, compact);
      body = Format("General Protection Fault '%s' occured at 0x%08lX'\r\n%s", details.name, details.address,
                    error.trace());
      break;
    default:
      return;  // checks and unimplemented features are not reported
  }
  // Subjects that agree in their first 127 characters share one counter.
  if (subject.size() > 127) subject.resize(127);
  // A subject is also a key name: keep it on one line.
  std::replace(subject.begin(), subject.end(), '\n', ' ');
  std::replace(subject.begin(), subject.end(), '\r', ' ');
  sendReport(subject, body);
}

// Joins the texts in a fixed order: the error whose report step was interrupted, the errors held
// by frames, then the new one. The new text is added in any case, so front() has something to
// return.
[[noreturn]] void nestedEnd(const std::string& newText) {
  std::vector<std::string> texts;
  if (gInFlight) texts.push_back(gInFlight->text());
  ErrorFrames::collect(texts);
  texts.push_back(newText);
  std::string joined = texts.front();
  for (std::size_t i = 1; i < texts.size(); ++i) joined = Format(kJoin, joined, texts[i]);
  trapPrompt(Format(kJoin, kNestedError, joined));
  endProcess(3);
}

}  // namespace

void RaiseError(const InternalReport& details, AppError error) {
  // The value before the increment: 0 for an ordinary raise, 1 for one made during the report step
  // of the first, 2 for one made while nestedEnd prompts, 3 or more after that. Only level 0 gets
  // past the next checks to the trace and the throw.
  const int level = gNesting++;
  // An error while the prompt of a triple nested one shows: no further prompt, which could
  // fail the same way again and again.
  if (level >= 3) endProcess(3);
  if (level >= 2) {
    trapPrompt(kTripleNested);
    endProcess(3);
  }
  if (level == 1) nestedEnd(error.text());
  error.setTrace(BackTrace(255, "\r\n"));
  gInFlight = error;
  report(details, error);
  gInFlight.reset();
  // gNesting is still 1 here, so an error raised while the box shows goes to nestedEnd instead of
  // starting another round of ShowError.
  if (ErrorFrames::outermostIsInnermost()) {
    ShowError(error);
    endProcess(1);
  }
  --gNesting;  // dispatched: from here the error unwinds to its frame
  throw error;
}

// Exit code 4 marks a fault; 1 is an error that was shown, 3 an error raised during another.
void EndAfterFault() {
  endProcess(4);
}

int RaiseNesting() {
  return gNesting;
}

ErrorFrame::ErrorFrame() : enclosing_(gInnermost) {
  gInnermost = this;
}

ErrorFrame::~ErrorFrame() {
  // After Rethrow the frame has already left the list, and open_ keeps it from being unlinked
  // again.
  if (open_ && gInnermost == this) gInnermost = enclosing_;
}

void ErrorFrame::take(const AppError& error) {
  // The copy outlives the flag: Caught() clears only caught_, so error(), Rethrow and the joined
  // nested text can still read it.
  held_ = error;
  caught_ = true;
}

void ErrorFrame::Rethrow() {
  // The frame leaves the list first, so that the check below looks at the enclosing frame. An
  // error must be held, as held_ is dereferenced without a test.
  if (open_ && gInnermost == this) gInnermost = enclosing_;
  open_ = false;
  caught_ = false;
  AppError error = *held_;
  held_.reset();
  if (ErrorFrames::outermostIsInnermost()) {
    ShowError(error);
    endProcess(1);
  }
  // Thrown directly and not through RaiseError, so the error is neither prompted nor reported a
  // second time and keeps its first trace.
  throw error;
}

OutermostFrame::OutermostFrame() {
  frame_.outermost_ = true;
}
OutermostFrame::~OutermostFrame() = default;

// Reached when an inner frame was open at the raise but the error arose outside its Try:
// RaiseError then throws, and Run is the first to catch it.
void OutermostFrame::endWith(const AppError& error) {
  ShowError(error);
  endProcess(1);
}

void ShowError(const AppError& error) {
  if (error.internal()) return;
  EmulatedMessageBox(mb::kIconError, error.text(), errorCaption("%s error"));
}

void ShowWarning(std::string_view, std::string_view text) {
  EmulatedMessageBox(mb::kIconError, text, errorCaption("%s warning"));
}

namespace {

// The symbol table of the traces, read at the first trace.
struct TraceSymbols {
  // Set after a failed read as well, so that a missing file is not looked for at each trace.
  bool loaded = false;
  std::optional<SymbolTable> table;
};
TraceSymbols gTraceSymbols;

std::optional<SymbolTable> readSymbolFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  // The stream was opened at its end, so the position is the size. The limits are checked before
  // the buffer is allocated; a failed tellg gives -1 and is refused too.
  const std::streamoff size = in.tellg();
  if (size <= 0 || std::uint64_t(size) > kMaxSymbolFileBytes) return std::nullopt;
  std::string bytes(std::size_t(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) return std::nullopt;
  return SymbolTable::Parse(bytes);
}

// "C:\\Q-Let\\Q-Let.exe" -> "C:\\Q-Let\\Q-Let.dat"; a name without extension gets one.
std::string symbolFilePath(const std::string& executable) {
  const std::size_t slash = executable.find_last_of("/\\");
  const std::size_t dot = executable.rfind('.');
  // A dot counts only after the last slash: "C:\\a.b\\prog" becomes "C:\\a.b\\prog.dat", not
  // "C:\\a.dat".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? executable.substr(0, dot) : executable) + ".dat";
}

const SymbolTable* traceSymbols() {
  if (!gTraceSymbols.loaded) {
    // Set before reading: if the settings lookup raises, the trace of that new error does not
    // enter this block again.
    gTraceSymbols.loaded = true;
    gTraceSymbols.table = readSymbolFile(symbolFilePath(Host().executablePath()));
    if (!gTraceSymbols.table && settingsAvailable()) {
      const std::string other = ReadString("?Options|Trace path|");
      if (!other.empty()) gTraceSymbols.table = readSymbolFile(other);
    }
  }
  return gTraceSymbols.table ? &*gTraceSymbols.table : nullptr;
}

}  // namespace

void ReloadTraceSymbols() {
  gTraceSymbols = {};
}

void PreloadTraceSymbols() {
  if (gTraceSymbols.loaded) return;
  gTraceSymbols.table = readSymbolFile(symbolFilePath(Host().executablePath()));
  // Without the file beside the program the first trace looks again, then in the settings.
  gTraceSymbols.loaded = gTraceSymbols.table.has_value();
}

std::string BackTrace(unsigned flags, std::string_view separator) {
  const std::vector<std::uintptr_t> addresses = Host().returnAddresses(31);
  const SymbolTable* symbols = addresses.empty() ? nullptr : traceSymbols();
  // With the image loaded at 0x10000 and linked for 0x400000, the address 0x11234 is looked up as
  // 0x401234. An address below the load base cannot belong to the image and stays unnamed.
  const std::uintptr_t runtimeBase = Host().moduleBase();
  std::string trace;
  for (std::uintptr_t address : addresses) {
    // The file holds linked addresses; the loader may have put the image elsewhere.
    const FunctionSymbol* function =
        symbols && address >= runtimeBase
            ? symbols->find(std::uint64_t(address - runtimeBase) + symbols->imageBase())
            : nullptr;
    if (!function) {
      if (flags == kTraceFunction)
        trace += Format("%s0x%08llX", separator, (unsigned long long)address);
      else
        trace += Format("%s0x%08llX <?>", separator, (unsigned long long)address);
      continue;
    }
    std::string entry(separator);
    if (flags & kTraceAddress) entry += Format("0x%08llX ", (unsigned long long)address);
    if (flags & kTraceModule) entry += symbols->module() + " ";
    if (flags & kTraceFunction) entry += function->name + " ";
    if (flags & kTraceLine) {
      const std::string line = symbols->sourceLineOf(std::uint64_t(address - runtimeBase) + symbols->imageBase());
      if (!line.empty()) entry += "line " + line;
    }
    // Removes the blank left by the last piece when no source line follows. The size test protects
    // a separator that itself ends in a blank when no piece was added.
    if (entry.size() > separator.size() && entry.back() == ' ') entry.pop_back();
    trace += entry;
  }
  return trace;
}

}  // namespace qlet
