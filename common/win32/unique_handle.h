#pragma once

// One small owner per Win32 handle type: non-copyable, movable, closes on destruction.
// Shared by the Windows programs of this repository; include only from Windows code.
#include <windows.h>

#include <utility>

namespace win32 {

// Traits: `Handle` (the handle type), `invalid()` (the empty value) and `close(h)`.
template <typename Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  ~UniqueHandle() { reset(); }

  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::invalid(); }

  // Gives up ownership without closing.
  Handle release() { return std::exchange(handle_, Traits::invalid()); }

  // Closes the handle held (if any) and takes `handle`.
  void reset(Handle handle = Traits::invalid()) {
    Handle old = std::exchange(handle_, handle);
    if (old != Traits::invalid()) Traits::close(old);
  }

 private:
  Handle handle_ = Traits::invalid();
};

template <typename T, auto Close>
struct NullInvalidTraits {
  using Handle = T;
  static constexpr T invalid() { return nullptr; }
  static void close(T handle) { Close(handle); }
};

template <typename T>
struct GdiObjectTraits {
  using Handle = T;
  static constexpr T invalid() { return nullptr; }
  static void close(T handle) { DeleteObject(handle); }
};

struct FileHandleTraits {
  using Handle = HANDLE;
  static Handle invalid() { return INVALID_HANDLE_VALUE; }
  static void close(Handle handle) { CloseHandle(handle); }
};

// Kernel objects that report failure as NULL (events, mutexes, mappings, processes).
using UniqueKernelHandle = UniqueHandle<NullInvalidTraits<HANDLE, &CloseHandle>>;
// CreateFile reports failure as INVALID_HANDLE_VALUE.
using UniqueFile = UniqueHandle<FileHandleTraits>;
using UniqueKey = UniqueHandle<NullInvalidTraits<HKEY, &RegCloseKey>>;
using UniqueModule = UniqueHandle<NullInvalidTraits<HMODULE, &FreeLibrary>>;
using UniqueGlobal = UniqueHandle<NullInvalidTraits<HGLOBAL, &GlobalFree>>;
using UniqueMemoryDc = UniqueHandle<NullInvalidTraits<HDC, &DeleteDC>>;
using UniqueWindow = UniqueHandle<NullInvalidTraits<HWND, &DestroyWindow>>;
using UniqueIcon = UniqueHandle<NullInvalidTraits<HICON, &DestroyIcon>>;
using UniqueMenu = UniqueHandle<NullInvalidTraits<HMENU, &DestroyMenu>>;
using UniqueFont = UniqueHandle<GdiObjectTraits<HFONT>>;
using UniqueBitmap = UniqueHandle<GdiObjectTraits<HBITMAP>>;
using UniqueBrush = UniqueHandle<GdiObjectTraits<HBRUSH>>;
using UniquePen = UniqueHandle<GdiObjectTraits<HPEN>>;

// A device context from GetDC, released to its window.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects a GDI object into a context for one scope and puts the previous one back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace win32
