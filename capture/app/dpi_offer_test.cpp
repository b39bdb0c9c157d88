#include "capture/app/dpi_offer.h"

#include <gtest/gtest.h>

namespace {

using qlet::app::DpiOffers;

TEST(DpiOffers, AskOnlyForAKnownOtherDpiNotDeclined) {
  struct Case {
    int database, screen;
    bool wanted;
  };
  const Case cases[] = {
      {96, 96, false},   // one monitor at the database's scale: nothing changes
      {96, 144, true},   // the system or a monitor at 150 %
      {144, 96, true},   // a database built for a monitor at 150 %, used at 100 %
      {0, 144, false},   // a database of an earlier build: its DPI is unknown
      {96, 0, false},    // the monitor's DPI could not be read
  };
  for (const Case& c : cases) {
    DpiOffers offers;
    EXPECT_EQ(offers.wanted(c.database, c.screen), c.wanted) << c.database << " on " << c.screen;
  }
}

TEST(DpiOffers, ADeclinedScreenDpiIsNotAskedAgainButAnotherIs) {
  DpiOffers offers;
  offers.decline(144);
  EXPECT_FALSE(offers.wanted(96, 144));
  EXPECT_TRUE(offers.wanted(96, 120));
  // Declined for the screen, whatever database is loaded later.
  EXPECT_FALSE(offers.wanted(120, 144));
}

}  // namespace
