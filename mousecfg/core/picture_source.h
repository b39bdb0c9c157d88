#pragma once

// Test support: the PNG bytes of picture `number` as the program carries them (natively
// read from the resource folder, on Windows from the test's own resources). Empty when
// missing.
#include <vector>

namespace tarn {
std::vector<unsigned char> pictureBytes(int number);
}
