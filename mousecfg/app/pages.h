#pragma once

// The pages of the status window. Each is a child dialog over the tab control with a load
// and a save routine (its data exchange with the shared block and the registry) and two
// hooks run when it is shown and hidden.
#include <memory>

#include "mousecfg/app/dialog.h"

namespace tarn {

class Page : public Dialog {
 public:
  explicit Page(int helpContext) : helpContext_(helpContext) {}
  virtual void load() {}
  // Writes the page's controls back. A page saves what it can; a field it can't read stops
  // its own save with a message and leaves the other pages alone.
  virtual void save() {}
  virtual void activate() {}
  virtual void deactivate() {}
  int helpContext() const { return helpContext_; }

 protected:
  bool onMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  // Messages of a particular page.
  virtual bool onPageMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

 private:
  int helpContext_;
};

std::unique_ptr<Page> makeProductivityPage();
std::unique_ptr<Page> makeGlideScrollPage();
std::unique_ptr<Page> makeAutoFoldPage();
std::unique_ptr<Page> makeSettingsPage();
std::unique_ptr<Page> makeAboutPage();

}  // namespace tarn
