#pragma once

// The faces Windows draws its own dialogs, menus and messages with. They differ from system
// to system: dialog fonts are often aliases ("MS Shell Dlg") that each system resolves to
// another face (under Wine, Liberation Sans for instance). The program adds them to the
// recognition filter at the first start and before every database build, so that dialog
// text reads out of the box.
#include <string>
#include <string_view>
#include <vector>

namespace qlet {

// `list` (a face list of the recognition filter) with each face of `faces` that no pattern
// of it matches appended; empty names and names a list cannot hold (with ',' or '*') are
// left out.
std::string AddFacesToList(std::string_view list, const std::vector<std::string>& faces);

// This system's faces of the menu, message, caption and status fonts and of the dialog font
// aliases, as the font system resolves them (Windows only).
std::vector<std::string> SystemDialogFaces();

// Adds SystemDialogFaces to "Recognition|Include1" (the engine's default when the key is
// missing); writes the key only when something was added (Windows only).
void AddSystemDialogFacesToFilter();

}  // namespace qlet
