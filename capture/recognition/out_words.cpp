/*
 * Cuts a flat sequence of records into rows and words in one forward pass. A row opens at a line
 * start and runs through its line end, or stops before the next line start or at the end of the
 * records. Cell boxes are united into word boxes, and those into row boxes. Words hold indices
 * only, so WordText needs the same records that OutRows was given.
 */
#include "capture/recognition/out_words.h"

#include <algorithm>

namespace {

QOutRect unite(const QOutRect& a, const QOutRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Whether `row` starts a paragraph of its own after `previous`; `emptyBetween`: a row without
// characters lies between them.
bool startsParagraph(const OutRow& previous, const OutRow& row, bool emptyBetween) {
  if (row.breaks > 1 || emptyBetween) return true;
  // Rounded up, half of a height of 13 is 7: an offset of 7 is an indent, 6 is not. The minimum of
  // 1 keeps a flat row with an equal left edge from counting as indented.
  const std::int32_t height = std::max(row.box.bottom - row.box.top, 1);
  return row.box.left - previous.box.left >= (height + 1) / 2;
}

}  // namespace

std::vector<OutRow> OutRows(std::span<const QOutChar> records) {
  std::vector<OutRow> rows;
  bool emptyLineBefore = false;  // a row without characters was skipped since the last row
  int emptyLines = 0;            // the empty lines since the last row
  std::size_t i = 0;
  while (i < records.size() && !records[i].isLineStart()) ++i;
  while (i < records.size()) {
    OutRow row;
    row.start = i;
    row.breaks = records[i].breaks;
    emptyLines += std::max(int(row.breaks) - 1, 0);
    std::size_t j = i + 1;
    for (; j < records.size() && !records[j].isLineStart(); ++j) {
      if (records[j].isLineEnd()) {
        ++j;
        break;
      }
      if (!records[j].isCharacter()) continue;
      // A skipped blank leaves `last` short of j, which opens a new word.
      if (row.words.empty() || row.words.back().last != j) {
        row.words.push_back({j, j + 1, CharCell(records[j])});
      } else {
        row.words.back().last = j + 1;
        row.words.back().box = unite(row.words.back().box, CharCell(records[j]));
      }
    }
    row.end = j;
    i = j;
    while (i < records.size() && !records[i].isLineStart()) ++i;
    // Both counters outlive the dropped row and pass its gap on to the next row kept.
    if (row.words.empty()) {
      emptyLineBefore = true;
      ++emptyLines;
      continue;
    }
    row.emptyLinesAbove = rows.empty() ? 0 : emptyLines;
    emptyLines = 0;
    row.box = row.words.front().box;
    for (const OutWord& word : row.words) row.box = unite(row.box, word.box);
    if (!rows.empty())
      row.paragraph = rows.back().paragraph + (startsParagraph(rows.back(), row, emptyLineBefore) ? 1 : 0);
    emptyLineBefore = false;
    rows.push_back(std::move(row));
  }
  return rows;
}

QOutRect CharCell(const QOutChar& c) {
  const std::int32_t x = c.x, y = c.y;  // packed fields: copies
  return {x, y, x + std::int32_t(c.width), y + std::int32_t(c.height)};
}

std::string WordText(std::span<const QOutChar> records, const OutWord& word) {
  std::string text;
  for (std::size_t i = word.first; i < word.last && i < records.size(); ++i) text += static_cast<char>(records[i].code);
  return text;
}
