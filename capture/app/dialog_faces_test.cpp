#include "capture/app/dialog_faces.h"

#include <gtest/gtest.h>

namespace qlet {
namespace {

TEST(DialogFaces, FacesTheListDoesNotCoverAreAppended) {
  struct Case {
    const char* list;
    std::vector<std::string> faces;
    const char* result;
  } cases[] = {
      {"Tahoma,MS Sans Serif", {"Tahoma"}, "Tahoma,MS Sans Serif"},
      {"Tahoma", {"Liberation Sans", "Tahoma", "Liberation Sans"}, "Tahoma,Liberation Sans"},
      {"Segoe UI*", {"Segoe UI Semibold", "Segoe Print"}, "Segoe UI*,Segoe Print"},
      {"*", {"Anything"}, "*"},
      {"", {"Tahoma"}, "Tahoma"},
      {"Tahoma,", {"Verdana"}, "Tahoma,Verdana"},
      {"Tahoma", {"", "Bad,Name", "Star*"}, "Tahoma"},  // names a face list cannot hold
      {"Ta*ma", {"Verdana"}, "Ta*ma"},                   // a broken list is left as it is
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, AddFacesToList(c.list, c.faces)) << c.list;
}

}  // namespace
}  // namespace qlet
