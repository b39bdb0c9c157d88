#pragma once

// Picture and link controls: static controls that show a decoded PNG picture of the
// program's resources, and that open an address in the web browser when clicked.
#include <windows.h>

#include <string>

namespace tarn {

// Turns a static control into a picture control. The control then owns its bitmap and
// palette until it is destroyed.
void makePictureControl(HWND control);
// Shows PNG resource `number`; a picture that can't be found or decoded leaves it blank.
void setPicture(HWND control, int number);

// Makes a static control (a picture control or one showing text) a link to `address`.
void makeLinkControl(HWND control, const std::wstring& address);

// Asks the shell to open `address`; falls back to the browser registered for ".htm"; beeps
// when neither works.
void openAddress(HWND owner, const std::wstring& address);
// Puts `text` on the clipboard as plain text, without a line end. False if it can't.
bool copyToClipboard(HWND owner, const std::wstring& text);

}  // namespace tarn
