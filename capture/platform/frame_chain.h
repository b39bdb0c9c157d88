#pragma once

// The walk of a frame-pointer chain, kept apart from the machine so that tests can hand it a
// made-up stack. Each frame pointer points at the caller's saved frame pointer, with the
// return address in the word above it (32-bit Windows code built with frame pointers).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qlet {

// The part of the stack that holds the callers' frames, [low, high). Reads never leave it.
struct StackRange {
  std::uintptr_t low, high;
  bool holds(std::uintptr_t address, std::size_t size) const {
    return address >= low && address < high && high - address >= size;
  }
};

// Return addresses from the frame at `link` outward: the first `skip` are passed over, at
// most `count` are kept. The walk stops at a null, misaligned or non-rising link, a frame
// that does not lie wholly in `stack`, or a return address outside [codeLow, codeHigh].
// `read(address)` reads the stack word at `address`; it is only asked for words in `stack`.
template <typename Read>
std::vector<std::uintptr_t> WalkFrameChain(std::uintptr_t link, const StackRange& stack,
                                           std::uintptr_t codeLow, std::uintptr_t codeHigh, unsigned skip,
                                           unsigned count, Read read) {
  constexpr std::size_t kWord = sizeof(std::uintptr_t);
  std::vector<std::uintptr_t> addresses;
  while (addresses.size() < count) {
    if (link == 0 || link % kWord != 0 || !stack.holds(link, 2 * kWord)) break;
    const std::uintptr_t next = read(link), returnAddress = read(link + kWord);
    if (returnAddress < codeLow || returnAddress > codeHigh) break;
    if (skip)
      --skip;
    else
      addresses.push_back(returnAddress);
    if (next <= link) break;
    link = next;
  }
  return addresses;
}

}  // namespace qlet
