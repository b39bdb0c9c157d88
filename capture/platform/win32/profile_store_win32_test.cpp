// The shared case table through the Win32 API and through the portable backend, under the
// same Windows: both must give the transcripts of the table.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "capture/platform/profile_store_cases.h"
#include "capture/platform/win32/profile_store_win32.h"
#include "common/win32/unique_handle.h"

namespace qlet {
namespace {

using namespace store_cases;

// Runs the shared cases against a temporary directory and a key under HKEY_CURRENT_USER. The setup
// helpers call the registry API directly, because the backend itself can neither create a key nor
// store a REG_DWORD.
class Win32Fixture : public Fixture {
 public:
  Win32Fixture() : root_(MakeTemporaryDirectory("qlet-store-win32-")) {}
  ~Win32Fixture() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, kRegistryKey);
    std::error_code ignored;
    // The error_code overload keeps a file system error from throwing out of the destructor.
    std::filesystem::remove_all(root_, ignored);
  }
  ProfileBackend& backend() override { return backend_; }
  std::string directory() override { return root_.string() + "\\"; }
  void reset() override {
    // The profile API may keep a file cached: flush it before the files go.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr);
    // Only the contents go. root_ itself stays, so the path from directory() remains usable.
    for (const auto& entry : std::filesystem::directory_iterator(root_))
      std::filesystem::remove_all(entry.path());
    RegDeleteTreeA(HKEY_CURRENT_USER, kRegistryKey);
  }
  void createKey(std::string_view subkey) override {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, path(subkey).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    // Owns the handle just to close it; the created key stays in the registry.
    win32::UniqueKey owner(key);
  }
  void setText(std::string_view subkey, std::string_view name, std::string_view text) override {
    const std::string value(text);
    RegSetKeyValueA(HKEY_CURRENT_USER, path(subkey).c_str(), std::string(name).c_str(), REG_SZ, value.c_str(),
                    DWORD(value.size() + 1));
  }
  void setDword(std::string_view subkey, std::string_view name, unsigned long value) override {
    const DWORD number = value;
    RegSetKeyValueA(HKEY_CURRENT_USER, path(subkey).c_str(), std::string(name).c_str(), REG_DWORD, &number,
                    sizeof number);
  }

 private:
  static std::string path(std::string_view subkey) {
    return std::string(kRegistryKey) + "\\" + std::string(subkey);
  }
  std::filesystem::path root_;
  Win32ProfileBackend backend_;
};

TEST(ProfileStoreDifferential, Win32ApiAnswersTheCaseTable) {
  // One fixture serves the whole table, so what a case leaves behind reaches the next one unless
  // reset() clears it.
  Win32Fixture fixture;
  for (const Case& testCase : Cases()) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(testCase.expected, RunCase(testCase, fixture));
  }
}

TEST(ProfileStoreDifferential, PortableBackendAnswersTheCaseTableOnWindows) {
  PortableFixture fixture;
  for (const Case& testCase : Cases()) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(testCase.expected, RunCase(testCase, fixture));
  }
}

// The profile API looks for a name without a directory in the Windows directory, and the portable
// backend is handed that directory. Each backend reads what the other wrote, with the section and
// key in another letter case, so the test covers both the location and the case-blind lookup.
TEST(ProfileStoreDifferential, BareNamesLieInTheWindowsDirectory) {
  char windows[MAX_PATH] = {};
  ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
  const std::string name = "QletStoreCase.ini";
  Win32ProfileBackend api;
  PortableProfileBackend portable(windows, std::filesystem::path(windows) / "unused.reg");
  api.writeProfile(name, "Mail", "MAPI", "1");
  // Flushes the API's cached copy, so that the "1" is in the file before the portable backend
  // looks for it.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ("1", portable.readProfile("QLETSTORECASE.INI", "mail", "mapi", "0", 1024));
  portable.writeProfile(name, "Mail", "MAPI", "2");
  EXPECT_EQ("2", api.readProfile(name, "MAIL", "Mapi", "0", 1024));
  std::filesystem::remove(std::filesystem::path(windows) / name);
}

}  // namespace
}  // namespace qlet
