/*
 * Allocate and TryAllocate count the blocks that malloc delivers and Release counts those given
 * back, so the difference is the number of blocks still held.
 */
#include "capture/general/allocation.h"

#include <atomic>
#include <cstdlib>

#include "capture/general/app_error.h"
#include "capture/general/beeps.h"
#include "capture/general/general_channels.h"

namespace qlet {
namespace {
// Atomic: with the global allocation functions counted, every thread allocates through here.
constinit std::atomic<long> gAllocations = 0;
constinit std::atomic<long> gReleases = 0;
}  // namespace

void* Allocate(std::size_t bytes) {
  void* block = TryAllocate(bytes);
  if (!block) Raise(kNotEnoughMemory);
  return block;
}

void* TryAllocate(std::size_t bytes) noexcept {
  if (bytes >= 0xFFFFFFFFull) return nullptr;
  // malloc(0) may return null, which would look like a failure, so an empty request asks for one
  // byte.
  void* block = std::malloc(bytes ? bytes : 1);
  if (block) ++gAllocations;
  return block;
}

void Release(void* block) {
  QLET_ASSERT(block != nullptr);
  ++gReleases;
  std::free(block);
}

long AllocationCount() {
  return gAllocations;
}
long ReleaseCount() {
  return gReleases;
}

void WriteAllocationSummary() {
  if (channels::memory.level() <= 15) return;
  // Copied once, so the logged balance and the beep agree even if writing the log allocates.
  const long allocations = gAllocations, releases = gReleases;
  WriteLog(channels::memory, Format("END, allocated %ld times, released %ld times, balance %ld\n", allocations,
                                    releases, allocations - releases));
  if (allocations != releases) Beeps("XXX");
}

}  // namespace qlet
