#pragma once

// Counted allocation: the program's blocks are counted out and back, and the balance is
// written at exit.
#include <cstddef>

namespace qlet {

// Allocate raises "Not enough memory" when the block cannot be had or asks for 0xFFFFFFFF
// bytes or more; Release of a null pointer is an internal error.
void* Allocate(std::size_t bytes);
void Release(void* block);
long AllocationCount();
long ReleaseCount();
// At exit: when the "Memory Allocation" channel is at Summary or above, writes the counts
// and plays "XXX" if they differ.
void WriteAllocationSummary();

}  // namespace qlet
