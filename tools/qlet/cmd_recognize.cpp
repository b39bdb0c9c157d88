// qlet recognize IMAGE... [--db FILE] [--ini FILE] [--format text|rtf|records|lines|tsv|hocr|json]
// [--timing]: the text of pictures, recognised with the pattern database, as plain text, as RTF,
// as one line per output record, as the text of each row followed by the fonts it was drawn in,
// or as words with their boxes, faces, sizes and colours for scripts (word_formats.h):
//
//   qlet recognize shot.png --format tsv | awk -F'\t' '$1 == 5 { print $12, $7, $8 }'
//
// One picture prints its text alone. Several pictures, or a folder (its .bmp and .png files in
// name order), are read in one process, so that the font configuration and the database load
// are paid once; each picture's text comes under a line "== PATH ==", except in the word
// formats, which write a batch as one document: one TSV table (its header once, page_num the
// picture's place in the batch), one hOCR document (an ocr_page a picture), one JSON array (an
// object a picture; a single picture is the object alone). A picture that cannot be read is
// reported and the batch goes on (its number stays unused); the status is then 1. --timing
// writes the start-up and each picture's time to the error output.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <optional>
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
#include "tools/qlet/word_formats.h"

namespace {

constexpr char kUsage[] =
    "usage: qlet recognize IMAGE|FOLDER... [--db FILE] [--ini FILE]\n"
    "                      [--format text|rtf|records|lines|tsv|hocr|json] [--timing]\n";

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

// The pictures a folder holds (.bmp and .png, in either case), in name order.
std::vector<std::string> picturesIn(const std::filesystem::path& folder) {
  std::vector<std::string> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (entry.is_regular_file() && (extension == ".bmp" || extension == ".png")) pictures.push_back(entry.path().string());
  }
  std::sort(pictures.begin(), pictures.end());
  return pictures;
}

std::optional<WordFormat> wordFormatNamed(std::string_view name) {
  if (name == "tsv") return WordFormat::kTsv;
  if (name == "hocr") return WordFormat::kHocr;
  if (name == "json") return WordFormat::kJson;
  return std::nullopt;
}

void write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::string formatted(const std::string& format, const std::vector<QOutChar>& records, const QFontTable& fonts) {
  if (format == "text") {
    std::string out = RecordsToText(records, "\n");
    if (!out.empty()) out += '\n';
    return out;
  }
  if (format == "rtf") return RecordsToRtf(records, rtfFontLookup(fonts));
  if (format == "records") return recordLines(records, fonts);
  return annotatedLines(records, fonts);
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int runRecognize(CommandArgs args) {
  std::vector<std::string> named;
  std::string format = "text";
  bool timing = false;
  std::vector<char*> engineArgs;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (takeEngineSwitch(args, i, engineArgs)) continue;
    const std::string_view a = args[i];
    if (a == "--format" && i + 1 < args.size()) {
      format = args[++i];
    } else if (a == "--timing") {
      timing = true;
    } else if (!a.starts_with("--")) {
      named.emplace_back(a);
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  const std::optional<WordFormat> wordFormat = wordFormatNamed(format);
  if (named.empty() ||
      (!wordFormat && format != "text" && format != "rtf" && format != "records" && format != "lines")) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Folders stand for their pictures; a batch names each picture in the output.
  std::vector<std::string> images;
  bool batch = named.size() > 1;
  for (const std::string& name : named) {
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) {
      batch = true;
      try {
        const std::vector<std::string> pictures = picturesIn(name);
        images.insert(images.end(), pictures.begin(), pictures.end());
      } catch (const std::filesystem::filesystem_error& failure) {
        std::fprintf(stderr, "qlet recognize: %s: %s\n", name.c_str(), failure.code().message().c_str());
        return 1;
      }
    } else {
      images.push_back(name);
    }
  }

  const auto start = std::chrono::steady_clock::now();
  EngineTool tool;
  if (!openEngineTool("recognize", engineArgs, qletProgramPath, tool)) return 2;
  bool databaseLoaded = false;
  int status = 0;
  const QFontTable* fonts = nullptr;
  const WordDocument document =
      wordFormat ? wordDocument(*wordFormat, batch, [&fonts](std::uint16_t number) {
        return number < fonts->count() ? fonts->record(number).desc.name() : std::string();
      })
                 : WordDocument{};
  // A word document's head comes with its first page, so that a single picture that cannot be
  // read prints nothing; a batch is always a whole document, even with no page.
  int pagesWritten = 0;  // pictures written, in any format
  for (std::size_t number = 0; number < images.size(); ++number) {
    const std::string& image = images[number];
    try {
      QBitmap bitmap;
      loadImageFile(image, bitmap);
      if (!databaseLoaded) {
        if (!loadDatabase("recognize", tool)) return 1;
        databaseLoaded = true;
        if (timing) std::fprintf(stderr, "start-up: %.1f ms\n", millisecondsSince(start));
      }
      fonts = &tool.engine->fontTable();
      const auto begun = std::chrono::steady_clock::now();
      const std::vector<QOutChar> records = tool.engine->recognize(bitmap);
      std::string out;
      if (wordFormat) {
        out = document.page({image, bitmap.width(), bitmap.height(), int(number) + 1, records});
        out.insert(0, pagesWritten ? document.separator : document.head);
      } else {
        out = formatted(format, records, *fonts);
        if (batch) out = "== " + image + " ==\n" + out;
      }
      if (timing) std::fprintf(stderr, "%s: %.1f ms\n", image.c_str(), millisecondsSince(begun));
      write(out);
      ++pagesWritten;
    } catch (...) {
      std::fprintf(stderr, "qlet recognize: %s\n", errorText(std::current_exception()).c_str());
      status = 1;
      if (!batch) break;
    }
  }
  if (wordFormat && (pagesWritten || batch)) write((pagesWritten ? "" : document.head) + document.tail);
  if (timing) std::fprintf(stderr, "total: %.1f ms for %zu pictures\n", millisecondsSince(start), images.size());
  tool.engine->setLevel(QKle::kEmpty);
  return status;
}
