#include "tools/dialog_text_probe/reading_order.h"

#include <algorithm>

namespace dialog_probe {

std::vector<std::string> readingOrder(std::vector<Caption> captions) {
  captions.erase(std::remove_if(captions.begin(), captions.end(),
                                [](const Caption& c) { return c.text.find_first_not_of(" \t") == std::string::npos; }),
                 captions.end());
  std::stable_sort(captions.begin(), captions.end(),
                   [](const Caption& a, const Caption& b) { return a.centreY < b.centreY; });
  std::vector<std::vector<Caption>> rows;
  for (const Caption& caption : captions) {
    if (rows.empty() || caption.centreY - rows.back().front().centreY > kRowTolerance) rows.emplace_back();
    rows.back().push_back(caption);
  }
  std::vector<std::string> lines;
  for (auto& row : rows) {
    std::stable_sort(row.begin(), row.end(), [](const Caption& a, const Caption& b) { return a.left < b.left; });
    std::string line;
    for (const Caption& caption : row) line += (line.empty() ? "" : " ") + caption.text;
    lines.push_back(line);
  }
  return lines;
}

std::string withoutAccelerators(const std::string& text) {
  std::string drawn;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 == text.size()) break;
      ++i;
    }
    drawn += text[i];
  }
  return drawn;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

}  // namespace dialog_probe
