#include "capture/recognition/out_table.h"

#include <algorithm>

#include "capture/recognition/out_text.h"
#include "capture/recognition/out_words.h"

namespace {

// The width of a blank: the median of the full blanks (a space of the text's own font), or a
// third of the median row height when the text has none.
std::int32_t blankWidth(std::span<const QOutChar> records, const std::vector<OutRow>& rows) {
  std::vector<std::int32_t> widths;
  for (const QOutChar& r : records)
    if (r.isBlank() && r.flags == kOutFullBlankFlags && r.width > 0) widths.push_back(r.width);
  if (widths.empty())
    for (const OutRow& row : rows) widths.push_back(std::max((row.box.bottom - row.box.top) / 3, 1));
  if (widths.empty()) return 1;
  std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2), widths.end());
  return widths[widths.size() / 2];
}

// A stretch of x that words of some rows cover without a gap.
struct Stretch {
  std::int32_t left = 0, right = 0;
};

std::vector<Stretch> coveredStretches(const std::vector<OutRow>& rows) {
  std::vector<Stretch> spans;
  for (const OutRow& row : rows)
    for (const OutWord& word : row.words) spans.push_back({word.box.left, word.box.right});
  std::sort(spans.begin(), spans.end(), [](const Stretch& a, const Stretch& b) { return a.left < b.left; });
  std::vector<Stretch> merged;
  for (const Stretch& s : spans) {
    if (!merged.empty() && s.left < merged.back().right)
      merged.back().right = std::max(merged.back().right, s.right);
    else
      merged.push_back(s);
  }
  return merged;
}

std::size_t stretchOf(const std::vector<Stretch>& stretches, std::int32_t x) {
  const auto it = std::upper_bound(stretches.begin(), stretches.end(), x,
                                   [](std::int32_t v, const Stretch& s) { return v < s.left; });
  return it == stretches.begin() ? 0 : std::size_t(it - stretches.begin()) - 1;
}

// Letters of code page 1252 as the text's bytes are (not by the C locale, which the program
// sets from the user's language).
bool isLowerCase(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 0xDF && c != 0xF7);
}
bool isLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || isLowerCase(c) || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

QOutChar wordBlank(std::int32_t width) {
  QOutChar r;
  r.code = kOutBlank;
  r.width = static_cast<std::uint16_t>(std::clamp<std::int32_t>(width, 0, 0xFFFF));
  r.flags = kOutFullBlankFlags;
  return r;
}

}  // namespace

OutTable TableOf(std::span<const QOutChar> records) {
  OutTable table;
  const std::vector<OutRow> rows = OutRows(records);
  if (rows.empty()) return table;
  const std::int32_t blank = blankWidth(records, rows);
  const std::vector<Stretch> stretches = coveredStretches(rows);

  // closing[k]: the rows with a word that ends at the left edge of the gap before stretch k
  // and the next word starting at its right edge.
  std::vector<std::size_t> closing(stretches.size(), 0);
  for (const OutRow& row : rows)
    for (std::size_t w = 1; w < row.words.size(); ++w) {
      const std::size_t k = stretchOf(stretches, row.words[w].box.left);
      if (k > 0 && row.words[w].box.left == stretches[k].left && row.words[w - 1].box.right == stretches[k - 1].right)
        ++closing[k];
    }
  // column[k]: the column of stretch k.
  std::vector<std::size_t> column(stretches.size(), 0);
  table.columns.push_back({stretches[0].left, stretches[0].right});
  for (std::size_t k = 1; k < stretches.size(); ++k) {
    const std::int32_t gap = stretches[k].left - stretches[k - 1].right;
    const bool boundary = 2 * gap > 3 * blank || (gap >= blank && closing[k] >= 2);
    if (boundary) table.columns.push_back({stretches[k].left, stretches[k].right});
    table.columns.back().right = stretches[k].right;
    column[k] = table.columns.size() - 1;
  }

  for (const OutRow& row : rows) {
    std::vector<std::vector<QOutChar>> cells(table.columns.size());
    for (const OutWord& word : row.words) {
      std::vector<QOutChar>& cell = cells[column[stretchOf(stretches, word.box.left)]];
      if (!cell.empty()) cell.push_back(wordBlank(blank));
      cell.insert(cell.end(), records.begin() + std::ptrdiff_t(word.first), records.begin() + std::ptrdiff_t(word.last));
    }
    table.cells.push_back(std::move(cells));
  }
  return table;
}

std::string TableToTsv(const OutTable& table, std::string_view rowSeparator) {
  std::string out;
  for (std::size_t r = 0; r < table.cells.size(); ++r) {
    if (r > 0) out += rowSeparator;
    for (std::size_t c = 0; c < table.cells[r].size(); ++c) {
      if (c > 0) out += '\t';
      out += RecordsToText(table.cells[r][c], "");
    }
  }
  return out;
}

std::string TableToCsv(const OutTable& table) {
  std::string out = "\xEF\xBB\xBF";
  for (const auto& row : table.cells) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += ',';
      const std::string text = RecordsToText(row[c], "");
      const bool quoted = text.find_first_of(",\"\r\n") != std::string::npos;
      if (quoted) out += '"';
      for (char ch : text) {
        if (ch == '"') out += '"';
        out += Cp1252ToUtf8(static_cast<std::uint8_t>(ch));
      }
      if (quoted) out += '"';
    }
    out += "\r\n";
  }
  return out;
}

std::string ReflowedText(std::span<const QOutChar> records, std::string_view separator) {
  std::string out;
  const std::vector<OutRow> rows = OutRows(records);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (const OutWord& word : rows[r].words) {
      if (!line.empty()) line += ' ';
      line += WordText(records, word);
    }
    if (r > 0) {
      if (rows[r].paragraph != rows[r - 1].paragraph) {
        out += separator;
        out += separator;
      } else if (out.size() >= 2 && out.back() == '-' && isLetter(static_cast<unsigned char>(out[out.size() - 2]))) {
        if (isLowerCase(static_cast<unsigned char>(line.front()))) out.pop_back();  // a word broken at the row's end
      } else {
        out += ' ';
      }
    }
    out += line;
  }
  return out;
}
