#pragma once

// AutoFold window samples: their registry text, their display in the samples list and the
// list's sort state. Texts are UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace tarn {

inline constexpr char kAnyText[] = "Все (*)";

struct WindowSample {
  std::string program;  // empty: any program
  std::string windowClass;
  std::string title;
  int action = 0;  // 0 minimise the window, 1 only activate it
  bool operator==(const WindowSample&) const = default;
};

// The registry text "%s\n%s\n%s\n%d". A line feed inside a field would split it on reading,
// so line feeds and carriage returns in fields are written as blanks.
std::string formatSampleText(const WindowSample& sample);

// Reads a stored sample. `text` is the stored data (a terminating zero may or may not be in
// it); missing fields are empty and a missing or malformed action is 0.
WindowSample parseSampleText(std::string_view text);

// The text a list column shows: 0 program, 1 class, 2 title; empty shows as "Все (*)".
std::string sampleColumnText(const WindowSample& sample, int column);

// The part of a column text that sorting compares: its first 99 characters (UTF-16 code
// units, as the list control holds them).
std::u16string sortKey(std::string_view columnText);

// Header clicks: a click on the sorted column reverses it, another column sorts ascending.
struct SortState {
  int column = -1;  // -1: not sorted
  bool ascending = true;
  SortState afterClick(int clicked) const {
    if (clicked == column) return {column, !ascending};
    return {clicked, true};
  }
};

// UTF-8 <-> UTF-16 for the Windows side and for sort keys; invalid bytes become U+FFFD.
std::u16string toUtf16(std::string_view text);
std::string toUtf8(std::u16string_view text);

}  // namespace tarn
