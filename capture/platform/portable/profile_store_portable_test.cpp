// The portable settings backend under injected faults: a profile or registry write that fails
// while writing or while taking the file's place leaves the previous file as it was and no
// temporary file beside it.
#include "capture/platform/portable/profile_store_portable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "common/files/file_faults.h"

namespace qlet {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own, so that a list of its files reveals any leftover
// temporary file.
class PortableStoreFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("profile_store_portable_test_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left under the same test name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A missing file reads as an empty string, so a comparison with earlier non-empty content also
  // catches a file that has vanished.
  static std::string content(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // The names in the folder, in order.
  std::string filesInFolder() const {
    // Directory order is unspecified; the set sorts the names so that the result can be compared
    // with a fixed string.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    std::string all;
    for (const std::string& name : names) all += name + " ";
    return all;
  }

  fs::path dir_;
};

TEST_F(PortableStoreFaults, AFailedWriteKeepsThePreviousFile) {
  PortableProfileBackend store(dir_, dir_ / "registry.txt");
  // The key has to exist first, since setRegistryValue and writeRegistry do nothing without it.
  ASSERT_TRUE(store.createRegistryKey(RegistryRoot::CurrentUser, "Software\\Q-Let"));
  ASSERT_TRUE(store.setRegistryValue(RegistryRoot::CurrentUser, "Software\\Q-Let", "Path",
                                     PortableProfileBackend::ValueType::Text, "C:\\Q-Let"));
  store.writeProfile("Q-Let.Ini", "Settings", "Hot Key", "F11");
  const fs::path profile = store.resolveProfile("Q-Let.Ini");
  const fs::path registry = store.registryFile();

  struct Writer {
    const char* name;
    // Refers to the local paths above, which outlive the table.
    const fs::path& file;
    std::function<bool()> write;  // false when the store reports the failure
    bool reports;                 // the set-up calls report it; the store's own writes cannot
  } writers[] = {
      {"profile, new key", profile,
       [&] {
         store.writeProfile("Q-Let.Ini", "Settings", "Beeps", "a rather long value to write");
         // writeProfile returns nothing, so true is only a filler that the check on reports leaves
         // out.
         return true;
       },
       false},
      {"profile, changed key", profile,
       [&] {
         store.writeProfile("Q-Let.Ini", "Settings", "Hot Key", "F12");
         return true;
       },
       false},
      {"registry value", registry,
       [&] {
         store.writeRegistry(RegistryRoot::CurrentUser, "Software\\Q-Let", "Path", "D:\\Elsewhere");
         return true;
       },
       false},
      {"registry key", registry,
       [&] { return store.createRegistryKey(RegistryRoot::CurrentUser, "Software\\Q-Let\\More"); }, true},
      {"registry set-up value", registry,
       [&] {
         return store.setRegistryValue(RegistryRoot::CurrentUser, "Software\\Q-Let", "Count",
                                       PortableProfileBackend::ValueType::Dword, "42");
       },
       true},
  };
  using files::FileFaults;
  // The index in a failure message counts along this list, so "fault 3" is replaceFails.
  const FileFaults faults[] = {FileFaults::createFails(), FileFaults::writeFailsAt(0),
                               FileFaults::writeFailsAt(10), FileFaults::replaceFails()};
  for (const Writer& writer : writers) {
    for (std::size_t i = 0; i < std::size(faults); ++i) {
      const std::string before = content(writer.file);
      bool written;
      {
        // The inner block ends the faults before the checks below read the files and the folder.
        files::ScopedFileFaults scoped(faults[i]);
        written = writer.write();
      }
      if (writer.reports) {
        EXPECT_FALSE(written) << writer.name << " fault " << i;
      }
      EXPECT_EQ(content(writer.file), before) << writer.name << " fault " << i;
      // Upper case sorts before lower case, so Q-Let.Ini comes first; each name is followed by a
      // space. A third name would mean a temporary file stayed behind.
      EXPECT_EQ(filesInFolder(), "Q-Let.Ini registry.txt ") << writer.name << " fault " << i;
    }
  }
  // The store still works after the faults.
  EXPECT_EQ(store.readProfile("Q-Let.Ini", "Settings", "Hot Key", "", 64), "F11");
  // The same call as in the table, now without a fault, shows that it was the faults that stopped
  // it.
  store.writeProfile("Q-Let.Ini", "Settings", "Hot Key", "F12");
  EXPECT_EQ(store.readProfile("Q-Let.Ini", "Settings", "Hot Key", "", 64), "F12");
}

}  // namespace
}  // namespace qlet
