// dialog_text_probe.exe: the text another program's dialog draws, read from its controls, for
// the corpus of tests/dialogs_drawn. Commands (WINDOW is --title TEXT or --class NAME, a
// top-level window, waited for up to --seconds N, default 10):
//
//   text WINDOW      prints "client LEFT TOP RIGHT BOTTOM" (the window's client area in screen
//                    coordinates: the part of the screen to cut) and then the text rows in
//                    reading order; with --controls each control's class, rectangle, state
//                    and text go to standard error
//   command WINDOW ID  posts WM_COMMAND ID (a menu command, or a click of the button ID)
//   wait-text WINDOW ID TEXT  waits until the control ID of the window shows TEXT
//   post WINDOW MESSAGE WPARAM  posts a message of the program's own (a remote command)
//   close WINDOW     posts WM_CLOSE
//
// Reading order: captions whose vertical centres lie within a few pixels of each other make
// one row, left to right, joined with one blank; rows top down. Only what the control draws
// counts: the captions of statics and buttons (an '&' marks an underlined key and is no
// character; "&&" is one '&'), the text of edit fields and closed combo boxes, the visible
// items of list boxes and list views, the column titles of list views, the labels of tabs and
// toolbar buttons, and the text of links.
//
// Only 'text' needs the window to be visible.
//
// Exit code 0 on success, 1 on a bad command line, 2 when the window or control does not turn
// up in time.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/win32/unique_handle.h"
#include "tools/dialog_text_probe/reading_order.h"

namespace {

using dialog_probe::Caption;
using dialog_probe::linesOf;
using dialog_probe::readingOrder;
using dialog_probe::withoutAccelerators;
using dialog_probe::wrapWords;

struct WindowQuery {
  std::string title, className;
  bool visibleOnly = true;  // a program's hidden main window takes commands but shows no text
};

std::string classOf(HWND window) {
  char name[128] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// Text in the system's code page. The controls of Unicode dialogs answer the ANSI messages of
// another process with their first character only under Wine: ask in UTF-16 and convert.
std::string narrow(const std::wstring& wide) {
  if (wide.empty()) return "";
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(std::size_t(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), text.data(), size, nullptr, nullptr);
  return text;
}

// The answer to a message that writes `length` characters of text into its LPARAM.
std::string askText(HWND window, UINT message, WPARAM which, LRESULT length) {
  if (length <= 0) return "";
  std::wstring text(std::size_t(length) + 1, L'\0');
  const WPARAM wparam = message == WM_GETTEXT ? WPARAM(text.size()) : which;
  const LRESULT got = SendMessageW(window, message, wparam, LPARAM(text.data()));
  text.resize(std::size_t(std::clamp<LRESULT>(got, 0, length)));
  return narrow(text);
}

std::string textOf(HWND window) {
  return askText(window, WM_GETTEXT, 0, SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

struct FindData {
  const WindowQuery* query;
  HWND found;
};

BOOL CALLBACK matchTopWindow(HWND window, LPARAM data) {
  auto& find = *reinterpret_cast<FindData*>(data);
  if (find.query->visibleOnly && !IsWindowVisible(window)) return TRUE;
  if (!find.query->className.empty() && classOf(window) != find.query->className) return TRUE;
  if (!find.query->title.empty() && textOf(window) != find.query->title) return TRUE;
  find.found = window;
  return FALSE;
}

HWND waitForWindow(const WindowQuery& query, int seconds) {
  for (int tries = 0; tries <= seconds * 10; ++tries) {
    FindData find{&query, nullptr};
    EnumWindows(matchTopWindow, LPARAM(&find));
    if (find.found) return find.found;
    Sleep(100);
  }
  return nullptr;
}

// The control's font measured in a screen-compatible memory DC: a line's height and the width
// of a string, for the rows of wrapped and multi-line text.
class FontMeasure {
 public:
  explicit FontMeasure(HWND control) : dc_(CreateCompatibleDC(nullptr)) {
    // Under Wine another process's font handle is no font here: measure with the dialog
    // font every control of these dialogs uses, MS Shell Dlg 8 at 96 dpi, instead.
    HFONT font = HFONT(SendMessageA(control, WM_GETFONT, 0, 0));
    LOGFONTW description{};
    if (!font || !GetObjectW(font, sizeof description, &description)) {
      fallback_.reset(CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Shell Dlg"));
      font = fallback_.get();
    }
    previous_ = SelectObject(dc_.get(), font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc_.get(), &metrics);
    lineHeight_ = metrics.tmHeight > 0 ? metrics.tmHeight : 13;
  }
  ~FontMeasure() { SelectObject(dc_.get(), previous_); }
  FontMeasure(const FontMeasure&) = delete;
  FontMeasure& operator=(const FontMeasure&) = delete;

  int lineHeight() const { return lineHeight_; }
  int width(const std::string& text) const {
    SIZE size{};
    GetTextExtentPoint32A(dc_.get(), text.c_str(), int(text.size()), &size);
    return size.cx;
  }

  // Greedy word wrap to `limit` pixels, as a word-breaking static draws its caption.
  std::vector<std::string> wrap(const std::string& text, int limit) const {
    return wrapWords(text, limit, [this](const std::string& line) { return width(line); });
  }

 private:
  win32::UniqueFont fallback_;  // declared before the DC: the DC lets go of it first
  win32::UniqueMemoryDc dc_;
  HGDIOBJ previous_ = nullptr;
  int lineHeight_ = 13;
};

// Memory in another process for the messages of common controls that the system does not
// carry across processes (list views, tab controls): their structures must lie in the
// control's own address space.
class RemoteBuffer {
 public:
  RemoteBuffer(HWND control, std::size_t size) : size_(size) {
    DWORD process = 0;
    GetWindowThreadProcessId(control, &process);
    process_.reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process));
    if (process_) address_ = VirtualAllocEx(process_.get(), nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  }
  ~RemoteBuffer() {
    if (address_) VirtualFreeEx(process_.get(), address_, 0, MEM_RELEASE);
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  bool usable() const { return address_ != nullptr; }
  char* address() const { return static_cast<char*>(address_); }
  bool write(std::size_t offset, const void* data, std::size_t size) const {
    return offset + size <= size_ &&
           WriteProcessMemory(process_.get(), address() + offset, data, size, nullptr);
  }
  bool read(std::size_t offset, void* data, std::size_t size) const {
    return offset + size <= size_ && ReadProcessMemory(process_.get(), address() + offset, data, size, nullptr);
  }

 private:
  win32::UniqueKernelHandle process_;
  void* address_ = nullptr;
  std::size_t size_;
};

constexpr std::size_t kRemoteText = 512;  // an item's text, after the structure

RECT screenRect(HWND control, RECT rect) {
  MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool intersectsClient(HWND control, const RECT& rect) {
  RECT client{};
  GetClientRect(control, &client);
  RECT both{};
  return IntersectRect(&both, &client, &rect) != 0;
}

void listBoxItems(HWND list, std::vector<Caption>& out) {
  if (!(GetWindowLongA(list, GWL_STYLE) & LBS_HASSTRINGS) &&
      (GetWindowLongA(list, GWL_STYLE) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)))
    return;
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = SendMessageA(list, LB_GETTOPINDEX, 0, 0); i >= 0 && i < count; ++i) {
    RECT item{};
    if (SendMessageA(list, LB_GETITEMRECT, WPARAM(i), LPARAM(&item)) == LB_ERR || !intersectsClient(list, item)) break;
    const std::string text = askText(list, LB_GETTEXT, WPARAM(i), SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0));
    if (text.empty()) continue;
    const RECT on = screenRect(list, item);
    out.push_back({(on.top + on.bottom) / 2, on.left, text});
  }
}

// The item text of a list view's item or subitem, through memory in its process.
std::string listViewText(HWND view, const RemoteBuffer& remote, int item, int subItem) {
  LVITEMA request{};
  request.mask = LVIF_TEXT;
  request.iItem = item;
  request.iSubItem = subItem;
  request.pszText = remote.address() + sizeof request;
  request.cchTextMax = int(kRemoteText);
  if (!remote.write(0, &request, sizeof request)) return "";
  SendMessageA(view, LVM_GETITEMTEXTA, WPARAM(item), LPARAM(remote.address()));
  char text[kRemoteText] = {};
  remote.read(sizeof request, text, sizeof text - 1);
  return text;
}

void listViewItems(HWND view, std::vector<Caption>& out) {
  RemoteBuffer remote(view, sizeof(LVITEMA) + kRemoteText);
  if (!remote.usable()) return;
  const LRESULT count = SendMessageA(view, LVM_GETITEMCOUNT, 0, 0);
  const bool report = (GetWindowLongA(view, GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT;
  HWND header = HWND(SendMessageA(view, LVM_GETHEADER, 0, 0));
  const int columns = report && header ? int(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
  for (int i = 0; i < count; ++i) {
    for (int column = 0; column < std::max(columns, 1); ++column) {
      RECT bounds{};
      bounds.top = column;
      bounds.left = column == 0 ? LVIR_LABEL : LVIR_BOUNDS;
      if (!remote.write(0, &bounds, sizeof bounds)) return;
      const UINT message = column == 0 ? LVM_GETITEMRECT : LVM_GETSUBITEMRECT;
      if (!SendMessageA(view, message, WPARAM(i), LPARAM(remote.address()))) continue;
      remote.read(0, &bounds, sizeof bounds);
      if (!intersectsClient(view, bounds)) continue;
      const std::string text = listViewText(view, remote, i, column);
      if (text.empty()) continue;
      const RECT on = screenRect(view, bounds);
      out.push_back({(on.top + on.bottom) / 2, on.left, text});
    }
  }
}

void headerItems(HWND header, std::vector<Caption>& out) {
  RemoteBuffer remote(header, sizeof(HDITEMA) + kRemoteText);
  if (!remote.usable()) return;
  const int count = int(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    RECT bounds{};
    if (!SendMessageA(header, HDM_GETITEMRECT, WPARAM(i), LPARAM(remote.address()))) continue;
    remote.read(0, &bounds, sizeof bounds);
    HDITEMA request{};
    request.mask = HDI_TEXT;
    request.pszText = remote.address() + sizeof request;
    request.cchTextMax = int(kRemoteText);
    if (!remote.write(0, &request, sizeof request)) return;
    SendMessageA(header, HDM_GETITEMA, WPARAM(i), LPARAM(remote.address()));
    char text[kRemoteText] = {};
    remote.read(sizeof request, text, sizeof text - 1);
    if (!text[0] || !intersectsClient(header, bounds)) continue;
    const RECT on = screenRect(header, bounds);
    out.push_back({(on.top + on.bottom) / 2, on.left, text});
  }
}

void tabLabels(HWND tabs, std::vector<Caption>& out) {
  RemoteBuffer remote(tabs, sizeof(TCITEMA) + kRemoteText);
  if (!remote.usable()) return;
  const int count = int(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    RECT bounds{};
    if (!SendMessageA(tabs, TCM_GETITEMRECT, WPARAM(i), LPARAM(remote.address()))) continue;
    remote.read(0, &bounds, sizeof bounds);
    TCITEMA request{};
    request.mask = TCIF_TEXT;
    request.pszText = remote.address() + sizeof request;
    request.cchTextMax = int(kRemoteText);
    if (!remote.write(0, &request, sizeof request)) return;
    SendMessageA(tabs, TCM_GETITEMA, WPARAM(i), LPARAM(remote.address()));
    char text[kRemoteText] = {};
    remote.read(sizeof request, text, sizeof text - 1);
    if (!text[0]) continue;
    const RECT on = screenRect(tabs, bounds);
    out.push_back({(on.top + on.bottom) / 2, on.left, withoutAccelerators(text)});
  }
}

void toolbarLabels(HWND toolbar, std::vector<Caption>& out) {
  RemoteBuffer remote(toolbar, sizeof(TBBUTTON) + sizeof(RECT) + kRemoteText);
  if (!remote.usable()) return;
  const int count = int(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (!SendMessageA(toolbar, TB_GETBUTTON, WPARAM(i), LPARAM(remote.address()))) continue;
    TBBUTTON button{};
    remote.read(0, &button, sizeof button);
    if (button.fsState & TBSTATE_HIDDEN) continue;
    RECT bounds{};
    if (!SendMessageA(toolbar, TB_GETITEMRECT, WPARAM(i), LPARAM(remote.address()))) continue;
    remote.read(0, &bounds, sizeof bounds);
    const LRESULT length = SendMessageA(toolbar, TB_GETBUTTONTEXTA, WPARAM(button.idCommand), 0);
    if (length <= 0 || std::size_t(length) >= kRemoteText) continue;
    SendMessageA(toolbar, TB_GETBUTTONTEXTA, WPARAM(button.idCommand), LPARAM(remote.address()));
    char text[kRemoteText] = {};
    remote.read(0, text, std::size_t(length));
    // A button's label stands below its picture, at the bottom of the button.
    const RECT on = screenRect(toolbar, bounds);
    const FontMeasure font(toolbar);
    out.push_back({on.bottom - font.lineHeight() / 2 - 2, on.left, withoutAccelerators(text)});
  }
}

// Lines of text starting at the top of `rect` (screen coordinates), one line height apart,
// each placed as `align` (SS_LEFT, SS_CENTER, SS_RIGHT) places it.
void linesFromTop(const FontMeasure& font, const RECT& rect, const std::vector<std::string>& lines, int align,
                  std::vector<Caption>& out) {
  int top = rect.top;
  for (const std::string& line : lines) {
    if (!line.empty()) {
      int left = rect.left;
      if (align == SS_CENTER) left = (rect.left + rect.right - font.width(line)) / 2;
      if (align == SS_RIGHT) left = rect.right - font.width(line);
      out.push_back({top + font.lineHeight() / 2, left, line});
    }
    top += font.lineHeight();
  }
}

void staticCaption(HWND control, const RECT& rect, std::vector<Caption>& out) {
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  const LONG type = style & SS_TYPEMASK;
  if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE)
    return;  // icons, bitmaps, frames and rectangles draw no caption
  std::string text = textOf(control);
  if (!(style & SS_NOPREFIX)) text = withoutAccelerators(text);
  const FontMeasure font(control);
  if (style & SS_CENTERIMAGE) {
    out.push_back({(rect.top + rect.bottom) / 2, rect.left, text});
    return;
  }
  const bool wraps = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
  const std::vector<std::string> lines = wraps ? font.wrap(text, rect.right - rect.left) : linesOf(text);
  linesFromTop(font, rect, lines, type == SS_CENTER || type == SS_RIGHT ? int(type) : SS_LEFT, out);
}

void buttonCaption(HWND control, const RECT& rect, std::vector<Caption>& out) {
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  const LONG type = style & BS_TYPEMASK;
  if (type == BS_OWNERDRAW || (style & (BS_ICON | BS_BITMAP))) return;
  const std::string text = withoutAccelerators(textOf(control));
  if (text.empty()) return;
  const FontMeasure font(control);
  if (type == BS_GROUPBOX) {
    // The caption stands on the frame's top edge.
    out.push_back({rect.top + font.lineHeight() / 2, rect.left, text});
    return;
  }
  out.push_back({(rect.top + rect.bottom) / 2, rect.left, text});
}

void editText(HWND control, const RECT& rect, std::vector<Caption>& out) {
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  if (style & ES_PASSWORD) return;  // draws stars, not its text
  const std::string text = textOf(control);
  const FontMeasure font(control);
  if (!(style & ES_MULTILINE)) {
    out.push_back({(rect.top + rect.bottom) / 2, rect.left, text});
    return;
  }
  RECT format{};
  SendMessageA(control, EM_GETRECT, 0, LPARAM(&format));
  linesFromTop(font, screenRect(control, format), linesOf(text), SS_LEFT, out);
}

void comboText(HWND combo, std::vector<Caption>& out) {
  // GetComboBoxInfo does not reach another process under Wine: the edit field is a child.
  if (FindWindowExA(combo, nullptr, "Edit", nullptr)) return;  // the edit field reports itself
  RECT box{};
  GetClientRect(combo, &box);
  box.bottom = std::min<LONG>(box.bottom, LONG(SendMessageW(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0)) + 6);
  // An owner-drawn list shows its selected item, not its window text.
  const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  const std::string text = selected == CB_ERR
                               ? textOf(combo)
                               : askText(combo, CB_GETLBTEXT, WPARAM(selected),
                                         SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(selected), 0));
  const RECT on = screenRect(combo, box);
  out.push_back({(on.top + on.bottom) / 2, on.left, text});
}

// A link control's text with its <a ...> and </a> marks taken out: the link is drawn
// underlined, its marks not at all.
void linkText(HWND control, const RECT& rect, std::vector<Caption>& out) {
  const std::string marked = textOf(control);
  std::string text;
  bool inMark = false;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    const bool opens = marked.compare(i, 2, "<a") == 0 || marked.compare(i, 2, "<A") == 0 ||
                       marked.compare(i, 3, "</a") == 0 || marked.compare(i, 3, "</A") == 0;
    if (!inMark && opens) inMark = true;
    else if (inMark && marked[i] == '>') inMark = false;
    else if (!inMark) text += marked[i];
  }
  const FontMeasure font(control);
  linesFromTop(font, rect, linesOf(text), SS_LEFT, out);
}

struct Probe {
  HWND top;
  bool listControls;
  std::vector<Caption> captions;
};

bool sameClass(const std::string& name, const char* wanted) {
  return _stricmp(name.c_str(), wanted) == 0;
}

BOOL CALLBACK probeControl(HWND control, LPARAM data) {
  auto& probe = *reinterpret_cast<Probe*>(data);
  if (!IsWindowVisible(control)) return TRUE;
  RECT rect{};
  GetWindowRect(control, &rect);
  const std::string name = classOf(control);
  const std::size_t before = probe.captions.size();
  if (sameClass(name, "Static")) staticCaption(control, rect, probe.captions);
  else if (sameClass(name, "Button")) buttonCaption(control, rect, probe.captions);
  else if (sameClass(name, "Edit")) editText(control, rect, probe.captions);
  else if (sameClass(name, "ComboBox")) comboText(control, probe.captions);
  else if (sameClass(name, "ListBox") || sameClass(name, "ComboLBox")) listBoxItems(control, probe.captions);
  else if (sameClass(name, WC_LISTVIEWA)) listViewItems(control, probe.captions);
  else if (sameClass(name, WC_HEADERA)) headerItems(control, probe.captions);
  else if (sameClass(name, "SysLink")) linkText(control, rect, probe.captions);
  else if (sameClass(name, TOOLBARCLASSNAMEA)) toolbarLabels(control, probe.captions);
  else if (sameClass(name, WC_TABCONTROLA)) tabLabels(control, probe.captions);
  if (probe.listControls) {
    std::fprintf(stderr, "%-20s %5ld %5ld %5ld %5ld style %08lx%s id %d\n", name.c_str(), rect.left, rect.top,
                 rect.right, rect.bottom, GetWindowLongA(control, GWL_STYLE),
                 IsWindowEnabled(control) ? "" : " disabled", GetDlgCtrlID(control));
    for (std::size_t i = before; i < probe.captions.size(); ++i)
      std::fprintf(stderr, "    y %d x %d: %s\n", probe.captions[i].centreY, probe.captions[i].left,
                   probe.captions[i].text.c_str());
  }
  return TRUE;
}

int printText(HWND window, bool listControls) {
  RECT client{};
  GetClientRect(window, &client);
  client = screenRect(window, client);
  std::printf("client %ld %ld %ld %ld\n", client.left, client.top, client.right, client.bottom);
  Probe probe{window, listControls, {}};
  EnumChildWindows(window, probeControl, LPARAM(&probe));
  for (const std::string& line : readingOrder(probe.captions)) std::printf("%s\n", line.c_str());
  return 0;
}

bool waitForText(HWND window, int id, const std::string& wanted, int seconds) {
  for (int tries = 0; tries <= seconds * 10; ++tries) {
    if (HWND control = GetDlgItem(window, id); control && textOf(control) == wanted) return true;
    Sleep(100);
  }
  return false;
}

int usage() {
  std::fprintf(stderr,
               "usage: dialog_text_probe text|command ID|post MESSAGE WPARAM|wait-text ID TEXT|close (--title TEXT | --class NAME) "
               "[--seconds N] [--controls]\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  std::vector<std::string> operands;
  WindowQuery query;
  int seconds = 10;
  bool listControls = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc) query.title = argv[++i];
    else if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc) query.className = argv[++i];
    else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--controls") == 0) listControls = true;
    else if (argv[i][0] == '-' && argv[i][1] == '-') return usage();
    else operands.push_back(argv[i]);
  }
  const std::size_t wantedOperands = command == "command" ? 1 : command == "wait-text" || command == "post" ? 2 : 0;
  if ((query.title.empty() && query.className.empty()) || seconds < 0 || operands.size() != wantedOperands ||
      (command != "text" && command != "command" && command != "post" && command != "wait-text" && command != "close"))
    return usage();

  query.visibleOnly = command == "text";
  HWND window = waitForWindow(query, seconds);
  if (!window) {
    std::fprintf(stderr, "dialog_text_probe: no visible window with %s '%s' within %d seconds\n",
                 query.title.empty() ? "class" : "title", query.title.empty() ? query.className.c_str() : query.title.c_str(),
                 seconds);
    return 2;
  }
  if (command == "text") return printText(window, listControls);
  if (command == "close") return PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 2;
  const int id = std::atoi(operands[0].c_str());
  if (command == "post")
    return PostMessageA(window, UINT(id), WPARAM(std::strtoul(operands[1].c_str(), nullptr, 0)), 0) ? 0 : 2;
  if (command == "command")
    return PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(window, id))) ? 0 : 2;
  if (waitForText(window, id, operands[1], seconds)) return 0;
  std::fprintf(stderr, "dialog_text_probe: control %d did not show '%s' within %d seconds\n", id, operands[1].c_str(),
               seconds);
  return 2;
}
