// The dialog faces of the running system: the non-client metrics' fonts and what the dialog
// font aliases resolve to.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "capture/app/dialog_faces.h"
#include "capture/app/settings_keys.h"
#include "capture/general/settings.h"
#include "capture/patterns/qfilter.h"
#include "common/win32/unique_handle.h"

namespace qlet {
namespace {

// The face the font system draws for `face`: an alias or a missing face comes back as the
// face that stands in for it.
std::string resolvedFace(HDC dc, const char* face) {
  LOGFONTA lf{};
  lf.lfHeight = -11;
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
  win32::UniqueFont font(CreateFontIndirectA(&lf));
  if (!font) return {};
  const HGDIOBJ before = SelectObject(dc, font.get());
  char chosen[LF_FACESIZE] = {};
  const int length = GetTextFaceA(dc, LF_FACESIZE, chosen);
  SelectObject(dc, before);
  return length > 0 ? std::string(chosen) : std::string();
}

// The registry's substitute for a face name ("MS Shell Dlg" -> "Tahoma"), or "".
std::string substituteOf(const char* face) {
  const win32::UniqueKey key =
      win32::openKey(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes", KEY_READ);
  if (!key) return {};
  char value[LF_FACESIZE * 2] = {};
  DWORD type = 0, size = sizeof value - 1;
  if (RegQueryValueExA(key.get(), face, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return {};
  std::string text(value, strnlen(value, sizeof value));
  // "Tahoma,0": a substitute may name its character set after a comma.
  return text.substr(0, text.find(','));
}

}  // namespace

std::vector<std::string> SystemDialogFaces() {
  std::vector<std::string> faces;
  auto add = [&faces](std::string face) {
    if (!face.empty() && std::find(faces.begin(), faces.end(), face) == faces.end()) faces.push_back(std::move(face));
  };
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    for (const LOGFONTA* lf : {&metrics.lfMenuFont, &metrics.lfMessageFont, &metrics.lfCaptionFont,
                               &metrics.lfSmCaptionFont, &metrics.lfStatusFont})
      add(lf->lfFaceName);
  }
  win32::WindowDc screen(nullptr);
  if (screen.get()) {
    for (const char* alias : {"MS Shell Dlg", "MS Shell Dlg 2"}) {
      add(resolvedFace(screen.get(), alias));
      add(substituteOf(alias));
    }
    // The metrics may name aliases themselves.
    for (std::size_t i = 0, count = faces.size(); i < count; ++i) add(resolvedFace(screen.get(), faces[i].c_str()));
  }
  return faces;
}

void AddSystemDialogFacesToFilter() {
  const std::string list = ReadString(app::kInclude1, kDefaultInclude1);
  const std::string extended = AddFacesToList(list, SystemDialogFaces());
  if (extended != list) WriteString(app::kInclude1, extended);
}

}  // namespace qlet
