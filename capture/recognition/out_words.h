#pragma once

// The words of recognised records, row by row, with their boxes: what the table and the
// reflowed copies, the word formats of the command-line tool and its word search see of a
// capture. A word is a run of characters between blanks or row ends; its text is what
// RecordsToText writes for it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "capture/recognition/out_char.h"

struct OutWord {
  std::size_t first = 0;  // its characters are the records [first, last), no blank among them
  std::size_t last = 0;
  // From the left of its first character cell to the right of its widest reach, from the
  // highest cell top to the lowest cell bottom.
  QOutRect box;
};

struct OutRow {
  std::size_t start = 0;  // its line start record
  std::size_t end = 0;    // just after its line end (or the end of the records)
  std::uint8_t breaks = 0;  // of its line start: 0 for the first row, 1 + the empty lines above
  // The empty lines between it and the row before it, rows without characters among them
  // (0 for the first row).
  int emptyLinesAbove = 0;
  // Paragraphs counted from 0: a row starts a new one after an empty line, or when its first
  // word stands further right than the previous row's by half a row height or more (an
  // indented first line). A row further left than the one before continues the paragraph
  // (the indented first line's followers).
  int paragraph = 0;
  QOutRect box;  // the union of its words' boxes
  std::vector<OutWord> words;
};

// The rows of the records in order. Rows without a character are left out (their empty lines
// still count for the paragraphs); records before the first line start form no row.
std::vector<OutRow> OutRows(std::span<const QOutChar> records);

// The cell of a character record: from its reference point, its advance wide and its cell high.
QOutRect CharCell(const QOutChar& c);

// The word's characters as bytes.
std::string WordText(std::span<const QOutChar> records, const OutWord& word);
