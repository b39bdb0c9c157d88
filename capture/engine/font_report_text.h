#pragma once

// The font report: which fonts the loaded pattern database covers, and which face the system
// draws for each name the filter asks for that it draws as another. The tray program writes it
// to a file and opens it; `qlet report` prints it.
#include <string>
#include <vector>

#include "capture/patterns/face_aliases.h"
#include "capture/patterns/font_table.h"

// A header with the Windows version, the database file, its length and the number of fonts,
// then "N: name" per font number of `fonts`; then, when there are any, "Aliases:" and one line
// "NAME is drawn as FACE" per alias. Lines end in "\r\n".
std::string fontReportText(const std::string& windowsVersion, const std::string& databasePath, long fileLength,
                           const QFontTable& fonts, const std::vector<FaceAlias>& aliases);
