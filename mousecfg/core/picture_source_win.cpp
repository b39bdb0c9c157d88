/*
 * Copies a numbered resource of the custom type "PNG" out of the running module, giving an empty
 * vector when it cannot be found or loaded.
 */
#include <windows.h>

#include "mousecfg/core/picture_source.h"

namespace tarn {
std::vector<unsigned char> pictureBytes(int number) {
  HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(number), L"PNG");
  if (!resource) return {};
  HGLOBAL loaded = LoadResource(nullptr, resource);
  const auto* data = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
  if (!data) return {};
  return std::vector<unsigned char>(data, data + SizeofResource(nullptr, resource));
}
}  // namespace tarn
