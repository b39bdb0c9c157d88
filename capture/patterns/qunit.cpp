/*
 * Formats one unit as a readable line, naming its font through the table when possible.
 */
#include "capture/patterns/qunit.h"

#include <cstdio>

#include "capture/patterns/font_table.h"

std::string QUnit::text(const QFontTable* fonts) const {
  std::string name = "?";
  if (fonts && font < fonts->count()) name = fonts->record(font).desc.name();
  char buffer[256];
  // An empty unit prints a space, since a NUL from %c would end the returned string there.
  std::snprintf(buffer, sizeof buffer, "pitch %u, '%c'/%02X, tail %u, '%s'/%d, size %u/%u, offset %d/%d",
                unsigned(size), character ? char(character) : ' ', unsigned(character), unsigned(tail),
                name.c_str(), int(font), unsigned(sizeX), unsigned(sizeY), int(offsetX), int(offsetY));
  return buffer;
}
