/*
 * Brings text of mixed encoding into UTF-8 in one pass: utf8SequenceLength judges the front of the
 * rest, and utf8Text copies that sequence or converts a single byte.
 */
#include "tools/qlet/utf8_text.h"

#include <cstdint>

#include "capture/recognition/out_text.h"

std::size_t utf8SequenceLength(std::string_view s) {
  if (s.empty()) return 0;
  const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // Leads 0x80 to 0xC1 and those from 0xF5 get length 0: they are continuation bytes, overlong
  // two-byte forms or beyond Unicode.
  const unsigned lead = byte(0);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                         : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
  // A sequence cut off by the end of the text counts as invalid.
  if (length == 0 || length > s.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates and code points above U+10FFFF are not UTF-8.
  if (length == 3 && ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0))) return 0;
  // F0 90 begins U+10000 and F4 8F ends at U+10FFFF, the limits of four-byte forms.
  if (length == 4 && ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90))) return 0;
  return length;
}

std::string utf8Text(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    const std::size_t length = utf8SequenceLength(bytes);
    if (length) out += bytes.substr(0, length);
    else out += Cp1252ToUtf8(static_cast<std::uint8_t>(bytes.front()));
    // At least one byte goes each round, so the loop ends. E9 before a space is no sequence: E9
    // alone is converted and the space is looked at afresh.
    bytes.remove_prefix(length ? length : 1);
  }
  return out;
}
