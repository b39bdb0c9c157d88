#include "tools/qlet/word_search.h"

#include <algorithm>

#include "capture/recognition/out_text.h"
#include "capture/recognition/out_words.h"
#include "tools/qlet/utf8_text.h"

namespace {

// Letters of code page 1252: their lower-case forms, and whether a byte is a letter or digit.
unsigned char lowerCp1252(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 0x20);
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 0x10);  // Š Œ Ž
  if (c == 0x9F) return 0xFF;  // Ÿ
  return c;
}

bool isAlphanumeric(unsigned char c) {
  if ((c >= '0' && c <= '9') || lowerCp1252(c) != c) return true;
  return (c >= 'a' && c <= 'z') || (c >= 0xDF && c != 0xF7) || c == 0x83 || c == 0x9A || c == 0x9C || c == 0x9E ||
         c == 0xAA || c == 0xB5 || c == 0xBA;
}

// One row as text: its words joined by one blank, and for each byte its record (none for the
// blanks).
struct RowText {
  std::string text;
  std::vector<const QOutChar*> records;
};

RowText rowText(std::span<const QOutChar> records, const OutRow& row, bool ignoreCase) {
  RowText out;
  for (const OutWord& word : row.words) {
    if (!out.text.empty()) {
      out.text += ' ';
      out.records.push_back(nullptr);
    }
    for (std::size_t i = word.first; i < word.last; ++i) {
      out.text += static_cast<char>(ignoreCase ? lowerCp1252(records[i].code) : records[i].code);
      out.records.push_back(&records[i]);
    }
  }
  return out;
}

// Whether a match may begin or end between bytes a and b: not inside a run of letters and digits.
bool isEdge(const std::string& text, std::size_t at) {
  if (at == 0 || at == text.size()) return true;
  const unsigned char a = text[at - 1], b = text[at];
  return !(isAlphanumeric(a) && isAlphanumeric(b));
}

}  // namespace

std::vector<std::string> PhraseWords(std::string_view phrase) {
  std::vector<std::string> words;
  std::string word;
  for (char c : phrase) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::optional<std::string> PhraseInCp1252(std::string_view typed) {
  // The code page's characters by their UTF-8 form.
  std::string forms[256];
  for (int b = 0; b < 256; ++b) forms[b] = Cp1252ToUtf8(static_cast<std::uint8_t>(b));
  std::string out;
  std::size_t i = 0;
  while (i < typed.size()) {
    const std::size_t length = utf8SequenceLength(typed.substr(i));
    if (!length) return std::string(typed);  // not UTF-8: code page 1252 bytes as they are
    const std::string_view form = typed.substr(i, length);
    const auto found = std::find(std::begin(forms), std::end(forms), form);
    if (found == std::end(forms)) return std::nullopt;
    out += static_cast<char>(found - std::begin(forms));
    i += length;
  }
  return out;
}

std::vector<QOutRect> FindPhrase(std::span<const QOutChar> records, const std::vector<std::string>& words,
                                 bool ignoreCase) {
  std::string phrase;
  for (const std::string& word : words) phrase += (phrase.empty() ? "" : " ") + word;
  if (ignoreCase)
    std::transform(phrase.begin(), phrase.end(), phrase.begin(),
                   [](char c) { return static_cast<char>(lowerCp1252(static_cast<unsigned char>(c))); });
  std::vector<QOutRect> found;
  if (phrase.empty()) return found;
  for (const OutRow& row : OutRows(records)) {
    const RowText line = rowText(records, row, ignoreCase);
    for (std::size_t at = line.text.find(phrase); at != std::string::npos; at = line.text.find(phrase, at + 1)) {
      const std::size_t end = at + phrase.size();
      if (!isEdge(line.text, at) || !isEdge(line.text, end)) continue;
      std::optional<QOutRect> box;
      for (std::size_t k = at; k < end; ++k) {
        if (!line.records[k]) continue;
        const QOutRect cell = CharCell(*line.records[k]);
        box = box ? QOutRect{std::min(box->left, cell.left), std::min(box->top, cell.top),
                             std::max(box->right, cell.right), std::max(box->bottom, cell.bottom)}
                  : cell;
      }
      found.push_back(*box);
    }
  }
  return found;
}
