#pragma once

// The font report: which fonts the loaded pattern database covers, as a text file in the
// temporary directory that the program opens in Notepad.
#include <string>


class QKle;

namespace qlet::app {

// Writes the report of the loaded database (level 5; an internal error otherwise), with the
// aliases of the engine's filter as its font system resolves them now, to
// "<temporary directory>Q-Let Font Report.txt" and returns that path. File errors are raised.
std::string WriteFontReport(QKle& engine, const std::string& windowsVersion);

}  // namespace qlet::app
