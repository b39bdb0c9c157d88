// qlet zones IMAGE [--picture] [--black]: the zones of a picture in the order the scanner
// completes them, one line each; --picture adds each zone's picture, --black takes only exactly
// black pixels (as the glyph verification does).
#include <cstdio>
#include <optional>
#include <string_view>

#include "capture/patterns/patterns_error.h"
#include "capture/patterns/cut_processor.h"
#include "tools/qlet/commands.h"
#include "tools/qlet/image_arguments.h"
#include "tools/qlet/image_file.h"

int runZones(CommandArgs args) {
  static constexpr std::string_view kSwitches[] = {"--picture", "--black"};
  const std::optional<ImageArguments> arguments = parseImageArguments(args, kSwitches);
  if (!arguments) {
    std::fputs("usage: qlet zones IMAGE [--picture] [--black]\n", stderr);
    return 2;
  }
  const bool picture = arguments->has("--picture");
  const CutFilter filter = arguments->has("--black") ? kExactlyBlack : kAllPixels;
  try {
    QBitmap bitmap;
    loadImageFile(arguments->path, bitmap);
    CutProcessor::scan(bitmap, filter, [&](QArle& arle, std::uint32_t colour) {
      std::printf("Arle Color %06lX, Offset %d/%d, %d cuts, Crc %08lX\n", (unsigned long)colour,
                  arle.originX(), arle.originY(), arle.runCount(), (unsigned long)arle.crc());
      if (picture) std::fputs(arle.picture().c_str(), stdout);
    });
  } catch (const patterns::Error& e) {
    std::fprintf(stderr, "qlet zones: %s\n", e.what());
    return 1;
  }
  return 0;
}
