// A library that loads but has no "WHotkeyDInstall": the Q-Let test puts it in the hook
// library's place.
extern "C" __declspec(dllexport) int NotTheHotKeyEntry() {
  return 1;
}
