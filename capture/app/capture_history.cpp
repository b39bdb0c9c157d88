/*
 * Keeps the texts of recent captures in memory, newest first, and turns them into a file's bytes
 * and back. An entry's place in the list is its only record of age, so whatever shortens the list
 * cuts its end. Decoding is all or nothing: at the first fault the entries read so far are dropped
 * and only a problem text is returned. The list itself does not touch the disk; the results of
 * add, clear and setCapacity tell the caller whether there is something new to write.
 */
#include "capture/app/capture_history.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "capture/app/path_merge.h"
#include "capture/app/saved_file.h"
#include "common/files/replace_file.h"

namespace qlet::app {
namespace {

// The line feed is part of the comparison, so "Q-Let History 10" does not pass as version 1. The
// shorter name below is tested only after this header has failed, to tell another version from a
// foreign file.
constexpr std::string_view kHeader = "Q-Let History 1\n";
constexpr std::string_view kHeaderName = "Q-Let History ";
// A length of more digits is no length this program wrote (and would not fit a size).
constexpr std::size_t kMaxLengthDigits = 12;

DecodedHistory damaged(std::string problem) {
  return {{}, std::move(problem)};
}

}  // namespace

std::size_t HistorySize(long setting) {
  // Clamped while still signed: -5 converted first would wrap to a huge size.
  return std::size_t(std::clamp<long>(setting, 0, kMaxHistorySize));
}

bool CaptureHistory::setCapacity(std::size_t capacity) {
  capacity_ = capacity;
  if (entries_.size() <= capacity_) return false;
  entries_.resize(capacity_);
  return true;
}

bool CaptureHistory::add(std::string_view text) {
  if (capacity_ == 0 || !HasCharacters(text)) return false;
  if (!entries_.empty() && entries_.front() == text) return false;
  const auto kept = std::find(entries_.begin(), entries_.end(), text);
  if (kept != entries_.end()) entries_.erase(kept);
  entries_.insert(entries_.begin(), std::string(text));
  if (entries_.size() > capacity_) entries_.resize(capacity_);
  return true;
}

void CaptureHistory::assign(std::vector<std::string> entries) {
  entries_ = std::move(entries);
  if (entries_.size() > capacity_) entries_.resize(capacity_);
}

bool CaptureHistory::clear() {
  if (entries_.empty()) return false;
  entries_.clear();
  return true;
}

bool HasCharacters(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

std::string EncodeHistory(std::span<const std::string> entries) {
  std::string bytes(kHeader);
  for (const std::string& entry : entries) {
    bytes += std::to_string(entry.size());
    bytes += '\n';
    bytes += entry;
    bytes += '\n';
  }
  return bytes;
}

DecodedHistory DecodeHistory(std::string_view bytes) {
  if (!bytes.starts_with(kHeader)) {
    if (bytes.empty()) return damaged("the file is empty");
    if (bytes.starts_with(kHeaderName)) return damaged("the file is of another version");
    return damaged("the file does not start with \"Q-Let History\"");
  }
  DecodedHistory decoded;
  std::size_t at = kHeader.size();
  while (at < bytes.size()) {
    const std::size_t lineEnd = bytes.find('\n', at);
    if (lineEnd == std::string_view::npos) return damaged("the file ends inside a length");
    const std::string_view digits = bytes.substr(at, lineEnd - at);
    std::size_t length = 0;
    // The unsigned parse takes no sign and no leading blank, so "-5" fails. It stops quietly at
    // the first other character, so "5x" gives 5 and is refused only because the end is not
    // reached.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    if (digits.empty() || digits.size() > kMaxLengthDigits || error != std::errc() ||
        end != digits.data() + digits.size())
      return damaged("entry " + std::to_string(decoded.entries.size() + 1) + " has no length");
    // The line feed was found inside the bytes, so the new position is at most their size and the
    // subtraction below cannot wrap; adding a huge length to the position could. Equality is
    // refused too, because the closing line feed needs one byte more than the text.
    at = lineEnd + 1;
    // The text and its closing line feed.
    if (bytes.size() - at <= length)
      return damaged("entry " + std::to_string(decoded.entries.size() + 1) + " runs past the end of the file");
    if (bytes[at + length] != '\n')
      return damaged("entry " + std::to_string(decoded.entries.size() + 1) + " does not end where its length says");
    decoded.entries.emplace_back(bytes.substr(at, length));
    // With one entry "first" after the 16 header bytes, the length is at 16, the text at 18 to 22
    // and its line feed at 23; the next entry starts at 24.
    at += length + 1;
  }
  return decoded;
}

std::string HistoryFilePath(std::string_view databasePath) {
  return PathMerge(databasePath, "Q-Let.History");
}

DecodedHistory ReadHistoryFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::path file = files::pathFromNative(path);
  // With an error code the query does not throw. A failed query gives neither not_found nor
  // regular, so it ends as a problem and not as an empty history.
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) return {};
  if (status.type() != std::filesystem::file_type::regular) return damaged("the name is not a file's");
  std::ifstream in(file, std::ios::binary);
  if (!in) return damaged("the file cannot be opened");
  std::string bytes;
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {  // the library's stream buffer throws on a read error
    return damaged("the file cannot be read");
  }
  if (in.bad()) return damaged("the file cannot be read");
  return DecodeHistory(bytes);
}

void WriteHistoryFile(const std::string& path, std::span<const std::string> entries) {
  WriteFileSafely(path, std::string_view(EncodeHistory(entries)));
}

bool RemoveHistoryFile(const std::string& path) {
  std::error_code error;
  // Removing a missing file sets no error, so the result comes from the error code and not from
  // what remove returns.
  std::filesystem::remove(files::pathFromNative(path), error);
  return !error;
}

std::string HistoryLabel(std::string_view text) {
  std::string label;
  std::size_t shown = 0;
  // Counts characters of the text, not bytes of the label: a "\r\n" pair or a doubled "&" counts
  // once, so a label can grow to 80 bytes.
  for (std::size_t i = 0; i < text.size() && shown < kHistoryLabelLength; ++i, ++shown) {
    // Unsigned, since a signed char would make bytes above 127 negative and turn them into "-".
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;  // one break, one blank
    if (c == '\r' || c == '\n' || c == '\t')
      label += ' ';
    else if (c < 32 || c == 127)
      label += '-';
    else if (c == '&')
      label += "&&";
    else
      label += char(c);
  }
  return label;
}

}  // namespace qlet::app
