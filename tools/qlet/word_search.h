#pragma once

// The word search of qlet find: where a phrase stands in recognised records.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "capture/recognition/out_char.h"

// The words of a phrase (code page 1252 bytes), split at blanks and tabs; empty when it holds
// none.
std::vector<std::string> PhraseWords(std::string_view phrase);

// A phrase typed by a user in code page 1252: UTF-8 as it arrives on Linux and from a UTF-8
// console, and bytes that are not UTF-8 (the ANSI arguments of a Windows program) taken as code
// page 1252 already. Nothing when it holds a character the code page lacks: such a phrase
// matches no record.
std::optional<std::string> PhraseInCp1252(std::string_view typed);

// Every occurrence of the words in the records, in reading order: a run of consecutive words
// of one row whose text, the words joined by one blank, equals the phrase (case-folded in code
// page 1252 with ignoreCase). A match never cuts a run of letters and digits, so only whole
// words match, but punctuation at its edges may stay outside ("world" is found in "world."
// and "Hello, world" in "(Hello, world)"). Occurrences may overlap ("a a" twice in "a a a").
// Each is given as the box of its characters' cells.
std::vector<QOutRect> FindPhrase(std::span<const QOutChar> records, const std::vector<std::string>& words,
                                 bool ignoreCase);
