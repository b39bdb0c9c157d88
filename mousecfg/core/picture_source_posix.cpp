/*
 * Reads a numbered PNG whole from the folder fixed at build time by TARN_PICTURE_DIR.
 */
#include <fstream>
#include <iterator>
#include <string>

#include "mousecfg/core/picture_source.h"

namespace tarn {
std::vector<unsigned char> pictureBytes(int number) {
  std::ifstream in(std::string(TARN_PICTURE_DIR) + "/picture" + std::to_string(number) + ".png",
                   std::ios::binary);
  // A file that failed to open yields no characters, hence an empty vector.
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace tarn
