#pragma once

// One small owner per Win32 handle type: non-copyable, movable, closes on destruction; and
// the few helpers that make owners or carry handles through 32-bit fields.
// Shared by the Windows programs of this repository; include only from Windows code.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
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

// A view from MapViewOfFile. The view keeps its mapping alive, so it may outlive the
// mapping's handle.
using UniqueMappedView = UniqueHandle<NullInvalidTraits<void*, &UnmapViewOfFile>>;
// An image list. Controls that are handed one destroy it themselves unless told to share it
// (LVS_SHAREIMAGELISTS); release() it to such a control.
using UniqueImageList = UniqueHandle<NullInvalidTraits<HIMAGELIST, &ImageList_Destroy>>;

// Opens a registry key, or with createKey creates it when missing. Empty on failure, with the
// registry's status in `status` when one is asked for.
inline UniqueKey openKey(HKEY root, const wchar_t* path, REGSAM access, LSTATUS* status = nullptr) {
  HKEY key = nullptr;
  LSTATUS result = RegOpenKeyExW(root, path, 0, access, &key);
  if (status) *status = result;
  return UniqueKey(result == ERROR_SUCCESS ? key : nullptr);
}
inline UniqueKey createKey(HKEY root, const wchar_t* path, REGSAM access, LSTATUS* status = nullptr) {
  HKEY key = nullptr;
  LSTATUS result = RegCreateKeyExW(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr);
  if (status) *status = result;
  return UniqueKey(result == ERROR_SUCCESS ? key : nullptr);
}

// A device context borrowed from a window (`Get` is GetDC or GetWindowDC) and given back to
// that window with ReleaseDC. A null window borrows the screen's.
template <auto Get>
class BorrowedDc {
 public:
  BorrowedDc() = default;
  explicit BorrowedDc(HWND window) : window_(window), dc_(Get(window)) {}
  ~BorrowedDc() { reset(); }

  BorrowedDc(const BorrowedDc&) = delete;
  BorrowedDc& operator=(const BorrowedDc&) = delete;
  BorrowedDc(BorrowedDc&& other) noexcept
      : window_(std::exchange(other.window_, nullptr)), dc_(std::exchange(other.dc_, nullptr)) {}
  BorrowedDc& operator=(BorrowedDc&& other) noexcept {
    if (this != &other) {
      reset();
      window_ = std::exchange(other.window_, nullptr);
      dc_ = std::exchange(other.dc_, nullptr);
    }
    return *this;
  }

  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

  // Gives the context back now.
  void reset() {
    if (dc_) ReleaseDC(window_, dc_);
    window_ = nullptr;
    dc_ = nullptr;
  }

 private:
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
};

// The client area's context (GetDC).
using WindowDc = BorrowedDc<&GetDC>;
// The whole window's context, frame and caption included (GetWindowDC).
using WholeWindowDc = BorrowedDc<&GetWindowDC>;

// The process and thread handles that CreateProcess fills in, closed together.
class UniqueProcess {
 public:
  UniqueProcess() = default;
  explicit UniqueProcess(const PROCESS_INFORMATION& started)
      : process_(started.hProcess), thread_(started.hThread), id_(started.dwProcessId) {}

  UniqueProcess(UniqueProcess&& other) noexcept
      : process_(std::move(other.process_)),
        thread_(std::move(other.thread_)),
        id_(std::exchange(other.id_, 0)) {}
  UniqueProcess& operator=(UniqueProcess&& other) noexcept {
    if (this != &other) {
      process_ = std::move(other.process_);
      thread_ = std::move(other.thread_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }

  HANDLE process() const { return process_.get(); }
  HANDLE thread() const { return thread_.get(); }
  DWORD id() const { return id_; }
  explicit operator bool() const { return bool(process_); }

  // Closes both handles; the process itself runs on.
  void reset() { *this = UniqueProcess(); }

 private:
  UniqueKernelHandle process_;
  UniqueKernelHandle thread_;
  DWORD id_ = 0;
};

// Window handles kept in 32-bit fields (shared memory, settings). Window handles are 32-bit
// values on 64-bit Windows too: HandleToLong keeps them whole, and LongToHandle sign-extends
// them back as the system does.
inline std::uint32_t fieldFromWindow(HWND window) {
  return static_cast<std::uint32_t>(HandleToLong(window));
}
inline HWND windowFromField(std::uint32_t field) {
  return static_cast<HWND>(LongToHandle(static_cast<LONG>(field)));
}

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
