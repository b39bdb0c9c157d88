/*
 * Checks that the owners close what they hold exactly when they should, and that a moved-from
 * owner is empty. The tests copy the raw handles out first, then move, reset or destroy the owners
 * and ask Windows whether each raw handle is still valid. How to ask differs by type: handle
 * information, a memory query, the type of a GDI object or the result of a second ReleaseDC.
 * Registry keys and window handles stored in 32 bits are covered as well.
 */
#include "common/win32/unique_handle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The query fails for a closed handle. Windows may reuse a closed value, so ask before anything
// else opens a handle.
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
  // The raw values are kept apart because the move changes what both owners return.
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
  // After release() nobody owns the event, so the test has to close it itself.
  HANDLE kept = event.release();
  EXPECT_FALSE(event);
  EXPECT_TRUE(isOpen(kept));
  CloseHandle(kept);
}

// INVALID_HANDLE_VALUE is not null, so an owner that took null as its empty value would count this
// failed open as a file.
TEST(UniqueHandle, FileHandlesUseInvalidHandleValueAsEmpty) {
  win32::UniqueFile none(
      CreateFileW(L"Z:\\no\\such\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(none);
}

TEST(RegistryKeys, AKeyThatCannotBeOpenedLeavesTheOwnerEmptyWithTheStatus) {
  // The process id keeps simultaneous runs apart; the first check relies on the key not existing
  // yet.
  const std::wstring path = L"Software\\common_win32_test_" + std::to_wstring(GetCurrentProcessId());
  LSTATUS status = ERROR_SUCCESS;
  EXPECT_FALSE(win32::openKey(HKEY_CURRENT_USER, path.c_str(), KEY_READ, &status));
  EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);

  EXPECT_TRUE(win32::createKey(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, &status));
  EXPECT_EQ(status, ERROR_SUCCESS);
  EXPECT_TRUE(win32::openKey(HKEY_CURRENT_USER, path.c_str(), KEY_READ));
  // The owners returned above were temporaries, closed at the end of their statements. Only the
  // key itself is left to delete.
  RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
}

// An unmapped address is reported as free rather than committed. The type check also rules out
// ordinary private memory that has since taken the same address.
bool isMapped(const void* address) {
  MEMORY_BASIC_INFORMATION info{};
  return VirtualQuery(address, &info, sizeof info) == sizeof info && info.State == MEM_COMMIT &&
         info.Type == MEM_MAPPED;
}

TEST(UniqueMappedView, MoveAssignmentUnmapsTheOldViewAndEmptiesTheSource) {
  // As an argument, INVALID_HANDLE_VALUE asks for a mapping backed by the paging file. Failure is
  // reported as null, which suits UniqueKernelHandle.
  win32::UniqueKernelHandle mapping(
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr));
  ASSERT_TRUE(mapping);
  auto mapView = [&] {
    return win32::UniqueMappedView(MapViewOfFile(mapping.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 4096));
  };
  // Two views of one mapping get separate addresses, so unmapping the first can be told from
  // losing the second.
  auto first = mapView();
  auto second = mapView();
  void* firstRaw = first.get();
  void* secondRaw = second.get();
  ASSERT_TRUE(isMapped(firstRaw));
  ASSERT_TRUE(isMapped(secondRaw));

  first = std::move(second);
  EXPECT_FALSE(isMapped(firstRaw)) << "the view overwritten by the move must be unmapped";
  EXPECT_EQ(first.get(), secondRaw);
  EXPECT_FALSE(second);
  EXPECT_TRUE(isMapped(secondRaw));
}

// An image list keeps its pictures in a bitmap of its own, deleted with the list.
HBITMAP imagesOf(HIMAGELIST list) {
  // Asks about image 0, so a list without pictures gives null.
  IMAGEINFO info{};
  return ImageList_GetImageInfo(list, 0, &info) ? info.hbmImage : nullptr;
}

win32::UniqueImageList makeImageList() {
  win32::UniqueImageList list(ImageList_Create(16, 16, ILC_COLOR24, 1, 1));
  // ImageList_Add copies the picture, so this bitmap may be deleted on return. Its pixels are left
  // unset; only its presence in the list matters.
  win32::UniqueBitmap picture(CreateBitmap(16, 16, 1, 32, nullptr));
  if (list) ImageList_Add(list.get(), picture.get(), nullptr);
  return list;
}

TEST(UniqueImageList, MoveAssignmentDestroysTheOldListAndEmptiesTheSource) {
  auto first = makeImageList();
  auto second = makeImageList();
  // The list's own bitmap serves as the witness: GetObjectType returns 0 for it once the list is
  // destroyed, with no need to pass the dead list to a call.
  HBITMAP firstImages = imagesOf(first.get());
  HIMAGELIST secondRaw = second.get();
  ASSERT_NE(firstImages, nullptr);
  ASSERT_NE(imagesOf(secondRaw), nullptr);

  first = std::move(second);
  EXPECT_EQ(GetObjectType(firstImages), 0u) << "the list overwritten by the move must be destroyed";
  EXPECT_EQ(first.get(), secondRaw);
  EXPECT_FALSE(second);
  EXPECT_EQ(ImageList_GetImageCount(first.get()), 1);
}

// Both kinds of borrowed device context: a context given back a second time is refused, so
// ReleaseDC tells whether the owner gave it back already.
template <typename Dc>
class BorrowedDcTest : public testing::Test {};
using BorrowedDcKinds = testing::Types<win32::WindowDc, win32::WholeWindowDc>;
// Runs each typed test twice, once with GetDC and once with GetWindowDC as the source of the
// context.
TYPED_TEST_SUITE(BorrowedDcTest, BorrowedDcKinds);

TYPED_TEST(BorrowedDcTest, MoveAssignmentGivesBackTheOldContextAndEmptiesTheSource) {
  win32::UniqueWindow window(
      CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(window);
  TypeParam first(window.get());
  TypeParam second(window.get());
  HDC firstRaw = first.get(), secondRaw = second.get();
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  // The contexts must differ, or giving back the old one could not be told from giving back the
  // new one.
  ASSERT_NE(firstRaw, secondRaw);

  first = std::move(second);
  // ReleaseDC returns 1 when it releases a context and 0 when it does not, so 0 shows that the
  // owner was first.
  EXPECT_EQ(ReleaseDC(window.get(), firstRaw), 0) << "the context overwritten by the move must be given back";
  EXPECT_EQ(first.get(), secondRaw);
  EXPECT_FALSE(second);

  first.reset();
  EXPECT_EQ(ReleaseDC(window.get(), secondRaw), 0);
}

// The handles come back without an owner; the caller must hand the structure to a UniqueProcess to
// have them closed.
PROCESS_INFORMATION madeUpStart() {
  // Any two kernel handles do: the owner only closes them.
  PROCESS_INFORMATION info{};
  info.hProcess = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  info.hThread = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  info.dwProcessId = 1234;
  return info;
}

TEST(UniqueProcess, MoveAssignmentClosesBothOldHandlesAndEmptiesTheSource) {
  // These structures keep the raw handle values, so they can still be queried after their owners
  // have closed them.
  const PROCESS_INFORMATION one = madeUpStart(), two = madeUpStart();
  win32::UniqueProcess first(one);
  win32::UniqueProcess second(two);

  first = std::move(second);
  EXPECT_FALSE(isOpen(one.hProcess));
  EXPECT_FALSE(isOpen(one.hThread));
  EXPECT_EQ(first.process(), two.hProcess);
  EXPECT_EQ(first.thread(), two.hThread);
  EXPECT_EQ(first.id(), 1234u);
  EXPECT_FALSE(second);
  EXPECT_EQ(second.thread(), nullptr);
  EXPECT_EQ(second.id(), 0u);

  // reset() assigns an empty owner, which must close the thread handle along with the process
  // handle.
  first.reset();
  EXPECT_FALSE(isOpen(two.hProcess));
  EXPECT_FALSE(isOpen(two.hThread));
}

TEST(WindowField, WindowsSurviveTheTripThroughThirtyTwoBits) {
  win32::UniqueWindow window(
      CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(window);
  EXPECT_EQ(win32::windowFromField(win32::fieldFromWindow(window.get())), window.get());

  // A handle with the top bit set comes back sign-extended, as 64-bit Windows hands it out.
  const HWND high =
      reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(0x80001234u)));
  // In a 64-bit build the handle is 0xFFFFFFFF80001234. The field keeps its low 32 bits, and the
  // signed conversion back fills the upper half with ones again; zero extension would give a
  // different handle.
  EXPECT_EQ(win32::fieldFromWindow(high), 0x80001234u);
  EXPECT_EQ(win32::windowFromField(0x80001234u), high);
  EXPECT_EQ(win32::windowFromField(0), nullptr);
}

}  // namespace
