// The programs' allocation functions: what the language and the general library expect of them.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "capture/general/allocation.h"
#include "capture/general/app_error.h"

namespace qlet {
namespace {

TEST(CountedNew, ContainersAreCountedOutAndBack) {
  const long allocations = AllocationCount(), releases = ReleaseCount();
  {
    std::vector<int> numbers(1000, 7);
    auto text = std::make_unique<std::string>(200, 'x');
    EXPECT_GE(AllocationCount() - allocations, 2);
  }
  EXPECT_EQ(AllocationCount() - allocations, ReleaseCount() - releases);
  delete static_cast<int*>(nullptr);  // deleting nothing is no error and counts nothing
  EXPECT_EQ(AllocationCount() - allocations, ReleaseCount() - releases);
}

TEST(CountedNew, ABlockThatCannotBeHadIsNotEnoughMemory) {
  const std::size_t tooMuch = 0xFFFFFFFFu;
  const long allocations = AllocationCount(), releases = ReleaseCount();
  for (auto allocate : {+[](std::size_t n) { return ::operator new(n); },
                        +[](std::size_t n) { return ::operator new[](n); },
                        +[](std::size_t n) { return static_cast<void*>(std::vector<char>(n).data()); }}) {
    try {
      allocate(tooMuch);
      ADD_FAILURE() << "a block of 4 GB was handed out";
    } catch (const AppError& error) {
      EXPECT_TRUE(error.is(kNotEnoughMemory)) << error.text();
    } catch (const std::bad_alloc&) {
      ADD_FAILURE() << "std::bad_alloc escaped";
    }
  }
  EXPECT_EQ(nullptr, ::operator new(tooMuch, std::nothrow));
  EXPECT_EQ(nullptr, ::operator new[](tooMuch, std::nothrow));
  // The errors' own texts came and went: nothing of the failed blocks stays counted.
  EXPECT_EQ(AllocationCount() - allocations, ReleaseCount() - releases);
}

}  // namespace
}  // namespace qlet
