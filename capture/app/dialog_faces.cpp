#include "capture/app/dialog_faces.h"

#include "capture/patterns/qfilter.h"

namespace qlet {

std::string AddFacesToList(std::string_view list, const std::vector<std::string>& faces) {
  std::string result(list);
  std::vector<FacePattern> patterns;
  try {
    patterns = parseFaceList(list);
  } catch (const FilterSyntaxError&) {
    return result;  // a broken list is the user's to mend; the filter reports it when loaded
  }
  for (const std::string& face : faces) {
    if (face.empty() || face.find_first_of(",*") != std::string::npos) continue;
    bool matched = false;
    for (const FacePattern& pattern : patterns) matched = matched || pattern.matches(face);
    if (matched) continue;
    if (!result.empty() && result.back() != ',') result += ',';
    result += face;
    patterns = parseFaceList(result);
  }
  return result;
}

}  // namespace qlet
