#pragma once

// The font report: which fonts the loaded pattern database covers, as a text file in the
// temporary directory that the program opens in Notepad.
#include <string>

#include "capture/patterns/font_table.h"

class QKle;

namespace qlet::app {

// The report: a header with the Windows version, the database file, its length and the
// number of fonts, then "N: name" per font number of `fonts`, lines ending in "\r\n".
std::string FontReportText(const std::string& windowsVersion, const std::string& databasePath, long fileLength,
                           const QFontTable& fonts);

// Writes the report of the loaded database (level 5; an internal error otherwise) to
// "<temporary directory>Q-Let Font Report.txt" and returns that path. File errors are raised.
std::string WriteFontReport(QKle& engine, const std::string& windowsVersion);

}  // namespace qlet::app
