#pragma once

#include <windows.h>

namespace tarn {
// The quick tour: seven pictures with "<< Назад" and "Вперед >>", as a modal dialog.
void runQuickTour(HWND owner);
}  // namespace tarn
