#pragma once

// The plain texts of the last captures, newest first, for the tray menu's "Recent Captures",
// and the file "Q-Let.History" that keeps them from one run to the next (beside the pattern
// database: the folder the program already writes into).
//
// File: a header line "Q-Let History 1", then per entry, newest first, its length in bytes in
// decimal, a line feed, the text's bytes as they are and a line feed. The length prefix lets
// a text hold any byte (line breaks, tabs, bytes above 127). The file is read and written
// whole; writing replaces it in one step (WriteFileSafely), so a failed write keeps the old
// file.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qlet::app {

// "Options|History Size": how many texts are kept; 0 keeps none and removes the file.
inline constexpr int kDefaultHistorySize = 20, kMaxHistorySize = 100;
// The setting's value as a size: below 0 is 0 (off), above the maximum the maximum.
std::size_t HistorySize(long setting);

class CaptureHistory {
 public:
  explicit CaptureHistory(std::size_t capacity = kDefaultHistorySize) : capacity_(capacity) {}

  const std::vector<std::string>& entries() const { return entries_; }
  std::size_t capacity() const { return capacity_; }
  // Drops the oldest entries beyond `capacity`; returns whether any went.
  bool setCapacity(std::size_t capacity);

  // Puts `text` on top. A text without a character (nothing but blanks and line breaks) is
  // not kept; a text already kept moves to the top instead of being kept twice. Returns
  // whether the entries changed (the caller then saves them).
  bool add(std::string_view text);
  // Entries read from a file, newest first, cut to the capacity.
  void assign(std::vector<std::string> entries);
  // Returns whether there was anything to clear.
  bool clear();

 private:
  std::size_t capacity_;
  std::vector<std::string> entries_;
};

// Whether `text` holds anything but blanks, tabs and line breaks.
bool HasCharacters(std::string_view text);

// The file's bytes for `entries` (newest first).
std::string EncodeHistory(std::span<const std::string> entries);
// The entries of a file's bytes. A damaged file (another header or version, a length that is
// not a number or runs past the end, a missing line feed, bytes after the last entry) gives no
// entries and `problem` says what is wrong.
struct DecodedHistory {
  std::vector<std::string> entries;
  std::string problem;  // empty when the bytes were a history
};
DecodedHistory DecodeHistory(std::string_view bytes);

// "Q-Let.History" in the folder of the database at `databasePath`.
std::string HistoryFilePath(std::string_view databasePath);
// The entries kept in the file at `path`; a missing file is an empty history without a
// problem, a file that cannot be read or is damaged one with the problem.
DecodedHistory ReadHistoryFile(const std::string& path);
// Replaces the file with `entries`; a failure raises the errors of WriteFileSafely and keeps
// the old file.
void WriteHistoryFile(const std::string& path, std::span<const std::string> entries);
// Removes the file; false when it is there and cannot be removed.
bool RemoveHistoryFile(const std::string& path);

// An entry as a menu item shows it: its first 40 characters, line breaks and tabs as one
// blank each, other control characters as "-", and "&" doubled so that the menu shows it
// instead of taking it for the accelerator mark.
std::string HistoryLabel(std::string_view text);
inline constexpr std::size_t kHistoryLabelLength = 40;

}  // namespace qlet::app
