#pragma once

// The engine's settings, read through the settings store: the filter of a section, the
// Lucida Console cells, the preload switch, the switches of the recognition, and a facade
// environment built from them.
#include <string>

#include "capture/patterns/font_table.h"
#include "capture/patterns/qfilter.h"
#include "capture/engine/qkle.h"

// ".Ini entry syntax error in\n\n[%s]\n%s=%s\n\n%s": section, key, value, detail.
inline constexpr char kIniEntrySyntaxError[] = ".Ini entry syntax error in\n\n[%s]\n%s=%s\n\n%s";

// Reads the filter from `section` (normally "Recognition"). Missing keys are written with
// their defaults, as the store does for paths with a default. A syntax error raises
// kIniEntrySyntaxError as a qlet::AppError.
QFilter loadFilter(const std::string& section);

// "Fonts NT|Lucida Console" and the like: the value text, empty when missing.
SettingReader settingsReader();

// "Options|Skip Bad Lines" and the recognition's keys of the "Recognition" section (QIl1ByTrash,
// QIl1BySyntax, QIl1BySpacing, QIl1ByFontAndColor, QIl1ByWords, MaxDepth, Flip), each 1 when
// missing. Read once and kept, as they are asked for at every recognition; ClearCachedSettings
// makes the next call read them again.
RecognitionSettings recognitionSettings();

// The facade environment of a program: the filter, preload switch, side-pattern switch and
// recognition switches from the settings; errors are shown through `showError`.
QKle::Environment engineEnvironment(std::function<void(std::exception_ptr)> showError);
