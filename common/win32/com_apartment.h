#pragma once

// COM for the current thread, for as long as the owner lives: a single-threaded apartment, as
// the shell's and the imaging component's objects want it. A thread that already has COM keeps
// it: a nested owner adds one reference (S_FALSE) that it gives back; an owner on a thread in
// another apartment kind (RPC_E_CHANGED_MODE) gets none, gives none back, and the thread's COM
// stays as the caller set it up. Interfaces taken while it lives must be released before it
// goes. Not copyable, not movable: it belongs to the scope and thread that made it.
// Include only from Windows code; the program links ole32.
#include <windows.h>
#include <objbase.h>

namespace win32 {

class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  // Whether COM is usable in an apartment of the asked kind: made now or joined.
  bool ok() const { return SUCCEEDED(result_); }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

}  // namespace win32
