// qlet recognize IMAGE [--db FILE] [--ini FILE] [--format text|rtf|records|lines]: the text of a
// picture, recognised with the pattern database, as plain text, as RTF, as one line per output
// record, or as the text of each row followed by the fonts it was drawn in.
#include <cstdio>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "capture/general/format.h"
#include "capture/patterns/bitmap.h"
#include "capture/patterns/font_table.h"
#include "capture/patterns/qsize.h"
#include "capture/recognition/out_text.h"
#include "tools/qlet/commands.h"
#include "tools/qlet/engine_tool.h"
#include "tools/qlet/image_file.h"

namespace {

constexpr char kUsage[] =
    "usage: qlet recognize IMAGE [--db FILE] [--ini FILE] [--format text|rtf|records|lines]\n";

std::string fontName(const QFontTable& fonts, std::uint16_t number) {
  return number < fonts.count() ? fonts.record(number).desc.name() : std::string("?");
}

std::string recordLines(const std::vector<QOutChar>& records, const QFontTable& fonts) {
  std::string out;
  for (const QOutChar& r : records) {
    out += qlet::Format("%d %d %d %d %d %d %d", +r.x, +r.y, int(r.width), int(r.height), int(r.code),
                        int(r.sizeCode), int(r.fontNumber));
    out += " \"" + (r.isCharacter() ? fontName(fonts, r.fontNumber) : std::string()) + "\"";
    out += qlet::Format(" %06X %d %d\n", +r.colour, int(r.breaks), int(r.flags));
  }
  return out;
}

// Each row's text, then the fonts and sizes of its characters in the order they first appear.
std::string annotatedLines(const std::vector<QOutChar>& records, const QFontTable& fonts) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].isLineStart()) start = i;
    if (!records[i].isLineEnd()) continue;
    const std::span<const QOutChar> row(records.data() + start, i + 1 - start);
    std::string text = RecordsToText(row, "\n");
    // Every row ends its own output line; further breaks are the empty lines above it.
    if (!text.empty() && text.front() == '\n') text.erase(0, 1);
    while (!text.empty() && text.front() == '\n') {
      out += '\n';
      text.erase(0, 1);
    }
    std::vector<std::string> faces;
    for (const QOutChar& c : row) {
      if (!c.isCharacter()) continue;
      const std::string face =
          qlet::Format("%s %s, #%06X", fontName(fonts, c.fontNumber), sizeText(c.sizeCode), +c.colour);
      if (std::find(faces.begin(), faces.end(), face) == faces.end()) faces.push_back(face);
    }
    std::string list;
    for (const std::string& f : faces) list += (list.empty() ? "" : "; ") + f;
    out += qlet::Format("%-40s  [%s]\n", text, list);
  }
  return out;
}

}  // namespace

int runRecognize(CommandArgs args) {
  const char* image = nullptr;
  std::string format = "text";
  std::vector<char*> engineArgs;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--format" && i + 1 < args.size()) {
      format = args[++i];
    } else if ((a == "--db" || a == "--ini") && i + 1 < args.size()) {
      engineArgs.push_back(args[i]);
      engineArgs.push_back(args[++i]);
    } else if (!image && !a.starts_with("--")) {
      image = args[i];
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (!image || (format != "text" && format != "rtf" && format != "records" && format != "lines")) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  EngineTool tool;
  if (!openEngineTool("recognize", engineArgs, qletProgramPath, tool)) return 2;
  try {
    QBitmap bitmap;
    loadImageFile(image, bitmap);
    if (!loadDatabase("recognize", tool)) return 1;
    const std::vector<QOutChar> records = tool.engine->recognize(bitmap);
    const QFontTable& fonts = tool.engine->database().fontTable();
    std::string out;
    if (format == "text") {
      out = RecordsToText(records, "\n");
      if (!out.empty()) out += '\n';
    } else if (format == "rtf") {
      out = RecordsToRtf(records, rtfFontLookup(fonts));
    } else if (format == "records") {
      out = recordLines(records, fonts);
    } else {
      out = annotatedLines(records, fonts);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    tool.engine->setLevel(QKle::kEmpty);
  } catch (...) {
    std::fprintf(stderr, "qlet recognize: %s\n", errorText(std::current_exception()).c_str());
    return 1;
  }
  return 0;
}
