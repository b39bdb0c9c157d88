#pragma once

#include <string>

namespace qlet::app {

// The system's directory for temporary files, with a closing backslash.
std::string TemporaryDirectory();

}  // namespace qlet::app
