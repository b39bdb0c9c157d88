// Long lines as a window draws them: GDI's TextOut and DrawText put each glyph at their own
// whole-pixel advances, which drift a pixel either way against the hinted advances of the
// pattern database, and along a line of 120 to 200 characters such drift shows between many
// neighbours. The text must still read back exactly, blanks included: a window of lines in
// one face and size, drawn black on white with smoothing off, grabbed from the screen as the
// capture program grabs it and recognised with a database of that face.
//
// Fontconfig's faces (Liberation, DejaVu) are drawn antialiased under Wine unless fontconfig
// says otherwise: CTest runs this with FONTCONFIG_FILE set to long_lines_fonts.conf beside it.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "capture/app/gdi_text_sample.h"
#include "capture/app/program_test_support.h"
#include "capture/app/screen_snapshot.h"
#include "capture/patterns/db_build.h"
#include "capture/patterns/font_system.h"
#include "capture/patterns/qfilter.h"
#include "capture/patterns/qsize.h"
#include "capture/recognition/recognised_rows.h"
#include "capture/recognition/recognize.h"
#include "capture/recognition/tegra.h"
#include "common/win32/unique_handle.h"

namespace qlet::app {
namespace {

constexpr int kLeft = 16, kTop = 16, kWidth = 1240, kMargin = 6;

// Lines of words, figures and capitalised words, each between `minChars` and 200 characters
// and as long as the window allows.
std::vector<std::string> makeLines(HDC dc, int count, std::size_t minChars) {
  static const char* const kWords[] = {
      "report", "quarter", "revenue", "office", "Friday", "meeting", "budget", "release", "customer",
      "harbour", "station", "window", "market", "orders", "shipped", "invoice", "total", "units",
      "account", "notes", "review", "Monday", "weekly", "plan", "summary", "draft", "project", "north",
      "garden", "bridge", "Street", "museum", "archive", "table", "printer", "version", "The", "and",
      "for", "with", "from", "before", "after", "each", "every", "per", "to", "at", "a", "of"};
  std::vector<std::string> lines = fillLines(dc, kWords, 77, count, kWidth - 2 * kMargin, 200);
  for (const std::string& line : lines) EXPECT_GE(line.size(), minChars) << "the window is too narrow for a long line";
  return lines;
}

struct TextState {
  HFONT font = nullptr;
  int lineStep = 0;
  std::vector<std::string> lines;
};

// Even lines by TextOut, odd ones by DrawText, as dialogs and editors draw them.
LRESULT CALLBACK textWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrA(window, GWLP_USERDATA, LONG_PTR(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
  if (message == WM_PAINT) {
    const auto* state = reinterpret_cast<const TextState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, HBRUSH(GetStockObject(WHITE_BRUSH)));
    win32::SelectedObject font(dc, state->font);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    int y = kMargin;
    for (std::size_t i = 0; i < state->lines.size(); ++i, y += state->lineStep) {
      const std::string& line = state->lines[i];
      if (i % 2 == 0) {
        TextOutA(dc, kMargin, y, line.c_str(), int(line.size()));
      } else {
        // Unclipped: a glyph that reaches left of its origin (the bar of "t" in Liberation Sans
        // 8) would lose its first column at the box's edge.
        RECT box{kMargin, y, client.right, y + state->lineStep};
        DrawTextA(dc, line.c_str(), int(line.size()), &box,
                  DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
      }
    }
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void pumpFor(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  while (GetTickCount() < end) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(10);
  }
}

struct Case {
  const char* face;
  QSize size;
  std::size_t minChars;  // the shortest line the window holds in this face
};

class LongLines : public testing::TestWithParam<Case> {};

TEST_P(LongLines, DrawnByGdiInAWindowReadBackExactly) {
  const Case c = GetParam();
  FaceDatabase engine(c.face, c.size, "qlet_long_lines_" + std::to_string(GetCurrentProcessId()) + ".Pat");
  ASSERT_GT(engine.database().fontTable().count(), 0u) << "the font system has no " << c.face;

  win32::WindowDc screenDc(nullptr);
  std::int32_t height = 0, width = 0;
  logFontSizeOf(c.size, GetDeviceCaps(screenDc.get(), LOGPIXELSY), height, width);
  win32::UniqueFont font(CreateFontA(height, width, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                                     DEFAULT_PITCH, c.face));
  TextState text{font.get(), 0, {}};
  {
    win32::SelectedObject selected(screenDc.get(), font.get());
    TEXTMETRICA metrics{};
    GetTextMetricsA(screenDc.get(), &metrics);
    text.lineStep = int(metrics.tmHeight + metrics.tmExternalLeading) + 4;
    text.lines = makeLines(screenDc.get(), 12, c.minChars);
  }
  const int windowHeight = 2 * kMargin + text.lineStep * int(text.lines.size());

  const win32::UniqueWindow window =
      program_test::topmostWindow(textWindowProc, "QLetLongLines", kLeft, kTop, kWidth, windowHeight, &text);
  ASSERT_NE(window.get(), nullptr);
  UpdateWindow(window.get());
  pumpFor(300);
  RECT clientRect;
  GetClientRect(window.get(), &clientRect);
  POINT corner{0, 0};
  ClientToScreen(window.get(), &corner);
  const ScreenRect client{corner.x, corner.y, corner.x + clientRect.right, corner.y + clientRect.bottom};

  ScreenSnapshot snapshot;
  const QBitmap bitmap = snapshot.grab(client);
  DatabaseGlyphSource source(engine.database(), engine.fonts());
  RecognitionStatistics statistics;
  const std::vector<std::string> rows =
      RecognisedRows(recognizeBitmap(source, bitmap, RecognitionSettings{}, statistics));
  EXPECT_EQ(rows, text.lines) << c.face << " " << int(c.size);
}

INSTANTIATE_TEST_SUITE_P(Faces, LongLines,
                         testing::Values(Case{"Tahoma", 8, 150}, Case{"MS Sans Serif", 8, 150},
                                         Case{"Courier", 10, 120}, Case{"Liberation Sans", 10, 120},
                                         Case{"DejaVu Sans", 8, 140}, Case{"Liberation Sans", 8, 150},
                                         Case{"DejaVu Sans", 10, 120}, Case{"Tahoma", 10, 120},
                                         Case{"DejaVu Serif", 8, 140}, Case{"Liberation Serif", 10, 120}),
                         [](const testing::TestParamInfo<Case>& face) {
                           std::string name = std::string(face.param.face) + std::to_string(int(face.param.size));
                           std::erase(name, ' ');
                           return name;
                         });

}  // namespace
}  // namespace qlet::app
