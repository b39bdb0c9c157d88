#pragma once

// One table of settings cases that every backend must answer alike: reads, writes, quotes,
// blanks, case, missing file, section and key, empty values, continuation keys, byte
// arrays, the sentinel, registry values. Each case runs through the store (settings.h) on a
// fresh fixture and returns a transcript of what it read; the transcript must equal the
// case's expected text on every backend. The native tests run the portable backend, the
// Windows tests run both the Win32 and the portable backend under Wine.
#include <string>
#include <string_view>
#include <vector>

#include "capture/general/profile_backend.h"

namespace qlet::store_cases {

// A backend with a private directory for profile files and a private registry key.
class Fixture {
 public:
  virtual ~Fixture() = default;
  virtual ProfileBackend& backend() = 0;
  // The directory of the case's profile files, with its separator at the end.
  virtual std::string directory() = 0;
  // Empties the directory and the registry key HKEY_CURRENT_USER\<kRegistryKey>.
  virtual void reset() = 0;
  // Creates HKEY_CURRENT_USER\<kRegistryKey>\<subkey> and sets a value of it.
  virtual void createKey(std::string_view subkey) = 0;
  virtual void setText(std::string_view subkey, std::string_view name, std::string_view text) = 0;
  virtual void setDword(std::string_view subkey, std::string_view name, unsigned long value) = 0;
};

inline constexpr char kRegistryKey[] = "Software\\QletStoreCases";

struct File {
  const char* name;
  const char* bytes;
};

struct Case {
  const char* name;
  std::vector<File> files;
  // Runs the reads and writes; `dir` is the fixture directory. Returns the transcript.
  std::string (*run)(const std::string& dir, Fixture& fixture);
  const char* expected;
};

const std::vector<Case>& Cases();

// Runs one case on a fresh fixture: resets it, writes its files, points the store at the
// fixture's backend and at "<dir>Q-Let.Ini", and returns the transcript with the fixture
// directory written as "<dir>".
std::string RunCase(const Case& testCase, Fixture& fixture);

}  // namespace qlet::store_cases

#include <filesystem>
#include <memory>

#include "capture/platform/portable/profile_store_portable.h"

namespace qlet::store_cases {

// The portable backend in a fresh temporary directory (removed at the end), with the
// registry file inside it and the same directory as the Windows directory.
class PortableFixture : public Fixture {
 public:
  PortableFixture();
  ~PortableFixture() override;
  ProfileBackend& backend() override { return *backend_; }
  PortableProfileBackend& portable() { return *backend_; }
  std::string directory() override;
  void reset() override;
  void createKey(std::string_view subkey) override;
  void setText(std::string_view subkey, std::string_view name, std::string_view text) override;
  void setDword(std::string_view subkey, std::string_view name, unsigned long value) override;

 private:
  std::filesystem::path root_;
  std::unique_ptr<PortableProfileBackend> backend_;
};

// A fresh directory under the system's temporary directory.
std::filesystem::path MakeTemporaryDirectory(std::string_view stem);

}  // namespace qlet::store_cases
