#pragma once
// The rows of text a dialog shows, from the captions its controls draw. Portable: the probe
// finds the captions through the window system; their order and the drawn form of a caption
// are decided here, where a test can hold them to the corpus's conventions.
#include <string>
#include <vector>

namespace dialog_probe {

// One line of text as a control draws it, in screen pixels.
struct Caption {
  int centreY;  // the vertical centre of the line
  int left;     // where the line starts, for the order within a row
  std::string text;
};

// Captions whose centres lie within this many pixels of a row's first caption join that row:
// a label and the edit field beside it differ by a pixel or two in the usual dialog layouts,
// while two lines of one text stand a line height (11 pixels and more) apart.
inline constexpr int kRowTolerance = 4;

// The rows top down, each a row's captions left to right joined with one blank. Captions of
// blanks only are no text and are dropped.
std::vector<std::string> readingOrder(std::vector<Caption> captions);

// A caption as a static or button draws it: one '&' marks the underlined key and is no
// character, "&&" draws one '&', and a lone '&' at the end draws nothing.
std::string withoutAccelerators(const std::string& text);

// The lines of a text broken at "\n" (a "\r" before it dropped).
std::vector<std::string> linesOf(const std::string& text);

// Greedy word wrap, as a word-breaking static breaks its caption: each paragraph of `text`
// (broken at "\n") into lines of at most `limit` pixels by `width`, at blanks; a word wider
// than the limit stands alone on its line. `width` measures a string in the control's font.
template <typename Width>
std::vector<std::string> wrapWords(const std::string& text, int limit, Width width) {
  std::vector<std::string> out;
  for (const std::string& paragraph : linesOf(text)) {
    std::string line, word;
    auto flushWord = [&] {
      if (word.empty()) return;
      const std::string candidate = line.empty() ? word : line + " " + word;
      if (!line.empty() && width(candidate) > limit) {
        out.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      word.clear();
    };
    for (char c : paragraph) {
      if (c == ' ') flushWord();
      else word += c;
    }
    flushWord();
    out.push_back(line);
  }
  return out;
}

}  // namespace dialog_probe
