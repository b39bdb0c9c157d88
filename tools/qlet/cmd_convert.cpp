// qlet convert IN OUT: reads a BMP or PNG picture and writes it as BMP or GIF, by OUT's extension.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "capture/patterns/gif.h"
#include "capture/patterns/patterns_error.h"
#include "tools/qlet/commands.h"
#include "tools/qlet/image_file.h"

namespace {

// Returns the extension with its dot in lower case, or an empty string when the file name has
// none.
std::string lowerExtension(const std::string& path) {
  const std::size_t nameStart = path.find_last_of("/\\:");
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last separator belongs to a folder: in "a.b/out" the dot is at 1 and the
  // slash at 3, so there is no extension.
  if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart)) return "";
  std::string extension = path.substr(dot);
  // The lambda takes unsigned char because tolower is undefined for negative values other than
  // EOF.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return extension;
}

}  // namespace

int runConvert(CommandArgs args) {
  if (args.size() != 2) {
    std::fputs("usage: qlet convert IN OUT   (IN: .bmp or .png; OUT: .bmp or .gif)\n", stderr);
    return 2;
  }
  const std::string in = args[0], out = args[1];
  const std::string extension = lowerExtension(out);
  // Checked before IN is read, so a wrong OUT ends with status 2 and no file touched.
  if (extension != ".bmp" && extension != ".gif") {
    std::fprintf(stderr, "qlet convert: '%s' must end in .bmp or .gif\n", out.c_str());
    return 2;
  }
  try {
    QBitmap bitmap;
    loadImageFile(in, bitmap);
    if (extension == ".gif")
      saveGif(bitmap, out);
    else
      bitmap.saveBmp(out);
  } catch (const patterns::Error& e) {
    std::fprintf(stderr, "qlet convert: %s\n", e.what());
    return 1;
  }
  return 0;
}
