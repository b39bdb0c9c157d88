#pragma once

// Hopline's Settings.ini: an INI text that users may edit by hand. Reading and editing work
// on the file's bytes (the program's ANSI code page); names of sections and keys compare
// without regard to ASCII case, and blanks around names and values don't count, as with the
// system's profile functions. An edit changes one line or adds lines and keeps everything
// else byte for byte: other sections and keys, comments, blank lines and line ends.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/list_files.h"

namespace hopline {

// The value of `key` in the first section named `section`: the text after the first '=' of
// the key's first line, without blanks around it and without one pair of matching quotes
// around it. Nothing when the section or the key is missing. Lines starting with ';' are
// comments; lines without '=' hold no key.
std::optional<std::string> iniValue(std::string_view text, std::string_view section, std::string_view key);

// Whether a name or a value survives being written and read back: no line end, no blank at
// either end; a name is not empty and holds no '=', and starts with neither ';' nor '['; a
// value is not wrapped in a pair of quotes.
bool iniNameStorable(std::string_view name);
bool iniValueStorable(std::string_view value);

// `text` with `key` of `section` set to `value`: the key's first line is rewritten in place
// (keeping its line end); a missing key is added after the section's last key; a missing
// section is added at the end. New lines take the text's first line end (CR LF in a text that
// has none). Names and value must be storable.
std::string withIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value);

// The value of `key` in section "Settings" of the settings file; nothing when the file or
// the key is missing or the file can't be read.
std::optional<std::string> readSetting(const std::filesystem::path& file, std::string_view key);

// Sets `key` in section "Settings" of the settings file at once, creating the file when it is
// missing. The file is replaced whole (replaceFileContent): on a failure it keeps its old
// content. A file that exists but can't be read is not written over.
FileResult writeSetting(const std::filesystem::path& file, std::string_view key, std::string_view value);

}  // namespace hopline
