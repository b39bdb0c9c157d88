#pragma once

// Recognised text as a table and as paragraphs: the forms that keep a capture's columns or
// let its line breaks go.
//
// Columns come from the x positions of the words across the rows: a column boundary is a gap
// that every row leaves free. A gap wider than one and a half blanks is a boundary wherever it
// stands; a narrower one (of one blank at least) only where the words of two rows or more end
// at its left and start at its right, as monospaced columns set one blank apart do, so that
// the blank between two words of one line makes no column. A row keeps its place in every column: a cell
// it leaves empty stays empty.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "capture/recognition/out_char.h"

struct OutTable {
  // The left and right edges of each column's words, left to right.
  struct Column {
    std::int32_t left = 0, right = 0;
  };
  std::vector<Column> columns;
  // cells[row][column]: the cell's characters, words set apart by one full blank; empty for
  // an empty cell. Every row has one cell per column.
  std::vector<std::vector<std::vector<QOutChar>>> cells;
};

// The table of the records' rows (rows without characters and empty lines are no rows).
OutTable TableOf(std::span<const QOutChar> records);

// Tab-separated text: cells joined by tabs, rows by `rowSeparator`, nothing after the last.
std::string TableToTsv(const OutTable& table, std::string_view rowSeparator);

// Comma-separated values as spreadsheets read them: UTF-8 (from code page 1252) with a byte
// order mark, rows ending CR LF, a cell holding a comma, a quote or a line break in quotes
// with its quotes doubled.
std::string TableToCsv(const OutTable& table);

// The text with the line breaks of each paragraph let go: its rows joined by one blank, and
// paragraphs (after an empty line or at an indented row, OutRow::paragraph) set apart by an
// empty line (`separator` twice). A row ending in a letter and a hyphen joins the next without
// a blank: without the hyphen before a lower-case letter (a word broken at the row's end),
// with it otherwise ("Jean-" "Paul"). Blanks inside a row become one.
std::string ReflowedText(std::span<const QOutChar> records, std::string_view separator);
