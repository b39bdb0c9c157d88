/*
 * Turns window samples into their stored text and back, and supplies the texts and keys the list
 * shows and sorts by. Reading tolerates text that is cut short or has something after the action.
 * The two converters at the end replace malformed input with U+FFFD instead of failing, and
 * sortKey relies on the first of them.
 */
#include "mousecfg/core/window_sample.h"

namespace tarn {

namespace {
std::string withoutLineBreaks(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}
}  // namespace

std::string formatSampleText(const WindowSample& sample) {
  return withoutLineBreaks(sample.program) + '\n' + withoutLineBreaks(sample.windowClass) + '\n' +
         withoutLineBreaks(sample.title) + '\n' + std::to_string(sample.action);
}

WindowSample parseSampleText(std::string_view text) {
  // Whatever follows the first zero is left over data, not part of the sample.
  if (auto zero = text.find('\0'); zero != std::string_view::npos) text = text.substr(0, zero);
  std::string_view fields[4];
  for (int i = 0; i < 4; ++i) {
    // The fourth field takes all the rest, further line feeds included; the digit loop below stops
    // at the first of them.
    auto end = i < 3 ? text.find('\n') : std::string_view::npos;
    fields[i] = text.substr(0, end);
    if (end == std::string_view::npos) {
      text = {};
    } else {
      text.remove_prefix(end + 1);
    }
  }
  WindowSample sample{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]), 0};
  // The action as a decimal number: leading digits count, like the C library reads it.
  std::string_view action = fields[3];
  bool negative = !action.empty() && action.front() == '-';
  if (negative) action.remove_prefix(1);
  long value = 0;
  for (char c : action) {
    // The bound is tested before each digit is added, so the value never exceeds 100000 * 10 + 9 =
    // 1000009 and cannot overflow.
    if (c < '0' || c > '9' || value > 100000) break;
    value = value * 10 + (c - '0');
  }
  sample.action = int(negative ? -value : value);
  return sample;
}

std::string sampleColumnText(const WindowSample& sample, int column) {
  // Any column other than 0 and 1 gives the title.
  const std::string& text = column == 0 ? sample.program : column == 1 ? sample.windowClass : sample.title;
  return text.empty() ? kAnyText : text;
}

std::u16string sortKey(std::string_view columnText) {
  std::u16string key = toUtf16(columnText);
  if (key.size() > 99) key.resize(99);
  return key;
}

std::u16string toUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t code = 0xFFFD;
    std::size_t length = 1;
    if (c < 0x80) {
      code = c;
    } else if ((c & 0xE0) == 0xC0 || (c & 0xF0) == 0xE0 || (c & 0xF8) == 0xF0) {
      length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
      char32_t value = c & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
      // A sequence cut off by the end of the text is rejected before its missing bytes would be
      // read.
      bool ok = i + length <= text.size();
      for (std::size_t k = 1; ok && k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text[i + k]);
        ok = (next & 0xC0) == 0x80;
        value = value << 6 | (next & 0x3F);
      }
      if (ok && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
        code = value;
      } else {
        // Only the lead byte is consumed, so the bytes after it are decoded afresh: a bad byte
        // before "b" costs one U+FFFD and keeps the "b".
        length = 1;
      }
    }
    i += length;
    if (code >= 0x10000) {
      // For U+1D11E the remainder is 0xD11E: its upper bits 0x34 give 0xD834, its lower ten bits
      // 0x11E give 0xDD1E.
      code -= 0x10000;
      out += char16_t(0xD800 + (code >> 10));
      out += char16_t(0xDC00 + (code & 0x3FF));
    } else {
      out += char16_t(code);
    }
  }
  return out;
}

std::string toUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      // The low half was used up with the high one; without this step it would be read again as a
      // lone surrogate.
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      out += char(code);
    } else if (code < 0x800) {
      // For example U+041E becomes 0xD0 0x9E: 0x41E >> 6 is 0x10 and the low six bits are 0x1E.
      out += char(0xC0 | code >> 6);
      out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += char(0xE0 | code >> 12);
      out += char(0x80 | (code >> 6 & 0x3F));
      out += char(0x80 | (code & 0x3F));
    } else {
      out += char(0xF0 | code >> 18);
      out += char(0x80 | (code >> 12 & 0x3F));
      out += char(0x80 | (code >> 6 & 0x3F));
      out += char(0x80 | (code & 0x3F));
    }
  }
  return out;
}

}  // namespace tarn
