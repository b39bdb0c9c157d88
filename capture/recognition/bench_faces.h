#pragma once

// What the recognition benchmarks draw and read with: the faces and sizes of the tool's shipped
// settings file (tools/qlet/qlet.Ini), a pattern database of them, and a plain face's
// description in a font table.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "capture/patterns/db_build.h"
#include "capture/patterns/side_patterns.h"
#include "capture/patterns/font_table.h"
#include "capture/patterns/pat_file.h"

inline QFilter benchFilter() {
  QFilter f = QFilter::defaults();
  f.include[0] = parseFaceList(
      "DejaVu Sans,DejaVu Sans Mono,DejaVu Serif,Liberation Sans,Liberation Serif,Liberation Mono");
  f.sizes = parseSizeSet("8,10");
  return f;
}

// Writes the pattern database of every font of `table` (each face once) to `path`.
inline void writeBenchDatabase(FontSystem& fonts, const QFontTable& table, const std::string& path,
                               std::span<SidePatternBuild> sides = {}) {
  QFlex flex;
  for (std::size_t n = 0; n < table.count(); ++n)
    if (n == 0 || table.offsetOf(n) != table.offsetOf(n - 1))
      addFont(flex, fonts, table, table.record(n), {}, sides);
  QPatBuild writer;
  flex.writeTo(writer, path, table);
}

// The regular (not bold, italic or underlined) style of `face`; a benchmark cannot go on
// without it, so a face that is not installed ends the program with a message naming it.
inline QFontDesc benchFace(const QFontTable& table, const std::string& face, const char* program) {
  for (std::size_t n = 0; n < table.count(); ++n) {
    const QFontRecord record = table.record(n);
    if (record.desc.logFont.face() == face && !record.desc.bold() && !record.desc.italic() &&
        !record.desc.underlined())
      return record.desc;
  }
  std::fprintf(stderr, "%s: the font '%s' is not installed\n", program, face.c_str());
  std::exit(1);
}
