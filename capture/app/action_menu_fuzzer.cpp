// Fuzz target for the capture popup's menu: the input is the settings file, read through the
// portable settings backend. The menu tree is read, shown twice with a use recorded between
// (labels of the Save, Ad and Dict items formatted as the program formats them); any text
// gives a menu or an error the program reports, never a fault, a hang or a failed check.
// Build and run: scripts/fuzz.sh action_menu [SECONDS]
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "capture/app/capture_menu.h"
#include "capture/app/copy_save_rules.h"
#include "capture/app/program_actions.h"
#include "capture/general/app_error.h"
#include "capture/general/settings.h"
#include "capture/platform/portable/profile_store_portable.h"
#include "tests/fuzz_replay/scratch_folder.h"
#include "tests/fuzz_replay/scratch_host.h"

namespace {

namespace fs = std::filesystem;
using namespace qlet::app;

// Labels as the real actions make them; nothing is executed.
class LabelAction : public CaptureAction {
 public:
  explicit LabelAction(std::string_view name) : CaptureAction(name) {}
  std::string Label(std::string_view label, std::string_view argument, const Capture&) override {
    if (name() == "Save") return SaveLabel(label, ParseSaveSpec(argument), argument, "C:\\capture.txt", false);
    if (name() == "Ad" || name() == "Dict") return AnnouncementLabel(label, "captured words");
    return "+";
  }
  void Execute(Capture&, std::string_view) override {}
};

struct Scratch {
  qlet::fuzz::ScratchFolder folder{"qlet_action_menu_fuzz_"};
  const fs::path& dir = folder.path();
  qlet::fuzz::ScratchHost host{dir};  // a log the input switches on goes here
  CaptureActions actions;
  Scratch() {
    for (const char* name : {"Control", "Copy", "Fontex", "Search", "InetBrowse", "InetMail", "Count", "Sum",
                             "Email", "Save", "Ad", "Dict"})
      actions.push_back(std::make_unique<LabelAction>(name));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch scratch;
  const fs::path ini = scratch.dir / "Q-Let.Ini";
  std::ofstream(ini, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                               std::streamsize(size));
  const qlet::StoreSnapshot saved = qlet::SaveStoreState();
  qlet::PortableProfileBackend backend(scratch.dir, scratch.dir / "registry.txt");
  qlet::SetProfileBackend(&backend);
  qlet::PushBase("|" + ini.string() + "|%s");
  try {
    CaptureMenu menu = CaptureMenu::Read(scratch.actions);
    const Capture capture;
    ShownMenu shown = menu.Show(capture);
    if (!shown.items.empty()) CaptureMenu::RecordUse(*shown.items.back(), 1200000000u);
    (void)menu.Show(capture);
  } catch (const qlet::AppError& error) {
    // Menus that the settings define wrongly are reported as assertions of the menu's own.
    if (error.internal() && error.kind() != qlet::ErrorKind::Assertion) __builtin_trap();
  }
  qlet::RestoreStoreState(saved);
  return 0;
}
