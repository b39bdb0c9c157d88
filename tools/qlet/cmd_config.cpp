// qlet config: inspect and edit settings through the settings store.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "capture/general/app_error.h"
#include "capture/general/settings.h"
#include "capture/general/system_host.h"
#include "tools/qlet/commands.h"
#include "tools/qlet/platform_choice.h"

namespace {

// Answers the trap prompt of a malformed path without showing it: the command reports the
// path itself.
class QuietHost : public qlet::SystemHost {
 public:
  // Keeps only a reference, so the wrapped host must outlive this one.
  explicit QuietHost(qlet::SystemHost& real) : real_(real) {}
  int messageBox(std::string_view, std::string_view, unsigned type) override {
    return qlet::DefaultAnswer(type);
  }
  void breakIntoDebugger() override {}
  // The process still has to end, so this goes to the real host. The abort keeps the [[noreturn]]
  // promise should that call ever come back.
  [[noreturn]] void endProcess(int exitCode) override {
    real_.endProcess(exitCode);
    std::abort();
  }
  void playSound(qlet::Sound) override {}
  void sleep(unsigned) override {}
  std::uint32_t milliseconds() override { return real_.milliseconds(); }
  std::string executablePath() override { return real_.executablePath(); }
  std::vector<std::uintptr_t> returnAddresses(unsigned) override { return {}; }

 private:
  qlet::SystemHost& real_;
};

// The syntax errors of a path, found before the store is touched: an internal error while a
// settings file is set would also write report templates into it.
bool wellFormed(const std::string& path, const char* value) {
  try {
    // Parse reports a syntax error by throwing AppError, which the handler below turns into false.
    const qlet::ConfigPath parsed = qlet::ConfigPath::Parse(path);
    if (parsed.isRegistry()) {
      static const std::string_view kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                                "HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_CURRENT_CONFIG"};
      // The root must match one of the five names exactly, so a short form such as HKCU or a name
      // in lower case is refused.
      bool known = false;
      for (std::string_view root : kRoots) known |= parsed.file == root;
      if (!known) return false;
    } else if (value && std::string_view(value).find('\n') != std::string_view::npos) {
      // The value is null for get and int, so this test concerns set alone. Only profile paths
      // refuse a line feed; a registry value may hold one.
      return false;
    }
    return true;
  } catch (const qlet::AppError&) {
    return false;
  }
}

int usage() {
  std::fputs(
      "usage: qlet config [--ini FILE] [--windir DIR] get PATH\n"
      "       qlet config [--ini FILE] [--windir DIR] set PATH VALUE\n"
      "       qlet config [--ini FILE] [--windir DIR] int PATH DEFAULT\n"
      "\n"
      "PATH is a settings path: [prefixes]Section|Key[|default] in the settings file\n"
      "(default Q-Let.Ini in the Windows directory), |FILE|Section|Key for another profile\n"
      "file, or |HKEY_CURRENT_USER|Sub\\Key|Value for the registry.\n",
      stderr);
  return 2;
}

}  // namespace

int runConfig(CommandArgs args) {
  std::string ini = "Q-Let.Ini";
  std::string windowsDirectory;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // An option that comes last has no value and falls through to the error below. Options end at
    // the first argument without a leading "--", so PATH and VALUE may themselves begin with
    // dashes.
    if ((arg == "--ini" || arg == "--windir") && i + 1 < args.size()) {
      (arg == "--ini" ? ini : windowsDirectory) = args[++i];
    } else if (arg.starts_with("--")) {
      std::fprintf(stderr, "qlet config: unknown option '%s'\n", args[i]);
      return usage();
    } else {
      break;
    }
  }
  if (i >= args.size()) return usage();
  const std::string_view verb = args[i];
  const std::size_t operands = args.size() - i - 1;
  if (!((verb == "get" && operands == 1) || (verb == "set" && operands == 2) ||
        (verb == "int" && operands == 2)))
    return usage();
  const std::string path = args[i + 1];

  // The settings file without the language step of SetStoreFile: reading must not write.
  std::string base = "|";
  // The base is a pattern whose %s takes the place of the path, so a percent sign in the file name
  // is doubled to stay literal: "50%.ini" gives "|50%%.ini|%s".
  for (char c : ini) base += c == '%' ? std::string("%%") : std::string(1, c);
  qlet::PushBase(base + "|%s");
  // Takes the current host before the swap; built after it, the quiet host would forward to itself
  // without end.
  QuietHost quiet(qlet::Host());
  qlet::SystemHost* previous = qlet::SetSystemHost(&quiet);
  const bool valid = wellFormed(path, verb == "set" ? args[i + 2] : nullptr);
  // Puts the real host back before the store is used, so that only the syntax check is silenced.
  qlet::SetSystemHost(previous);
  if (!valid) {
    std::fprintf(stderr, "qlet config: malformed settings path '%s'%s\n", path.c_str(),
                 verb == "set" ? " (or a line feed in a profile value)" : "");
    return 1;
  }
  // The store gets a bare pointer while ownership stays here, so the backend is declared outside
  // the try block and lives through the reads and writes in it.
  std::unique_ptr<qlet::ProfileBackend> backend = qlet::MakeToolProfileBackend(windowsDirectory);
  qlet::SetProfileBackend(backend.get());
  try {
    if (verb == "get") {
      std::printf("%s\n", qlet::ReadString(path).c_str());
    } else if (verb == "set") {
      qlet::WriteString(path, args[i + 2]);
      // Reads the value back, so the output shows what the store now returns and not an echo of
      // the argument.
      std::printf("%s\n", qlet::ReadString(path).c_str());
    } else {
      char* end = nullptr;
      const long fallback = std::strtol(args[i + 2], &end, 10);
      // An empty DEFAULT needs its own test, because strtol then stops at the terminator as it
      // does after a full number. "12x" stops at the x and is refused.
      if (*args[i + 2] == '\0' || *end != '\0') {
        std::fprintf(stderr, "qlet config: DEFAULT must be an integer, not '%s'\n", args[i + 2]);
        return 2;
      }
      std::printf("%ld\n", qlet::ReadInt(path, fallback));
    }
  } catch (const qlet::AppError& error) {
    // A path can pass wellFormed and still fail an assertion in the store; that too is reported as
    // a malformed path.
    if (error.is(qlet::kAssertionFailed))
      std::fprintf(stderr, "qlet config: malformed settings path '%s'\n", path.c_str());
    else
      std::fprintf(stderr, "qlet config: %s\n", error.text().c_str());
    return 1;
  }
  return 0;
}
