// controls_sample.exe LAYOUT [--no-text] [--seconds N] [--face NAME]: shows one of a few dialogs
// made of the system's own controls in MS Shell Dlg 8 (or the face NAME asks for, as programs
// that name "Microsoft Sans Serif" do) at the screen's top-left corner, for N seconds
// (default 10), and prints its captions on standard output, one text row a line, in reading
// order. With --no-text every caption and list item is empty (the selected item is still
// drawn highlighted) and nothing is printed: a picture of controls without text.
//
// The controls of a layout stand on rows of a grid, each centred on its row, so that the
// captions of one row make one line of text; a list box's items follow as rows of their own
// below everything else on its left and right. Exit code 0 after the time, 1 on a bad command
// line, 2 when a window cannot be made.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/win32/unique_handle.h"

namespace {

enum class Kind { Label, Check, CheckOn, Radio, RadioOn, Button, Group, Edit, Combo, List, Slider, HScroll, VScroll, Progress };

struct Control {
  Kind kind;
  int x, row;  // the grid row whose centre the control stands on; a group box's caption row
  int width, height;
  const char* text;                   // items separated by '|' for a list or combo box
  int groupRows = 0;                  // a group box spans its caption row and this many more
  int selected = -1;                  // the selected item of a list or combo box
};

struct Layout {
  const char* name;
  int width, height;
  std::vector<Control> controls;
};

constexpr int kTop = 14;       // centre of row 0
constexpr int kRowPitch = 24;  // between row centres
constexpr int kListItem = 14;  // the list box's item height (Tahoma 8 draws 13 rows)

int centreOf(int row) {
  return kTop + row * kRowPitch;
}

const std::vector<Layout>& layouts() {
  static const std::vector<Layout> all = {
      {"account",
       420,
       290,
       {
           {Kind::Label, 10, 0, 45, 14, "Name:"},
           {Kind::Edit, 60, 0, 140, 20, "John Smith"},
           {Kind::Label, 220, 0, 30, 14, "Age:"},
           {Kind::Edit, 255, 0, 40, 20, "42"},
           {Kind::CheckOn, 10, 1, 110, 14, "Remember me"},
           {Kind::Check, 130, 1, 110, 14, "Send reports"},
           {Kind::Group, 10, 2, 230, 0, "Colour", 2},
           {Kind::RadioOn, 20, 3, 60, 14, "Red"},
           {Kind::Radio, 90, 3, 60, 14, "Green"},
           {Kind::Radio, 160, 3, 60, 14, "Blue"},
           {Kind::Combo, 20, 4, 120, 200, "Light|Dark|Custom", 0, 1},
           {Kind::Button, 255, 2, 70, 22, "OK"},
           {Kind::Button, 255, 3, 70, 22, "Cancel"},
           {Kind::Button, 255, 4, 70, 22, "Apply"},
           {Kind::List, 10, 6, 120, 4 * kListItem + 4, "Alpha|Beta|Gamma|Delta", 0, 1},
           {Kind::Slider, 150, 6, 160, 24, ""},
           {Kind::Progress, 150, 7, 160, 14, ""},
           {Kind::HScroll, 150, 8, 160, 16, ""},
           {Kind::VScroll, 395, 0, 16, 200, ""},
       }},
      {"print",
       430,
       300,
       {
           {Kind::Group, 10, 0, 300, 0, "Printer", 1},
           {Kind::Label, 20, 1, 40, 14, "Name:"},
           {Kind::Combo, 65, 1, 150, 200, "Laser 2000|Inkjet 7|Fax", 0, 0},
           {Kind::CheckOn, 225, 1, 80, 14, "Print to file"},
           {Kind::Button, 330, 0, 80, 22, "Print"},
           {Kind::Button, 330, 1, 80, 22, "Cancel"},
           {Kind::Group, 10, 2, 300, 0, "Copies", 1},
           {Kind::Label, 20, 3, 110, 14, "Number of copies:"},
           {Kind::Edit, 135, 3, 40, 20, "3"},
           {Kind::Check, 190, 3, 80, 14, "Collate"},
           {Kind::RadioOn, 10, 4, 50, 14, "All"},
           {Kind::Radio, 70, 4, 60, 14, "Pages"},
           {Kind::Radio, 140, 4, 80, 14, "Selection"},
           {Kind::Edit, 230, 4, 80, 20, "1-5, 8"},
           {Kind::List, 10, 6, 100, 3 * kListItem + 4, "Letter|A4|Legal", 0, 1},
           {Kind::Progress, 130, 6, 180, 16, ""},
           {Kind::Slider, 130, 7, 180, 24, ""},
           {Kind::VScroll, 330, 3, 16, 120, ""},
       }},
      {"find",
       400,
       260,
       {
           {Kind::Label, 10, 0, 65, 14, "Find what:"},
           {Kind::Edit, 80, 0, 200, 20, "hello world"},
           {Kind::Button, 300, 0, 85, 22, "Find Next"},
           {Kind::Check, 10, 1, 100, 14, "Match case"},
           {Kind::CheckOn, 120, 1, 100, 14, "Whole word"},
           {Kind::Button, 300, 1, 85, 22, "Cancel"},
           {Kind::Group, 10, 2, 270, 0, "Direction", 1},
           {Kind::Radio, 20, 3, 60, 14, "Up"},
           {Kind::RadioOn, 90, 3, 70, 14, "Down"},
           {Kind::List, 10, 5, 150, 4 * kListItem + 4, "notes.txt|report 2024.doc|todo list|old mail", 0, 2},
           {Kind::HScroll, 180, 5, 200, 16, ""},
           {Kind::Progress, 180, 6, 200, 14, ""},
           {Kind::Slider, 180, 7, 200, 24, ""},
       }},
      {"files",
       440,
       280,
       {
           {Kind::Label, 10, 0, 50, 14, "Path:"},
           {Kind::Edit, 60, 0, 250, 20, "C:\\Temp\\data"},
           {Kind::Button, 325, 0, 95, 22, "Browse..."},
           {Kind::Label, 10, 1, 65, 14, "Size (KB):"},
           {Kind::Edit, 80, 1, 60, 20, "1,024"},
           {Kind::CheckOn, 160, 1, 90, 14, "Read-only"},
           {Kind::Check, 260, 1, 60, 14, "Hidden"},
           {Kind::Group, 10, 2, 310, 0, "Sort by", 1},
           {Kind::RadioOn, 20, 3, 60, 14, "Name"},
           {Kind::Radio, 90, 3, 60, 14, "Date"},
           {Kind::Radio, 160, 3, 60, 14, "Type"},
           {Kind::Combo, 230, 3, 80, 200, "Up|Down", 0, 0},
           {Kind::Button, 325, 2, 95, 22, "OK"},
           {Kind::Button, 325, 3, 95, 22, "Help"},
           {Kind::List, 10, 5, 130, 5 * kListItem + 4, "readme.txt|setup.exe|photo_01.jpg|budget.xls|q&a.html", 0,
            3},
           {Kind::Progress, 160, 5, 200, 14, ""},
           {Kind::HScroll, 160, 6, 200, 16, ""},
           {Kind::Slider, 160, 7, 200, 24, ""},
           {Kind::VScroll, 380, 5, 16, 80, ""},
       }},
  };
  return all;
}

std::vector<std::string> itemsOf(const char* text) {
  std::vector<std::string> items;
  std::string item;
  for (const char* p = text;; ++p) {
    if (*p == '|' || *p == '\0') {
      items.push_back(item);
      item.clear();
      if (*p == '\0') break;
    } else {
      item += *p;
    }
  }
  return items;
}

// The class, style and top of one control's window.
struct Placed {
  const char* className;
  DWORD style;
  DWORD exStyle = 0;
  int y;
};

Placed placedOf(const Control& c) {
  const int centre = centreOf(c.row);
  const int y = centre - c.height / 2;
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  switch (c.kind) {
    case Kind::Label: return {"STATIC", kChild | SS_LEFT | SS_CENTERIMAGE, 0, y};
    case Kind::Check:
    case Kind::CheckOn: return {"BUTTON", kChild | BS_AUTOCHECKBOX, 0, y};
    case Kind::Radio:
    case Kind::RadioOn: return {"BUTTON", kChild | BS_AUTORADIOBUTTON, 0, y};
    case Kind::Button: return {"BUTTON", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, y};
    // The caption stands on the frame's top edge; its text is about 12 rows high.
    case Kind::Group: return {"BUTTON", kChild | BS_GROUPBOX, 0, centre - 6};
    case Kind::Edit: return {"EDIT", kChild | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, y};
    // A drop-down list's closed box is about 21 rows high whatever height it is given.
    case Kind::Combo: return {"COMBOBOX", kChild | CBS_DROPDOWNLIST, 0, centre - 10};
    case Kind::List: return {"LISTBOX", kChild | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE, centre - 7};
    case Kind::Slider: return {TRACKBAR_CLASSA, kChild | TBS_HORZ | TBS_AUTOTICKS, 0, y};
    case Kind::HScroll: return {"SCROLLBAR", kChild | SBS_HORZ, 0, y};
    case Kind::VScroll: return {"SCROLLBAR", kChild | SBS_VERT, 0, centre - 7};
    case Kind::Progress: return {PROGRESS_CLASSA, kChild, 0, y};
  }
  return {"STATIC", kChild, 0, y};
}

// The captions in reading order: the grid rows top down, each left to right; a list box's
// items are rows of their own below the row its first item stands on.
std::vector<std::string> readingOrder(const Layout& layout) {
  std::map<int, std::vector<std::pair<int, std::string>>> rows;  // by item centre
  for (const Control& c : layout.controls) {
    if (c.kind == Kind::List) {
      const std::vector<std::string> items = itemsOf(c.text);
      for (std::size_t i = 0; i < items.size(); ++i)
        rows[placedOf(c).y + 2 + int(i) * kListItem + kListItem / 2].push_back({c.x, items[i]});
    } else if (c.kind == Kind::Combo) {
      rows[centreOf(c.row)].push_back({c.x, itemsOf(c.text)[std::size_t(c.selected)]});
    } else if (*c.text != '\0') {
      rows[centreOf(c.row)].push_back({c.x, c.text});
    }
  }
  std::vector<std::string> lines;
  for (auto& [centre, row] : rows) {
    std::sort(row.begin(), row.end());
    std::string line;
    for (const auto& [x, text] : row) line += (line.empty() ? "" : " ") + text;
    lines.push_back(line);
  }
  return lines;
}

LRESULT CALLBACK dialogProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_TIMER) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, w, l);
}

// Makes the layout's controls in the window and fills them; false when one cannot be made.
bool makeControls(HWND window, const Layout& layout, HFONT font, bool withText) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND focus = nullptr;
  for (const Control& c : layout.controls) {
    const Placed p = placedOf(c);
    const bool holdsItems = c.kind == Kind::List || c.kind == Kind::Combo;
    const char* caption = withText && !holdsItems ? c.text : "";
    HWND control = CreateWindowExA(p.exStyle, p.className, caption, p.style, c.x, p.y, c.width,
                                   c.kind == Kind::Group ? (c.groupRows + 1) * kRowPitch - 4 : c.height, window,
                                   nullptr, instance, nullptr);
    if (!control) return false;
    SendMessageA(control, WM_SETFONT, WPARAM(font), FALSE);
    if (holdsItems) {
      const UINT add = c.kind == Kind::List ? LB_ADDSTRING : CB_ADDSTRING;
      for (const std::string& item : itemsOf(c.text))
        SendMessageA(control, add, 0, LPARAM(withText ? item.c_str() : ""));
      SendMessageA(control, c.kind == Kind::List ? LB_SETCURSEL : CB_SETCURSEL, WPARAM(c.selected), 0);
    }
    if (c.kind == Kind::List) SendMessageA(control, LB_SETITEMHEIGHT, 0, kListItem);
    if (c.kind == Kind::CheckOn || c.kind == Kind::RadioOn) SendMessageA(control, BM_SETCHECK, BST_CHECKED, 0);
    if (c.kind == Kind::Slider) {
      SendMessageA(control, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
      SendMessageA(control, TBM_SETPOS, TRUE, 3);
    }
    if (c.kind == Kind::Progress) SendMessageA(control, PBM_SETPOS, 60, 0);
    if (c.kind == Kind::HScroll || c.kind == Kind::VScroll) {
      SCROLLINFO info{sizeof info, SIF_ALL, 0, 100, 20, 30, 0};
      SetScrollInfo(control, SB_CTL, &info, TRUE);
    }
    // The focus on the first push button: an edit field with the focus would blink its caret.
    if (c.kind == Kind::Button && !focus) focus = control;
  }
  if (focus) SetFocus(focus);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const Layout* layout = nullptr;
  bool withText = true;
  int seconds = 10;
  const char* face = "MS Shell Dlg";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-text") == 0) {
      withText = false;
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--face") == 0 && i + 1 < argc && std::strlen(argv[i + 1]) < LF_FACESIZE) {
      face = argv[++i];
    } else {
      for (const Layout& l : layouts())
        if (std::strcmp(argv[i], l.name) == 0) layout = &l;
      if (!layout) break;
    }
  }
  if (!layout || seconds <= 0 || seconds > 600) {
    std::fprintf(stderr, "usage: controls_sample LAYOUT [--no-text] [--seconds N] [--face NAME]; layouts:");
    for (const Layout& l : layouts()) std::fprintf(stderr, " %s", l.name);
    std::fprintf(stderr, "\n");
    return 1;
  }

  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&classes);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = dialogProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = "QLetControlsSample";
  if (!RegisterClassA(&windowClass)) return 2;
  // 8 points at the screen's 96 dpi, the way dialogs size their font.
  win32::UniqueFont font(CreateFontA(-MulDiv(8, 96, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                                     face));
  if (!font) return 2;
  // A popup without a frame, so that the picture of the screen's corner is the dialog's face.
  win32::UniqueWindow window(CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, layout->width,
                                             layout->height, nullptr, nullptr, windowClass.hInstance, nullptr));
  if (!window || !makeControls(window.get(), *layout, font.get(), withText)) return 2;
  ShowWindow(window.get(), SW_SHOW);
  UpdateWindow(window.get());
  if (withText)
    for (const std::string& line : readingOrder(*layout)) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  SetTimer(window.get(), 1, UINT(seconds) * 1000, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageA(window.get(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
