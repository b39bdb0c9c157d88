#include "common/win32/com_apartment.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// The apartment kind of the calling thread; -1 when it has no COM.
int apartmentType() {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  return SUCCEEDED(CoGetApartmentType(&type, &qualifier)) ? int(type) : -1;
}

// Each case on a fresh thread, so that no COM of the test runner's thread is involved.
void onNewThread(const std::function<void()>& body) { std::thread(body).join(); }

TEST(ComApartment, MakesAnApartmentForItsScopeAndGivesBackOnlyWhatItTook) {
  onNewThread([] {
    ASSERT_EQ(apartmentType(), -1);
    {
      const win32::ComApartment outer;
      EXPECT_TRUE(outer.ok());
      EXPECT_EQ(apartmentType(), int(APTTYPE_STA));
      {
        const win32::ComApartment nested;
        EXPECT_TRUE(nested.ok());
        EXPECT_EQ(nested.result(), S_FALSE);
      }
      EXPECT_EQ(apartmentType(), int(APTTYPE_STA)) << "a nested owner must not end the outer one's COM";
    }
    EXPECT_EQ(apartmentType(), -1) << "the apartment must end with its owner";
  });
}

TEST(ComApartment, LeavesAThreadOfAnotherKindAsItWas) {
  onNewThread([] {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    {
      const win32::ComApartment apartment;
      EXPECT_FALSE(apartment.ok());
      EXPECT_EQ(apartment.result(), RPC_E_CHANGED_MODE);
    }
    EXPECT_EQ(apartmentType(), int(APTTYPE_MTA)) << "the caller's COM must survive a refused owner";
    CoUninitialize();
  });
}

}  // namespace
