#include "common/win32/unique_handle.h"

#include <gtest/gtest.h>

namespace {

bool isOpen(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != 0;
}

win32::UniqueKernelHandle makeEvent() {
  return win32::UniqueKernelHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

TEST(UniqueHandle, MoveAssignmentClosesTheOldHandleAndEmptiesTheSource) {
  auto first = makeEvent();
  auto second = makeEvent();
  HANDLE firstRaw = first.get(), secondRaw = second.get();
  ASSERT_TRUE(isOpen(firstRaw));
  ASSERT_TRUE(isOpen(secondRaw));

  first = std::move(second);
  EXPECT_FALSE(isOpen(firstRaw)) << "the handle overwritten by the move must be closed";
  EXPECT_EQ(first.get(), secondRaw);
  EXPECT_FALSE(second);
  EXPECT_TRUE(isOpen(secondRaw));

  first = std::move(first);  // self-move keeps the handle
  EXPECT_TRUE(isOpen(secondRaw));
}

TEST(UniqueHandle, DestructionClosesAndReleaseDoesNot) {
  HANDLE raw;
  {
    auto event = makeEvent();
    raw = event.get();
  }
  EXPECT_FALSE(isOpen(raw));

  auto event = makeEvent();
  HANDLE kept = event.release();
  EXPECT_FALSE(event);
  EXPECT_TRUE(isOpen(kept));
  CloseHandle(kept);
}

TEST(UniqueHandle, FileHandlesUseInvalidHandleValueAsEmpty) {
  win32::UniqueFile none(
      CreateFileW(L"Z:\\no\\such\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(none);
}

}  // namespace
