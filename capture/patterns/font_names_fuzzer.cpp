// libFuzzer target: a 'name' table from outside, alone and as a table of a font file.
//
// Nothing may be read outside the bytes (the sanitizers see it), and a name that comes back
// holds no zero byte, since a LOGFONT ends its face name at one.
#include <cstdint>
#include <span>
#include <string>

#include "capture/patterns/font_ligatures.h"
#include "capture/patterns/font_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (const std::string& name : {sfntFamilyName(bytes), sfntFamilyName(sfntTable(bytes, sfntTag("name")))})
    if (name.find('\0') != std::string::npos) __builtin_trap();
  return 0;
}
