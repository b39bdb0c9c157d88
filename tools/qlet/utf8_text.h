#pragma once

// UTF-8 beside code page 1252, the encoding of the recognised characters: the names and
// phrases that reach the tool may come in either.
#include <cstddef>
#include <string>
#include <string_view>

// The length of the valid UTF-8 sequence at the start of `s` (no overlong forms, surrogates
// or code points above U+10FFFF); 0 when there is none or `s` is empty.
std::size_t utf8SequenceLength(std::string_view s);

// `bytes` as UTF-8: valid UTF-8 sequences as they are, every other byte as code page 1252.
std::string utf8Text(std::string_view bytes);
