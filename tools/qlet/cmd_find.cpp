// qlet find WORDS IMAGE... [--ignore-case] [--db FILE] [--ini FILE]: where words stand in
// pictures, for scripts that click on them or check a screen:
//
//   qlet find "Save as" shot.png      # prints: shot.png 2 0 51 15
//
// WORDS is one argument, one or more words separated by blanks; they must be consecutive words
// of one row, whole words, in the same case unless --ignore-case (word_search.h). Each
// occurrence prints "IMAGE LEFT TOP WIDTH HEIGHT", the box of its characters in picture pixels.
// The status is that of grep: 0 when something was found, 1 when nothing was, 2 on an error
// (bad usage, a picture that cannot be read, no database); on an error the other pictures are
// still searched.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/patterns/bitmap.h"
#include "tools/qlet/commands.h"
#include "tools/qlet/engine_tool.h"
#include "tools/qlet/image_file.h"
#include "tools/qlet/word_search.h"

namespace {

constexpr char kUsage[] = "usage: qlet find WORDS IMAGE... [--ignore-case] [--db FILE] [--ini FILE]\n";

}  // namespace

int runFind(CommandArgs args) {
  std::vector<std::string> named;
  bool ignoreCase = false;
  std::vector<char*> engineArgs;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (takeEngineSwitch(args, i, engineArgs)) continue;
    const std::string_view a = args[i];
    if (a == "--ignore-case") {
      ignoreCase = true;
    } else if (!a.starts_with("--")) {
      named.emplace_back(a);
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (named.size() < 2 || PhraseWords(named.front()).empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // A phrase with a character that code page 1252 lacks is found nowhere; the pictures are
  // still read, so that an unreadable one is still an error.
  const std::optional<std::string> phrase = PhraseInCp1252(named.front());
  const std::vector<std::string> words = phrase ? PhraseWords(*phrase) : std::vector<std::string>();

  EngineTool tool;
  if (!openEngineTool("find", engineArgs, qletProgramPath, tool)) return 2;
  bool databaseLoaded = false, found = false, failed = false;
  for (std::size_t n = 1; n < named.size(); ++n) {
    const std::string& image = named[n];
    try {
      QBitmap bitmap;
      loadImageFile(image, bitmap);
      if (!databaseLoaded) {
        if (!loadDatabase("find", tool)) return 2;
        databaseLoaded = true;
      }
      if (words.empty()) continue;
      const std::vector<QOutChar> records = tool.engine->recognize(bitmap);
      for (const QOutRect& box : FindPhrase(records, words, ignoreCase)) {
        std::printf("%s %d %d %d %d\n", image.c_str(), int(box.left), int(box.top), int(box.right - box.left),
                    int(box.bottom - box.top));
        found = true;
      }
      std::fflush(stdout);
    } catch (...) {
      std::fprintf(stderr, "qlet find: %s\n", errorText(std::current_exception()).c_str());
      failed = true;
    }
  }
  tool.engine->setLevel(QKle::kEmpty);
  return failed ? 2 : found ? 0 : 1;
}
