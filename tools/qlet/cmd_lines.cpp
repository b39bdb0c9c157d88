// qlet lines IMAGE [--picture]: the text lines that the line stage finds in a picture, one line
// each, in the order the recognition takes them: box, line position on the bitmap, rectangle,
// colour, and whether the line passes the repetition test. --picture adds each line's picture.
#include <cstdio>
#include <optional>
#include <string_view>

#include "capture/patterns/patterns_error.h"
#include "capture/recognition/arline.h"
#include "capture/recognition/ars_set.h"
#include "capture/patterns/cut_processor.h"
#include "tools/qlet/commands.h"
#include "tools/qlet/image_arguments.h"
#include "tools/qlet/image_file.h"

int runLines(CommandArgs args) {
  static constexpr std::string_view kSwitches[] = {"--picture"};
  const std::optional<ImageArguments> arguments = parseImageArguments(args, kSwitches);
  if (!arguments) {
    std::fputs("usage: qlet lines IMAGE [--picture]\n", stderr);
    return 2;
  }
  const bool picture = arguments->has("--picture");
  try {
    QBitmap bitmap;
    loadImageFile(arguments->path, bitmap);
    QArsSet set(bitmap.width(), bitmap.height());
    CutProcessor::scan(bitmap, kAllPixels,
                       [&set](QArle& arle, std::uint32_t colour) { set.addZone(arle, colour); });
    buildLines(set);
    const std::vector<QArline>& lines = set.arlines();
    std::printf("Summary: %d boxes, %d lines\n", int(set.boxes().size()), int(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const QArline& line = lines[i];
      const QBox& box = set.boxes()[std::size_t(line.box)];
      std::printf("%d %s: Box %d { %d/%d-%d/%d }, Line at %d, Arline Arle at %d/%d-%d/%d, Color %06X\n",
                  int(i), isRegular(line) ? "passed" : "skipped", line.box, box.x0, box.y0, box.x1, box.y1,
                  line.bitmapRow(), line.x0, line.y0, line.x1, line.y1, unsigned(line.colour));
      if (picture) std::fputs(line.arle().picture().c_str(), stdout);
    }
  } catch (const patterns::Error& e) {
    std::fprintf(stderr, "qlet lines: %s\n", e.what());
    return 1;
  }
  return 0;
}
