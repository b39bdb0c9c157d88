// A Simple MAPI mail client that sends nothing: the Q-Let test registers it as the system's
// mail client, and each message handed to it is written to "mapi_probe.txt" beside the
// library, one "key=value" line per field, each attachment with the first six bytes of its
// content as they were at the moment of sending (the sender may delete the file afterwards).
#include <windows.h>
#include <mapi.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string besideThisLibrary(const char* name) {
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&besideThisLibrary), &self);
  char path[MAX_PATH] = {};
  GetModuleFileNameA(self, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.rfind('\\') + 1) + name;
}

std::string text(const char* value) { return value ? value : "<null>"; }

std::string head(const char* path) {
  std::ifstream file(path ? path : "", std::ios::binary);
  if (!file) return "<missing>";
  std::string bytes(6, '\0');
  file.read(bytes.data(), 6);
  bytes.resize(std::size_t(file.gcount()));
  return bytes;
}

}  // namespace

extern "C" {

__declspec(dllexport) ULONG WINAPI MAPILogon(ULONG_PTR, LPSTR, LPSTR, FLAGS, ULONG, LPLHANDLE session) {
  if (session) *session = 1;
  return SUCCESS_SUCCESS;
}

__declspec(dllexport) ULONG WINAPI MAPILogoff(LHANDLE, ULONG_PTR, FLAGS, ULONG) { return SUCCESS_SUCCESS; }

__declspec(dllexport) ULONG WINAPI MAPISendMail(LHANDLE, ULONG_PTR, lpMapiMessage message, FLAGS flags, ULONG) {
  if (!message) return MAPI_E_FAILURE;
  std::ofstream log(besideThisLibrary("mapi_probe.txt"), std::ios::binary | std::ios::app);
  log << "subject=" << text(message->lpszSubject) << "\n";
  log << "body=" << text(message->lpszNoteText) << "\n";
  for (ULONG i = 0; i < message->nRecipCount; ++i)
    log << "to=" << text(message->lpRecips[i].lpszName) << " " << text(message->lpRecips[i].lpszAddress) << "\n";
  for (ULONG i = 0; i < message->nFileCount; ++i)
    log << "file=" << text(message->lpFiles[i].lpszPathName) << " " << head(message->lpFiles[i].lpszPathName) << "\n";
  log << "dialog=" << ((flags & MAPI_DIALOG) ? 1 : 0) << "\n";
  return SUCCESS_SUCCESS;
}

}  // extern "C"
