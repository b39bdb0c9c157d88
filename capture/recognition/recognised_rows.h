#pragma once

// What the benchmarks compare with the text they drew: the recognised text row by row, leading
// blanks and empty rows dropped (drawn rows start at a margin, and their spacing may make the
// recognition count empty lines between them).
#include <span>
#include <string>
#include <vector>

#include "capture/recognition/out_char.h"
#include "capture/recognition/out_text.h"

inline std::vector<std::string> RecognisedRows(std::span<const QOutChar> records) {
  const std::string text = RecordsToText(records, "\n");
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(start, end - start);
    row.erase(0, row.find_first_not_of(' '));
    if (!row.empty()) rows.push_back(row);
    start = end + 1;
  }
  return rows;
}
