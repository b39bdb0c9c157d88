// The global allocation functions of the programs: every block of the process is counted, and a
// block that cannot be had is the error "Not enough memory" instead of std::bad_alloc, so it
// reaches the user through the error frames like any other error. Linked into programs only
// (an object library): a library must not replace the allocator of whoever links it.
#include <cstddef>
#include <new>

#include "capture/general/allocation.h"

void* operator new(std::size_t bytes) {
  return qlet::Allocate(bytes);
}
void* operator new[](std::size_t bytes) {
  return qlet::Allocate(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return qlet::TryAllocate(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return qlet::TryAllocate(bytes);
}

// Deleting a null pointer does nothing, as the language promises.
void operator delete(void* block) noexcept {
  if (block) qlet::Release(block);
}
void operator delete[](void* block) noexcept {
  if (block) qlet::Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
  if (block) qlet::Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  if (block) qlet::Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  if (block) qlet::Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  if (block) qlet::Release(block);
}
