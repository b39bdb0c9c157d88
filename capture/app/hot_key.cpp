#include "capture/app/hot_key.h"

namespace qlet::app {
namespace {

// No hook library yet: "no hot key" always works, any key pair cannot be had.
class NoHookHotKey : public HotKey {
 public:
  bool Install(long keys) override { return keys == 0; }
  void Uninstall() override {}
};

}  // namespace

std::unique_ptr<HotKey> MakeHotKey(const std::string&, std::function<void()>, std::function<void()>) {
  return std::make_unique<NoHookHotKey>();
}

}  // namespace qlet::app
