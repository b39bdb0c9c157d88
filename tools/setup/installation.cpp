/*
 * Carries out an installation in two phases. Install first looks at the disk and the registry,
 * builds an InstallRecord and has its log composed and checked; a failure there throws SetupError
 * with nothing changed. It then makes directories, copies files, makes the shortcut, writes the
 * registry entry and finally the log. The helpers for these steps report each newly made thing to
 * one AddedThings object, whose destructor removes them again if an exception leaves Install
 * before keep() is called.
 */
#include "tools/setup/installation.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "common/files/replace_file.h"

#include "common/win32/com_apartment.h"
#include "common/win32/unique_handle.h"

namespace qlet::setup {
namespace {

constexpr char kProgramClass[] = "q-let.exe IconLike";  // Q-Let's main window
// Because the part file is in the same directory as its target, the final move is a rename within
// one volume. MoveFileExA is called without permission to copy, so a move to another volume would
// fail.
constexpr char kPartSuffix[] = ".part";                 // a file being written beside its target

// Takes Win32 error codes and also HRESULTs cast to DWORD, as makeShortcut passes them. Inserts
// are ignored because no arguments are supplied for placeholders such as %1. When the system has
// no text, the zeroed buffer stays empty and the number is shown instead, for example "error
// 1234".
std::string systemMessage(DWORD error) {
  char buffer[512] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer, sizeof buffer,
                 nullptr);
  std::string text = buffer;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "error " + std::to_string(error) : text;
}

[[noreturn]] void fail(const std::string& what, DWORD error) {
  throw SetupError(what + ":\n" + systemMessage(error));
}

// True for directories as well as files. Install relies on this to find a file standing where a
// directory is needed: it exists but isDirectory denies it.
bool exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
bool isDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
bool keyExists(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// For comparing paths without regard to case, as Windows treats them. The result is used in
// comparisons only; the paths that are created and logged keep their spelling.
std::string lowered(std::string text) {
  CharLowerBuffA(text.data(), DWORD(text.size()));
  return text;
}

std::string folderPath(int folder) {
  char path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path)))
    throw SetupError("The system does not say where folder " + std::to_string(folder) + " is.");
  return path;
}

// "C:\Setup\Q-LSetup.exe" gives "C:\Setup". A file in a drive root gives "C:" without a backslash,
// which fits fileIn: it adds the backslash itself and makes "C:\Q-Let.exe" again.
std::string directoryOf(const std::string& path) {
  return path.substr(0, path.find_last_of('\\'));
}

std::string fileIn(const std::string& directory, std::string_view name) {
  return directory + "\\" + std::string(name);
}

// What this run added, taken back in reverse unless the installation was completed.
class AddedThings {
 public:
  AddedThings() = default;
  // Copying is ruled out because each copy would undo the same things in its own destructor, even
  // after keep() was called on the other.
  AddedThings(const AddedThings&) = delete;
  AddedThings& operator=(const AddedThings&) = delete;
  // Files go before directories because RemoveDirectoryA removes only empty ones. Walking each
  // list backwards takes children before parents, which both RemoveDirectoryA and RegDeleteKeyA
  // need, as the latter refuses a key that has subkeys. Failures are passed over, so one thing
  // that cannot be removed does not stop the rest.
  ~AddedThings() {
    if (kept_) return;
    for (auto file = files_.rbegin(); file != files_.rend(); ++file) DeleteFileA(file->c_str());
    for (auto key = keys_.rbegin(); key != keys_.rend(); ++key) RegDeleteKeyA(HKEY_LOCAL_MACHINE, key->c_str());
    for (auto directory = directories_.rbegin(); directory != directories_.rend(); ++directory)
      RemoveDirectoryA(directory->c_str());
  }
  // Call this, key() and directory() only for something that this run has just made and that was
  // not there before: whatever is listed is deleted when the run fails.
  void file(std::string path) { files_.push_back(std::move(path)); }
  void key(std::string path) { keys_.push_back(std::move(path)); }
  void directory(std::string path) { directories_.push_back(std::move(path)); }
  // Belongs after the last step that can fail, since from here on nothing is taken back.
  void keep() { kept_ = true; }

 private:
  std::vector<std::string> files_, keys_, directories_;
  bool kept_ = false;
};

// Puts a finished file in place of `to`: `part` was written completely beside it (the shortcut,
// which the shell writes itself).
void putInPlace(const std::string& part, const std::string& to, AddedThings& added) {
  // Has to be asked before the move, after which the target exists in either case. A file that was
  // there already is not reported to `added`, so undoing never deletes a file of an earlier
  // installation.
  const bool existed = exists(to);
  if (!MoveFileExA(part.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Saved first, because DeleteFileA may overwrite the thread's last error and the user would be
    // told the wrong reason.
    const DWORD error = GetLastError();
    DeleteFileA(part.c_str());
    fail("Can not write " + to, error);
  }
  if (!existed) added.file(to);
}

// Writes `content` as the whole of `to` through the one way files are replaced.
void writeSafely(const std::string& to, std::span<const std::uint8_t> content, AddedThings& added) {
  const bool existed = exists(to);
  const qlet::files::ReplaceResult result = qlet::files::replaceFileContent(qlet::files::pathFromNative(to), content);
  if (!result) throw SetupError("Can not write " + to + ":\n" + result.error.message());
  if (!existed) added.file(to);
}

// Passes a view of the string's own bytes, without the terminator and without changing line ends,
// so the CR LF of the log reach the file as composed.
void writeSafely(const std::string& to, const std::string& text, AddedThings& added) {
  writeSafely(to, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), added);
}

void copySafely(const std::string& from, const std::string& to, AddedThings& added) {
  std::ifstream source(qlet::files::pathFromNative(from), std::ios::binary);
  if (!source) fail("Can not copy " + from + " to " + to, ERROR_FILE_NOT_FOUND);
  // The whole file is held in memory. The extra parentheses around the first iterator are needed:
  // without them the line would declare a function instead of a vector.
  const std::vector<std::uint8_t> content((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  if (source.bad()) fail("Can not copy " + from + " to " + to, ERROR_READ_FAULT);
  writeSafely(to, content, added);
}

// One interface pointer of COM.
template <typename Interface>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (pointer_) pointer_->Release();
  }
  // A copy would hold the same pointer without a reference of its own, and the object would be
  // released twice.
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  Interface* operator->() const { return pointer_; }
  // The slot that COM functions write the pointer to. Use it once, on an empty ComRef: a pointer
  // already held would be overwritten without being released.
  void** out() { return reinterpret_cast<void**>(&pointer_); }

 private:
  Interface* pointer_ = nullptr;
};

void makeShortcut(const InstallPlaces& places, AddedThings& added) {
  const std::string program = fileIn(places.programDirectory, kProgramName);
  // Declared before the interface pointers so that it is destroyed after them: they must be
  // released while COM is still initialized on this thread. This also holds when fail() throws.
  win32::ComApartment apartment;
  ComRef<IShellLinkA> link;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.out());
  if (FAILED(result)) fail("Can not make the shortcut " + places.shortcut, DWORD(result));
  link->SetPath(program.c_str());
  link->SetWorkingDirectory(places.programDirectory.c_str());
  link->SetDescription("Q-Let: capture text from the screen");
  link->SetIconLocation(program.c_str(), 0);
  ComRef<IPersistFile> file;
  result = link->QueryInterface(IID_IPersistFile, file.out());
  if (FAILED(result)) fail("Can not make the shortcut " + places.shortcut, DWORD(result));
  const std::string part = places.shortcut + kPartSuffix;
  // IPersistFile takes UTF-16 names only. One wide character for each byte and one for the
  // terminator is enough room, since no byte of the code page text yields more than one.
  std::wstring widePart(part.size() + 1, L'\0');
  widePart.resize(std::size_t(MultiByteToWideChar(CP_ACP, 0, part.c_str(), -1, widePart.data(), int(widePart.size()))));
  // A failed conversion returns 0, which leaves widePart empty; Save is then skipped and the
  // failure is reported through the same path as its own.
  result = widePart.empty() ? E_INVALIDARG : file->Save(widePart.c_str(), TRUE);
  if (FAILED(result)) {
    // The part file is never reported to `added`, so it has to be deleted here.
    DeleteFileA(part.c_str());
    fail("Can not make the shortcut " + places.shortcut, DWORD(result));
  }
  putInPlace(part, places.shortcut, added);
}

// The length counts the terminating zero, as REG_SZ data should include it: "Q-Let" is stored as 6
// bytes.
void setString(HKEY key, const char* name, const std::string& value) {
  const LSTATUS status =
      RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
  if (status != ERROR_SUCCESS) fail("Can not register the uninstaller", DWORD(status));
}
void setNumber(HKEY key, const char* name, DWORD value) {
  const LSTATUS status = RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  if (status != ERROR_SUCCESS) fail("Can not register the uninstaller", DWORD(status));
}

// The entry "Uninstall Q-Let" in the list of installed programs; `keys`: the keys of its path
// to make when missing, outermost first.
void registerUninstaller(const InstallPlaces& places, const std::vector<std::string>& keys, AddedThings& added) {
  // RegCreateKeyExA would also make missing parents by itself, but its disposition tells only
  // about the last key of the path. Taking the keys one by one, outermost first, shows for each
  // whether it is new, and only new ones are listed for removal.
  for (const std::string& path : keys) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    const LSTATUS status =
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition);
    if (status != ERROR_SUCCESS) fail("Can not register the uninstaller", DWORD(status));
    RegCloseKey(key);
    if (disposition == REG_CREATED_NEW_KEY) added.key(path);
  }
  HKEY opened = nullptr;
  const LSTATUS status =
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, std::string(kUninstallKey).c_str(), 0, KEY_SET_VALUE, &opened);
  if (status != ERROR_SUCCESS) fail("Can not register the uninstaller", DWORD(status));
  // Owns the handle from here, so it is closed also when one of the set functions throws.
  win32::UniqueKey key(opened);
  const std::string program = fileIn(places.programDirectory, kProgramName);
  setString(key.get(), "DisplayName", "Q-Let");
  setString(key.get(), "DisplayVersion", "1.0");
  setString(key.get(), "Publisher", "Bright Fold");
  // The quotes keep a path with blanks in one piece: "C:\Program Files\Q-Let\Q-Let.exe" /u.
  setString(key.get(), "UninstallString", "\"" + program + "\" /u");
  setString(key.get(), "InstallLocation", places.programDirectory);
  setString(key.get(), "DisplayIcon", program + ",0");
  setNumber(key.get(), "NoModify", 1);
  setNumber(key.get(), "NoRepair", 1);
}

// Gives at most the first 65536 bytes. A file that cannot be opened or read gives an empty string,
// which is not told apart from an empty file.
std::string readSmallFile(const std::string& path) {
  win32::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return "";
  std::string text(64 * 1024, '\0');
  DWORD read = 0;
  if (!ReadFile(file.get(), text.data(), DWORD(text.size()), &read, nullptr)) return "";
  text.resize(read);
  return text;
}

}  // namespace

std::string DefaultProgramDirectory() {
  return fileIn(folderPath(CSIDL_PROGRAM_FILES), kDefaultFolderName);
}

// One buffer serves the three system calls in turn; each result is copied into its string before
// the next call overwrites it. The shortcut goes to the Start menu of all users, not only of the
// one who runs Setup.
InstallPlaces PlacesFor(const std::string& programDirectory) {
  InstallPlaces places;
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  places.package = directoryOf(path);
  places.programDirectory = programDirectory;
  GetWindowsDirectoryA(path, MAX_PATH);
  places.windowsDirectory = path;
  GetSystemDirectoryA(path, MAX_PATH);
  places.systemDirectory = path;
  places.shortcut = fileIn(folderPath(CSIDL_COMMON_PROGRAMS), kShortcutName);
  return places;
}

// Looks for a top-level window of Q-Let's class. Install does not ask this itself, so the question
// has to be put before calling it.
bool ProgramRunning() {
  return FindWindowA(kProgramClass, "") != nullptr;
}

void Install(const InstallPlaces& places) {
  const install::ProtectedPlaces protectedPlaces{places.windowsDirectory, places.systemDirectory};
  const std::string& directory = places.programDirectory;
  if (!install::IsSafeFilePath(directory, protectedPlaces))
    throw SetupError("Q-Let can not be installed into " + directory + ". Choose a directory of its own.");
  // Source and target would be the same files, and the log would name the package's own files for
  // the uninstaller to remove.
  if (lowered(directory) == lowered(places.package))
    throw SetupError("Q-Let can not be installed into the folder that Setup runs from. Choose another directory.");

  // What will be done, checked before anything is: the log must read back as exactly this.
  InstallRecord record;
  record.programDirectory = directory;
  record.shortcut = places.shortcut;
  std::vector<std::pair<std::string, std::string>> copies;  // from, to
  for (const PackageFile& file : kPackageFiles) {
    const std::string from = fileIn(places.package, file.name);
    if (!exists(from)) {
      if (file.required) throw SetupError("The file " + from + " is missing. Setup needs it beside Q-LSetup.exe.");
      // An absent optional file is left out of both copies and record, so the log does not list it
      // as copied.
      continue;
    }
    copies.emplace_back(from, fileIn(directory, file.name));
    record.files.push_back(copies.back().second);
  }
  const std::string settingsSource = fileIn(places.package, kSettingsName);
  if (!exists(settingsSource))
    throw SetupError("The file " + settingsSource + " is missing. Setup needs it beside Q-LSetup.exe.");
  std::vector<std::string> newDirectories;
  for (const std::string& chain : {directory, directoryOf(places.shortcut)})
    for (const std::string& path : DirectoryChain(chain)) {
      if (isDirectory(path)) continue;
      if (exists(path)) throw SetupError(path + " is a file, not a directory. Choose another directory.");
      // The two chains can share parents, and a directory listed twice would make the second
      // CreateDirectoryA fail because it exists by then. The order of the chains is kept, so
      // parents precede children.
      if (std::find(newDirectories.begin(), newDirectories.end(), path) == newDirectories.end())
        newDirectories.push_back(path);
    }
  // An update keeps the directories that the first installation made.
  const std::string logPath = fileIn(directory, kLogName);
  // The earlier log must be read now, because the last step replaces it.
  if (exists(logPath)) record.madeDirectories = DirectoriesOfEarlierLog(readSmallFile(logPath), protectedPlaces);
  for (const std::string& path : newDirectories)
    if (std::none_of(record.madeDirectories.begin(), record.madeDirectories.end(),
                     [&](const std::string& known) { return lowered(known) == lowered(path); }))
      record.madeDirectories.push_back(path);
  // The uninstall entry goes with the program, also when an earlier installation made it.
  for (std::size_t slash = kUninstallKey.find('\\'); slash != std::string_view::npos;
       slash = kUninstallKey.find('\\', slash + 1)) {
    // Runs through "Software", "Software\Microsoft" and so on up to the key "Uninstall". The entry
    // itself has no backslash after it and is therefore added separately below.
    const std::string parent(kUninstallKey.substr(0, slash));
    if (!keyExists(parent)) record.keys.push_back(parent);
  }
  record.keys.emplace_back(kUninstallKey);
  const ComposedLog log = ComposeInstallLog(record, protectedPlaces);
  if (!log.error.empty()) throw SetupError(log.error);

  // Created only after all checks, so the errors above have nothing to take back. Everything below
  // must report what it makes to this object.
  AddedThings added;
  for (const std::string& path : newDirectories) {
    if (!CreateDirectoryA(path.c_str(), nullptr)) fail("Can not make the directory " + path, GetLastError());
    added.directory(path);
  }
  for (const auto& [from, to] : copies) copySafely(from, to, added);
  // The user's settings stay on an update.
  const std::string settings = fileIn(places.windowsDirectory, kSettingsName);
  // The settings file is not in the record, so the log does not name it. It is still reported to
  // `added` when it is new, and a failed run removes it.
  if (!exists(settings)) copySafely(settingsSource, settings, added);
  makeShortcut(places, added);
  registerUninstaller(places, record.keys, added);
  writeSafely(logPath, log.text, added);
  added.keep();
}

}  // namespace qlet::setup
