// Speed of a selection's finish, from the finish event to the capture popup, on a 1024 x 768
// window full of text: cut the grab out of the still picture, recognise it, move the records to
// the screen and highlight every character on a topmost window over the text (inverted, as the
// "Reverse" highlight mode draws them). Goal: 50 ms for the whole path.
//
// The setup builds a pattern database of Tahoma 8 (a face that Wine has) into a temporary file,
// opens the text window (lines of words and figures drawn with TextOut, black on white, in the
// face and size the database holds), takes the still picture and puts a topmost window showing
// it over the screen, as the selection's coat does. Then each of RUNS finishes (default 20) is
// timed stage by stage; the table gives the first run, the median and the fastest in
// milliseconds, then how many characters were recognised, whether the text read back as it
// was drawn, and whether the highlight reached the screen and came off it exactly (checked
// once, untimed). After each run the highlight is taken back off, untimed.
//
// Usage: selection_bench [RUNS]. QLET_BENCH_SHOW=1 prints the lines that did not read back.
// A Windows console program, run under Wine by bench/selection-bench.sh.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "capture/app/gdi_text_sample.h"
#include "capture/app/screen_snapshot.h"
#include "capture/app/selection_rules.h"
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

constexpr char kFace[] = "Tahoma";
constexpr QSize kSize = 8;
constexpr int kWindowLeft = 32, kWindowTop = 32, kWindowWidth = 1024, kWindowHeight = 768;
constexpr int kMargin = 8, kLineStep = 16;

// ----- the pattern database

// ----- the text window

// Words and figures in no particular order, each line filled to the window's width.
std::vector<std::string> makeLines(HDC dc) {
  static const char* const kWords[] = {
      "report",   "quarter", "revenue", "office",  "Friday", "meeting", "budget",  "release",
      "customer", "harbour", "station", "window",  "market", "orders",  "shipped", "invoice",
      "total",    "units",   "account", "notes",   "review", "Monday",  "weekly",  "plan",
      "summary",  "draft",   "project", "north",   "garden", "bridge",  "Street",  "museum",
      "archive",  "table",   "printer", "version", "The",    "and",     "for",     "with",
      "from",     "before",  "after",   "each",    "every",  "per",     "to",      "at"};
  const int count = (kWindowHeight - 2 * kMargin) / kLineStep;
  return fillLines(dc, kWords, 2026, count, kWindowWidth - 2 * kMargin, std::string::npos);
}

struct TextWindowState {
  HFONT font = nullptr;
  std::vector<std::string> lines;
};

LRESULT CALLBACK textWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrA(window, GWLP_USERDATA,
                      LONG_PTR(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
  if (message == WM_PAINT) {
    const auto* state = reinterpret_cast<const TextWindowState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, HBRUSH(GetStockObject(WHITE_BRUSH)));
    win32::SelectedObject font(dc, state->font);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    int y = kMargin;
    for (const std::string& line : state->lines) {
      TextOutA(dc, kMargin, y, line.c_str(), int(line.size()));
      y += kLineStep;
    }
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The coat of the bench: the still picture over the whole screen, topmost.
LRESULT CALLBACK coatProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrA(window, GWLP_USERDATA,
                      LONG_PTR(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_PAINT) {
    const auto* snapshot = reinterpret_cast<const ScreenSnapshot*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    const ScreenRect area = snapshot->area();
    snapshot->paint(dc, {area.left, area.top},
                    {int(paint.rcPaint.left) + area.left, int(paint.rcPaint.top) + area.top,
                     int(paint.rcPaint.right) + area.left, int(paint.rcPaint.bottom) + area.top});
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND openWindow(const char* className, WNDPROC procedure, DWORD exStyle, const ScreenRect& rect,
                void* state) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = className;
  RegisterClassA(&windowClass);
  HWND window =
      CreateWindowExA(exStyle, className, "", WS_POPUP | WS_VISIBLE, rect.left, rect.top, rect.width(),
                      rect.height(), nullptr, nullptr, GetModuleHandleA(nullptr), state);
  if (!window) {
    std::fprintf(stderr, "selection_bench: cannot open the window %s (error %lu)\n", className,
                 GetLastError());
    std::exit(1);
  }
  UpdateWindow(window);
  return window;
}

// Runs the messages for `ms` milliseconds, so that windows are painted and shown.
void pumpFor(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  while (GetTickCount() < end) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(10);
  }
}

// ----- timing

// The stages up to the popup and their total; then taking the highlight off again, which the
// selection does later (not in the total).
enum Stage { kGrab, kRecognise, kShift, kHighlight, kTotal, kRestore, kStages };
constexpr const char* kStageNames[kStages] = {"grab",      "recognise", "shift",
                                              "highlight", "total",     "(restore)"};

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The calling thread's processor time (user and kernel) in milliseconds: what the work costs
// whatever else the machine runs. Wine counts it in ticks of 10 ms, so only sums over many
// runs say something.
double threadCpuMs() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto ticks = [](const FILETIME& t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return double(ticks(kernel) + ticks(user)) / 10000;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int run(int runs) {
  FaceDatabase engine(kFace, kSize, "qlet_selection_bench.Pat");
  if (engine.database().fontTable().count() == 0) {
    std::fprintf(stderr, "selection_bench: the font system has no %s\n", kFace);
    return 1;
  }

  win32::WindowDc screenDc(nullptr);
  std::int32_t height = 0, width = 0;
  logFontSizeOf(kSize, GetDeviceCaps(screenDc.get(), LOGPIXELSY), height, width);
  win32::UniqueFont font(CreateFontA(height, width, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                                     DEFAULT_PITCH, kFace));
  TextWindowState text{font.get(), {}};
  {
    win32::SelectedObject selected(screenDc.get(), font.get());
    text.lines = makeLines(screenDc.get());
  }
  std::size_t drawnCharacters = 0;
  for (const std::string& line : text.lines)
    drawnCharacters += std::size_t(std::count_if(line.begin(), line.end(), [](char c) { return c != ' '; }));

  const ScreenRect windowRect{kWindowLeft, kWindowTop, kWindowLeft + kWindowWidth,
                              kWindowTop + kWindowHeight};
  win32::UniqueWindow textWindow(openWindow("SelectionBenchText", textWindowProc, 0, windowRect, &text));
  pumpFor(300);
  RECT clientRect;
  GetClientRect(textWindow.get(), &clientRect);
  POINT corner{0, 0};
  ClientToScreen(textWindow.get(), &corner);
  const ScreenRect client{corner.x, corner.y, corner.x + clientRect.right, corner.y + clientRect.bottom};

  ScreenSnapshot snapshot;
  const POINT origin{snapshot.area().left, snapshot.area().top};
  win32::UniqueWindow coat(openWindow("SelectionBenchCoat", coatProc, WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                                      snapshot.area(), &snapshot));
  pumpFor(200);
  win32::WindowDc coatDc(coat.get());

  // The settings of an untouched store (the engine's recognitionSettings reads these defaults).
  const RecognitionSettings settings;
  RecognitionStatistics statistics;
  std::vector<double> times[kStages];
  std::vector<QOutChar> records;
  bool highlightShown = false, highlightRestored = false;
  double cpuFrom = 0;
  for (int i = 0; i < runs; ++i) {
    if (i == 1) cpuFrom = threadCpuMs();  // the first run has the screen checks too
    const Clock::time_point t0 = Clock::now();
    const QBitmap bitmap = snapshot.grab(client);
    const Clock::time_point t1 = Clock::now();
    DatabaseGlyphSource source(engine.database(), engine.fonts());
    records = recognizeBitmap(source, bitmap, settings, statistics);
    const Clock::time_point t2 = Clock::now();
    ShiftToScreen(records, client.left, client.top);
    const Clock::time_point t3 = Clock::now();
    const HighlightChange change = HighlightDifference({}, records);
    for (const QOutChar& c : change.entering)
      PatBlt(coatDc.get(), c.x - origin.x, c.y - origin.y, c.width, c.height, DSTINVERT);
    GdiFlush();
    const Clock::time_point t4 = Clock::now();
    times[kGrab].push_back(msBetween(t0, t1));
    times[kRecognise].push_back(msBetween(t1, t2));
    times[kShift].push_back(msBetween(t2, t3));
    times[kHighlight].push_back(msBetween(t3, t4));
    times[kTotal].push_back(msBetween(t0, t4));
    // Once, untimed: the boxes reach the screen (Wine shows what is drawn on a window a
    // moment later, hence the wait).
    if (i == 0) {
      pumpFor(100);
      highlightShown = !CopyLiveScreen(client).equals(snapshot.grab(client));
    }
    // The highlight goes as the selection takes it off: the picture comes back under each box.
    const Clock::time_point t5 = Clock::now();
    for (const QOutChar& c : change.entering)
      snapshot.paint(coatDc.get(), origin, {c.x, c.y, c.x + c.width, c.y + c.height});
    GdiFlush();
    times[kRestore].push_back(msBetween(t5, Clock::now()));
    if (i == 0) {
      pumpFor(100);
      highlightRestored = CopyLiveScreen(client).equals(snapshot.grab(client));
    }
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
  const double cpuPerRun = runs > 1 ? (threadCpuMs() - cpuFrom) / (runs - 1) : 0;

  const std::size_t recognised = std::size_t(
      std::count_if(records.begin(), records.end(), [](const QOutChar& r) { return r.isCharacter(); }));
  const std::vector<std::string> rows = RecognisedRows(records);
  std::size_t exact = 0;
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    if (i < rows.size() && rows[i] == text.lines[i])
      ++exact;
    else if (std::getenv("QLET_BENCH_SHOW"))
      std::printf("line %zu drawn:      %s\n        recognised: %s\n", i, text.lines[i].c_str(),
                  i < rows.size() ? rows[i].c_str() : "(none)");
  }
  const bool allExact = exact == text.lines.size() && rows.size() == text.lines.size();

  std::printf("Selection finish on %d x %d pixels of %s %d (%zu lines, %zu characters drawn), %d runs\n",
              client.width(), client.height(), kFace, int(kSize), text.lines.size(), drawnCharacters, runs);
  std::printf("%-10s %9s %9s %9s\n", "stage (ms)", "first", "median", "min");
  for (int s = 0; s < kStages; ++s)
    std::printf("%-10s %9.2f %9.2f %9.2f\n", kStageNames[s], times[s].front(), median(times[s]),
                *std::min_element(times[s].begin(), times[s].end()));
  std::printf("recognition share of the median total: %.0f%%\n",
              100 * median(times[kRecognise]) / median(times[kTotal]));
  if (runs > 1)
    std::printf("processor time of the bench thread per run (restore included, runs 2 to %d): %.1f ms\n",
                runs, cpuPerRun);
  std::printf("characters recognised: %zu of %zu; text read back exactly: %s (%zu of %zu lines)\n",
              recognised, drawnCharacters, allExact ? "yes" : "no", exact, text.lines.size());
  std::printf("highlight on the screen: %s; taken off exactly: %s\n", highlightShown ? "yes" : "no",
              highlightRestored ? "yes" : "no");
  return 0;
}

}  // namespace
}  // namespace qlet::app

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  if (runs < 1) {
    std::fprintf(stderr, "usage: selection_bench [RUNS]   (RUNS at least 1, default 20)\n");
    return 2;
  }
  try {
    return qlet::app::run(runs);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "selection_bench: %s\n", error.what());
    return 1;
  }
}
