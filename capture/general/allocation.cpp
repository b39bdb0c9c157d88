#include "capture/general/allocation.h"

#include <cstdlib>

#include "capture/general/app_error.h"
#include "capture/general/beeps.h"
#include "capture/general/general_channels.h"

namespace qlet {
namespace {
constinit long gAllocations = 0;
constinit long gReleases = 0;
}  // namespace

void* Allocate(std::size_t bytes) {
  if (bytes >= 0xFFFFFFFFull) Raise(kNotEnoughMemory);
  void* block = std::malloc(bytes ? bytes : 1);
  if (!block) Raise(kNotEnoughMemory);
  ++gAllocations;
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
  WriteLog(channels::memory, Format("END, allocated %ld times, released %ld times, balance %ld\n",
                                    gAllocations, gReleases, gAllocations - gReleases));
  if (gAllocations != gReleases) Beeps("XXX");
}

}  // namespace qlet
