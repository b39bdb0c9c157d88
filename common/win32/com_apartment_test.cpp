#include "common/win32/com_apartment.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// The apartment kind of the calling thread: the first single-threaded apartment of a process
// is its main one, which is single-threaded too.
enum class Apartment { None, SingleThreaded, MultiThreaded, Other };
Apartment apartment() {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  if (FAILED(CoGetApartmentType(&type, &qualifier))) return Apartment::None;
  if (type == APTTYPE_STA || type == APTTYPE_MAINSTA) return Apartment::SingleThreaded;
  return type == APTTYPE_MTA ? Apartment::MultiThreaded : Apartment::Other;
}

// Each case on a fresh thread, so that no COM of the test runner's thread is involved.
void onNewThread(const std::function<void()>& body) {
  std::thread(body).join();
}

TEST(ComApartment, MakesAnApartmentForItsScopeAndGivesBackOnlyWhatItTook) {
  onNewThread([] {
    ASSERT_EQ(apartment(), Apartment::None);
    {
      const win32::ComApartment outer;
      EXPECT_TRUE(outer.ok());
      EXPECT_EQ(apartment(), Apartment::SingleThreaded);
      {
        const win32::ComApartment nested;
        EXPECT_TRUE(nested.ok());
        EXPECT_EQ(nested.result(), S_FALSE);
      }
      EXPECT_EQ(apartment(), Apartment::SingleThreaded) << "a nested owner must not end the outer one's COM";
    }
    EXPECT_EQ(apartment(), Apartment::None) << "the apartment must end with its owner";
  });
}

TEST(ComApartment, LeavesAThreadOfAnotherKindAsItWas) {
  onNewThread([] {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    {
      const win32::ComApartment refused;
      EXPECT_FALSE(refused.ok());
      EXPECT_EQ(refused.result(), RPC_E_CHANGED_MODE);
    }
    EXPECT_EQ(apartment(), Apartment::MultiThreaded) << "the caller's COM must survive a refused owner";
    CoUninitialize();
  });
}

}  // namespace
