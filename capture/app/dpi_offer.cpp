#include "capture/app/dpi_offer.h"

namespace qlet::app {

bool DpiOffers::wanted(int databaseDpi, int screenDpi) const {
  return databaseDpi > 0 && screenDpi > 0 && databaseDpi != screenDpi && !declined_.count(screenDpi);
}

}  // namespace qlet::app
