#pragma once

// Counted allocation: the program's blocks are counted out and back, and the balance is
// written at exit. The programs link counted_new.cpp, which sends every allocation of the
// process (containers and strings too) through here.
#include <cstddef>

namespace qlet {

// Allocate raises "Not enough memory" when the block cannot be had or asks for 0xFFFFFFFF
// bytes or more; Release of a null pointer is an internal error.
void* Allocate(std::size_t bytes);
// The same count without raising: nullptr when the block cannot be had.
void* TryAllocate(std::size_t bytes) noexcept;
void Release(void* block);
long AllocationCount();
long ReleaseCount();
// At exit: when the "Memory Allocation" channel is at Summary or above, writes the counts
// and plays "XXX" if they differ.
void WriteAllocationSummary();

}  // namespace qlet
