/*
 * Runs the frame walk over a made-up stack of 128 words and checks which return addresses it keeps
 * and where it stops. FakeStack holds the frames in a map and answers the walk's reads, counting
 * those outside [kLow, kHigh). The tests lay out frames at word indexes, compare the addresses
 * kept and expect that count to stay 0.
 */
#include "capture/platform/frame_chain.h"

#include <gtest/gtest.h>

#include <map>

namespace qlet {
namespace {

constexpr std::uintptr_t kWord = sizeof(std::uintptr_t);
constexpr std::uintptr_t kLow = 0x10000, kHigh = 0x10000 + 128 * kWord;
constexpr std::uintptr_t kCodeLow = 0x400000, kCodeHigh = 0x7FFFFFFF;

// A made-up stack: frames at the given addresses, each a link and a return address.
struct FakeStack {
  std::map<std::uintptr_t, std::uintptr_t> words;
  mutable int outside = 0;  // reads the walk should never have made

  void frame(std::uintptr_t at, std::uintptr_t link, std::uintptr_t returnAddress) {
    words[at] = link;
    words[at + kWord] = returnAddress;
  }
  std::vector<std::uintptr_t> walk(std::uintptr_t start, unsigned skip, unsigned count) const {
    return WalkFrameChain(start, {kLow, kHigh}, kCodeLow, kCodeHigh, skip, count,
                          [this](std::uintptr_t address) {
                            if (address < kLow || address >= kHigh) ++outside;
                            const auto found = words.find(address);
                            // A word that no frame set reads as 0, which ends the walk both as a
                            // link and as a return address below kCodeLow.
                            return found == words.end() ? std::uintptr_t(0) : found->second;
                          });
  }
};

std::uintptr_t at(int word) {
  return kLow + std::uintptr_t(word) * kWord;
}

// A bad link costs only the frames beyond it: the third frame's own return address is kept first.
// A bad return address is dropped and ends the walk at once.
TEST(FrameChain, FollowsLinksAndStopsAtEveryGuard) {
  using Addresses = std::vector<std::uintptr_t>;
  struct Case {
    const char* what;
    std::uintptr_t lastLink;  // the link of the third frame
    std::uintptr_t lastReturn;
    Addresses expected;  // after skipping the first frame
  } cases[] = {
      {"a chain ending in a null link", 0, 0x401300, {0x401200, 0x401300}},
      {"a misaligned link", at(40) + 1, 0x401300, {0x401200, 0x401300}},
      {"a link back down the stack", at(2), 0x401300, {0x401200, 0x401300}},
      {"a link to itself", at(20), 0x401300, {0x401200, 0x401300}},
      {"a link past the stack", kHigh, 0x401300, {0x401200, 0x401300}},
      {"a frame cut by the stack's end", kHigh - kWord, 0x401300, {0x401200, 0x401300}},
      {"a return address below the image", at(40), 0x3FFFFF, {0x401200}},
      {"a return address above user code", at(40), std::uintptr_t(0x80000000u), {0x401200}},
  };
  for (const Case& c : cases) {
    FakeStack stack;
    stack.frame(at(4), at(10), 0x401100);  // skipped: the return into the trace function
    stack.frame(at(10), at(20), 0x401200);
    stack.frame(at(20), c.lastLink, c.lastReturn);
    // Were the walk to go on past a bad return address, 0x401400 would turn up in the last two
    // cases.
    stack.frame(at(40), 0, 0x401400);
    EXPECT_EQ(c.expected, stack.walk(at(4), 1, 31)) << c.what;
    EXPECT_EQ(0, stack.outside) << c.what;
  }
}

TEST(FrameChain, KeepsAtMostCountAddresses) {
  FakeStack stack;
  // Frames of two words lie end to end, filling words 0 to 79. With 40 of them, count is what
  // stops the walk at 3 and at 31.
  for (int i = 0; i < 40; ++i) stack.frame(at(2 * i), at(2 * i + 2), 0x401000 + std::uintptr_t(i));
  EXPECT_EQ((std::vector<std::uintptr_t>{0x401000, 0x401001, 0x401002}), stack.walk(at(0), 0, 3));
  EXPECT_EQ(31u, stack.walk(at(0), 0, 31).size());
  // A start outside the stack reads nothing.
  EXPECT_TRUE(stack.walk(kLow - 2 * kWord, 0, 31).empty());
  EXPECT_TRUE(stack.walk(0, 0, 31).empty());
  EXPECT_EQ(0, stack.outside);
}

}  // namespace
}  // namespace qlet
