#pragma once

// When Q-Let offers to rebuild the pattern database for the screen's scale: the patterns of a
// database drawn at one DPI do not match text that a screen at another DPI shows (10 pt text
// is 13 pixels high at 96 dpi, 20 at 144). Asked at start against the system's DPI and at each
// capture against the DPI of the monitor it starts on; the screen (the system dialogs) does the
// asking, this class only decides.
#include <set>

namespace qlet::app {

class DpiOffers {
 public:
  // Whether to ask: the database's DPI is known (not 0, as in a database of an earlier build),
  // differs from the screen's, and the user has not declined this screen DPI in this run.
  bool wanted(int databaseDpi, int screenDpi) const;
  // The user keeps the database for screens at `screenDpi`: not asked again while the program
  // runs (a new run asks again).
  void decline(int screenDpi) { declined_.insert(screenDpi); }

 private:
  std::set<int> declined_;
};

}  // namespace qlet::app
