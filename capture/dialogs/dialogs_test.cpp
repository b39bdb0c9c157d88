// The framework on real windows (under Wine in CI): the message flow, handler tables,
// class registration, dialogs and controls, menus, window positions and help.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "capture/dialogs/controls.h"
#include "capture/dialogs/dialogs_channels.h"
#include "capture/dialogs/help.h"
#include "capture/dialogs/popup_menu.h"
#include "capture/dialogs/window.h"
#include "capture/dialogs/window_position.h"
#include "capture/general/expect_assertion.h"
#include "capture/general/log.h"
#include "capture/general/scratch_settings_test.h"
#include "capture/general/test_host.h"
#include "capture/general/ui_emulation.h"

namespace qlet::dialogs {
namespace {

// Private messages for the tests. kSentinel is posted last, so reaching it means the messages
// posted earlier have been taken.
constexpr UINT kPosted = WM_USER + 50, kSentconsumed = WM_USER + 51, kSent = WM_USER + 52, kSentinel = WM_USER + 53;

class DialogsTest : public testing::ScratchSettingsTest {
 protected:
  // The base class goes first because dir_ is read right after it.
  void SetUp() override {
    ScratchSettingsTest::SetUp();
    host_.exe = dir_ + "dialogs_test.exe";
    previous_ = SetSystemHost(&host_);
  }
  // The previous host must be back before host_ is destroyed with the fixture, or the global
  // pointer would dangle. The channel is reset because a test may have switched it on through its
  // settings.
  void TearDown() override {
    DropAllWindows();
    CloseLog();
    channels::windowsLastError.reset();
    SetSystemHost(previous_);
    ScratchSettingsTest::TearDown();
    ResetEmulation();
  }
  // Takes events until `message`, handing each one before it to `each`.
  static void pumpUntil(Window& window, UINT message, const std::function<void(const Event&)>& each = {}) {
    // kWindowGone fails the test instead of looping for ever. ASSERT_NE returns from this helper
    // only, so the calling test goes on.
    for (UINT m; (m = window.Next()) != message;) {
      ASSERT_NE(m, kWindowGone);
      if (each) each(window.event());
    }
  }
  // Without WS_VISIBLE the window stays hidden until a test shows it.
  static WindowDescription popupKind(const char* kind) {
    WindowDescription d = WindowDescription::OfKind(kind);
    d.style = WS_POPUP;
    return d;
  }

  testing::TestHost host_;
  SystemHost* previous_ = nullptr;
};

// Compares what the window procedure sees with what the loop gets, for posted, sent, consumed and
// hit-test messages.
TEST_F(DialogsTest, LoopSeesEveryMessageOnceAfterTheProcedure) {
  std::vector<std::string> log;
  Window w;
  for (UINT m : {kPosted, kSent, UINT(WM_NCHITTEST)}) {
    w.On(m, [&log, m](Event&) { log.push_back("proc " + std::to_string(m)); });
  }
  // Marking the event handled keeps this sent message from being passed on to the loop.
  w.On(kSentconsumed, [&log](Event& e) { log.push_back("proc consumed"), e.handled = true; });
  w.Create(popupKind("Flow"));
  ASSERT_TRUE(w.Running());
  EXPECT_EQ(CurrentOwner(), w.handle());

  PostMessageA(w.handle(), kPosted, 1, 2);
  PostMessageA(w.handle(), WM_NCHITTEST, 0, 0);
  SendMessageA(w.handle(), WM_NCHITTEST, 0, 0);
  // SendMessageA runs the procedure before it returns, so these handlers have logged their entries
  // before any pumping starts.
  SendMessageA(w.handle(), kSent, 3, 4);
  SendMessageA(w.handle(), kSentconsumed, 0, 0);
  PostMessageA(w.handle(), kSentinel, 0, 0);
  // Only the messages under test are logged; others that Windows adds would make the order
  // unpredictable.
  pumpUntil(w, kSentinel, [&log](const Event& e) {
    const UINT m = e.message;
    if (m == kPosted || m == kSent || m == kSentconsumed || m == kCreatedMessage || m == WM_NCHITTEST) {
      log.push_back("loop " + std::to_string(m));
    }
    if (m == kSent) {
      EXPECT_EQ(e.lParam, 4);
    }
    if (m == kPosted) {
      EXPECT_EQ(e.lParam, 2);
    }
  });
  // Reflected messages come first; the posted one after its procedure call; the consumed
  // one and WM_NCHITTEST never.
  const std::vector<std::string> expected = {
      "proc " + std::to_string(WM_NCHITTEST), "proc " + std::to_string(kSent), "proc consumed",
      "loop " + std::to_string(kSent),        "loop " + std::to_string(kCreatedMessage),
      "proc " + std::to_string(kPosted),      "loop " + std::to_string(kPosted),
      "proc " + std::to_string(WM_NCHITTEST)};
  // The first three entries come from the three SendMessageA calls, and the last is the posted
  // WM_NCHITTEST, dispatched during the pump but not shown to the loop.
  EXPECT_EQ(log, expected);
}

// Owners form a stack: a new window is owned by the current one, and destroying it makes the outer
// window current again.
TEST_F(DialogsTest, WindowsNestAndEndWithTheGoneEvent) {
  Window outer, inner;
  outer.Create(popupKind("Outer"));
  inner.Create(popupKind("Inner"));
  EXPECT_EQ(GetWindow(inner.handle(), GW_OWNER), outer.handle());
  EXPECT_EQ(CurrentOwner(), inner.handle());

  // A message for the outer window pulled by the inner loop waits for the outer loop.
  PostMessageA(outer.handle(), kPosted, 7, 0);
  SendMessageA(outer.handle(), kSent, 8, 0);
  PostMessageA(inner.handle(), kSentinel, 0, 0);
  // Both windows share the thread's message queue, so this loop also pulls and dispatches the
  // kPosted meant for the outer window.
  pumpUntil(inner, kSentinel);
  inner.Destroy();
  EXPECT_EQ(CurrentOwner(), outer.handle());
  EXPECT_FALSE(inner.Running());
  // Asking a destroyed window for events gives kWindowGone at once instead of blocking.
  EXPECT_EQ(inner.Next(), kWindowGone);

  std::vector<WPARAM> outerSaw;
  PostMessageA(outer.handle(), kSentinel, 0, 0);
  // The wParam values tell the two apart: 8 was sent and 7 was posted.
  pumpUntil(outer, kSentinel, [&outerSaw](const Event& e) {
    if (e.message == kPosted || e.message == kSent) outerSaw.push_back(e.wParam);
  });
  // In the order the outer procedure saw them: the sent one at once, the posted one when
  // the inner loop pulled it.
  EXPECT_EQ(outerSaw, (std::vector<WPARAM>{8, 7}));

  // Destroyed by someone else: the loop ends, WaitFor calls it an internal error.
  DestroyWindow(outer.handle());
  EXPECT_FALSE(outer.Running());
  EXPECT_EQ(CurrentOwner(), nullptr);
  EXPECT_ASSERTION(outer.WaitFor({WM_COMMAND}));
  // A caller that lists kWindowGone is prepared for the loss and gets it as an ordinary result.
  EXPECT_EQ(outer.WaitFor({WM_COMMAND, kWindowGone}), kWindowGone);
}

TEST_F(DialogsTest, HandlerPlacesOrderTheTable) {
  HandlerTable table;
  std::string order;
  const struct {
    char name;
    int place;
  } entries[] = {{'A', kMiddleEnd}, {'B', kVeryFront}, {'C', kVeryEnd},    {'D', kFrontEnd},
                 {'E', kFrontMiddle}, {'F', kMiddleBack}, {'G', kMiddleEnd}, {'H', kFrontEnd},
                 {'I', kFrontMiddle}, {'J', kMiddleBack}};
  for (const auto& entry : entries) {
    // Message 0 matches any message, so these ten entries run for WM_SIZE and again for WM_TIMER.
    table.On(0, [&order, name = entry.name](Event&) { order += name; }, entry.place);
  }
  table.On(WM_TIMER, [&order](Event&) { order += 't'; }, kVeryEnd);
  // Adds no letter but ends the walk, so the 'x' entry behind it is not reached.
  table.On(WM_TIMER, [](Event& e) { e.handled = true; }, kVeryEnd);
  table.On(WM_TIMER, [&order](Event&) { order += 'x'; }, kVeryEnd);

  Event event;
  event.message = WM_SIZE;
  table.Dispatch(event);
  // front: B D H | middle: I E A G | back: J F C
  EXPECT_EQ(order, "BDHIEAGJFC");
  order.clear();
  event.message = WM_TIMER;
  table.Dispatch(event);
  EXPECT_EQ(order, "BDHIEAGJFCt");  // the handled entry stops the walk
}

// A zero code or id in a registration matches any value. Code 6 with id 7 thus hits only the
// entries that leave the code open, in the order they were added.
TEST_F(DialogsTest, CommandSubTableMatchesWithZeroAsWildcard) {
  HandlerTable table;
  std::vector<std::string> hits;
  for (const auto& [code, id, name] : {std::tuple<WORD, WORD, const char*>{5, 7, "5/7"}, {0, 7, "*/7"},
                                       {5, 0, "5/*"}, {0, 0, "*/*"}}) {
    // The init-capture copies the pointer out of the structured binding; the string literal behind
    // it outlives the table.
    table.OnCommand(code, id, [&hits, name = name](Event&) { hits.push_back(name); }, kMiddleEnd);
  }
  const struct {
    WORD code, id;
    std::vector<std::string> hits;
  } cases[] = {
      {5, 7, {"5/7", "*/7", "5/*", "*/*"}},
      {6, 7, {"*/7", "*/*"}},
      {5, 8, {"5/*", "*/*"}},
      {6, 8, {"*/*"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.code << "/" << c.id);
    hits.clear();
    Event event;
    event.message = WM_COMMAND;
    event.code = c.code;
    event.id = c.id;
    table.Dispatch(event);
    EXPECT_EQ(hits, c.hits);
  }
  hits.clear();
  Event other;
  // Even the entry with both values open belongs to WM_COMMAND alone, so WM_NOTIFY must hit
  // nothing.
  other.message = WM_NOTIFY;
  table.Dispatch(other);
  EXPECT_TRUE(hits.empty());
}

// A class may be shared only by windows with the same description; a clash in style or a class
// registered elsewhere raises kClassExists.
TEST_F(DialogsTest, ClassRegistration) {
  // Same description twice: one class for both.
  Window a, b;
  a.Create(popupKind("Twice"));
  b.Create(popupKind("Twice"));
  EXPECT_TRUE(a.Running() && b.Running());

  WindowDescription other = popupKind("Twice");
  // The kind, and with it the class name, stays the same; only the style differs, which is enough
  // for a clash.
  other.classStyle = CS_DBLCLKS | CS_HREDRAW;
  Window c;
  try {
    c.Create(other);
    // Reached only when Create did not throw.
    ADD_FAILURE() << "no error";
  } catch (const AppError& e) {
    EXPECT_TRUE(e.is(kClassExists));
    EXPECT_EQ(e.text(), "MS Windows related error\nWindow class '" + other.className + "' already exists");
  }
  EXPECT_FALSE(c.Running());
  // The failed Create must not have become the current owner.
  EXPECT_EQ(CurrentOwner(), b.handle());

  // A foreign class of the same name.
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "Foreign";
  // Registered directly with Windows, so the framework has no description to compare and must
  // refuse the name.
  ASSERT_TRUE(RegisterClassExA(&wc));
  WindowDescription foreign = popupKind("x");
  foreign.className = "Foreign";
  Window d;
  try {
    d.Create(foreign);
    ADD_FAILURE() << "no error";
  } catch (const AppError& e) {
    EXPECT_TRUE(e.is(kClassExists)) << e.text();
  }
}

// The loop tells reflected messages by their offset number, and an application's own message may
// fall into the same range. It has to arrive under its own number.
TEST_F(DialogsTest, OwnMessageInTheReflectionRangeReachesItsHandler) {
  constexpr UINT kTrayCallback = 2305;  // a tray icon's identifier and callback message
  int handled = 0;
  Window w;
  w.On(kTrayCallback, [&handled](Event& e) { ++handled, e.handled = true; });
  w.Create(popupKind("Range"));
  PostMessageA(w.handle(), kTrayCallback, 2305, WM_RBUTTONUP);
  PostMessageA(w.handle(), kSentinel, 0, 0);
  std::vector<UINT> seen;
  pumpUntil(w, kSentinel, [&seen](const Event& e) { seen.push_back(e.message); });
  EXPECT_EQ(handled, 1);
  // Being handled does not hide a posted message from the loop, unlike a sent one such as
  // kSentconsumed.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), kTrayCallback), 1);
  // Had 2305 been mistaken for a reflected message, the loop would have reported it with the
  // offset taken off.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), UINT(kTrayCallback - kReflectOffset)), 0);
}

// Takes one dialog through its life: title, control wrappers, link, owner-drawn list, and the
// clicks that end its loop.
TEST_F(DialogsTest, DialogWithControls) {
  // Stored before the dialog is made, which uses it as the title's format; %s becomes "Message".
  WriteString("Message|SampleTitle", "%s Sample");
  Window main;
  main.Create(popupKind("Main"));
  Dialog dialog(100);
  ASSERT_TRUE(dialog.Running());
  EXPECT_EQ(GetWindow(dialog.handle(), GW_OWNER), main.handle());
  EXPECT_EQ(CurrentOwner(), dialog.handle());
  char title[100] = {};
  GetWindowTextA(dialog.handle(), title, sizeof title);
  EXPECT_STREQ(title, "Message Sample");
  // The template's texts keep characters outside the ANSI code page.
  wchar_t cancel[32] = {};
  // Read with the wide call, because the ANSI one would replace these Cyrillic letters under a
  // code page that lacks them.
  GetWindowTextW(GetDlgItem(dialog.handle(), IDCANCEL), cancel, 32);
  EXPECT_STREQ(cancel, L"\u041e\u0442\u043c\u0435\u043d\u0430");

  CheckBox check(dialog, 101, true);
  EXPECT_TRUE(check.Checked());
  check.Set(false);
  EXPECT_FALSE(check.Checked());
  // Covers identifiers 102 to 104, so index 1 is button 103.
  RadioGroup radios(dialog, 102, 3, 1);
  EXPECT_EQ(radios.Selected(), 1);
  radios.Select(2);
  EXPECT_EQ(radios.Selected(), 2);
  Static label(dialog, 105);
  label.SetText("Changed");
  GetWindowTextA(label.handle(), title, sizeof title);
  EXPECT_STREQ(title, "Changed");

  // The link: owner-drawn, sized to its text, the hand cursor over it.
  LinkButton link(dialog, 106, "a");
  EXPECT_EQ(GetWindowLongPtrA(link.handle(), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  RECT small{};
  GetWindowRect(link.handle(), &small);
  // A temporary on the same button: the object is gone after this statement, while the new size
  // and its handlers stay.
  LinkButton(dialog, 106, "a much longer link text");
  RECT large{};
  GetWindowRect(link.handle(), &large);
  EXPECT_GT(large.right - large.left, small.right - small.left);
  EXPECT_LT(large.right - large.left, 300);
  // Sent by hand, with the control in wParam as Windows does, so the test does not depend on the
  // real pointer.
  SendMessageA(dialog.handle(), WM_SETCURSOR, WPARAM(link.handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  // The event is returned after the procedure has handled it, so the cursor is already set by
  // then.
  pumpUntil(dialog, kShowLinkCursor);
  EXPECT_EQ(GetCursor(), LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kHandCursor)));

  std::vector<std::string> drawn;
  OwnerDrawnList list(dialog, 107, {"first", "second"},
                      [&drawn](const DRAWITEMSTRUCT&, const std::string& text) { drawn.push_back(text); });
  // A hidden list is not painted. SW_SHOWNA shows the dialog without activating it, and
  // UpdateWindow then paints the list before it returns.
  ShowWindow(dialog.handle(), SW_SHOWNA);
  UpdateWindow(list.handle());
  EXPECT_EQ(drawn, (std::vector<std::string>{"first", "second"}));

  // An IDOK consumed by the application keeps the dialog open; Cancel ends the loop.
  int refused = 0;
  dialog.OnCommand(0, IDOK, [&refused](Event& e) { ++refused, e.handled = true; });
  // Posted rather than sent, so both clicks happen inside the dialog's loop, OK before Cancel.
  PostMessageA(GetDlgItem(dialog.handle(), IDOK), BM_CLICK, 0, 0);
  PostMessageA(GetDlgItem(dialog.handle(), IDCANCEL), BM_CLICK, 0, 0);
  while (dialog.Running()) {
    // The loop has to stop through Running() while the window still exists.
    ASSERT_NE(dialog.Next(), kWindowGone);
  }
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(dialog.ExitCode(), IDCANCEL);
  dialog.Destroy();
  EXPECT_EQ(CurrentOwner(), main.handle());
}

TEST_F(DialogsTest, MissingDialogResourceGivesNoWindow) {
  // Switches the channel on before the attempt, so the failure is written to the log.
  WriteString("Log|Windows GetLastError", "Fast");
  Dialog missing(999);
  EXPECT_FALSE(missing.Running());
  EXPECT_EQ(missing.handle(), nullptr);
  EXPECT_EQ(missing.Next(), kWindowGone);
  EXPECT_EQ(CurrentOwner(), nullptr);
  // The log is closed before it is read, so that the file is complete.
  CloseLog();
  std::ifstream logFile(LogPath());
  const std::string text((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  // The text is compared only up to the error code, which depends on the system.
  EXPECT_NE(text.find("WERR   DDia::createWindowIf error "), std::string::npos) << text;
}

TEST_F(DialogsTest, StoredPositionOfZeroWidthIsReplacedByTheFirstPlacement) {
  WindowDescription d = popupKind("Placed");
  d.title = "Build";
  // Left and right are both 50, so the width is 0 and the rectangle counts as unusable.
  WriteWindowPosition(d.className, "Build", StoredRect{50, 50, 50, 150});
  const auto placeDefault = [](HWND w) { SetWindowPos(w, nullptr, 10, 20, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE); };
  {
    Window w;
    w.Create(d);
    // Called while the window is hidden, so placing waits for ShowWindow.
    RememberPosition(w, placeDefault);
    ShowWindow(w.handle(), SW_SHOWNA);
    // The default placement gives right = 10 + 300 and bottom = 20 + 200.
    EXPECT_EQ(ReadWindowPosition(d.className, "Build"), (StoredRect{10, 20, 310, 220}));
    // Only the position changes, and WM_MOVE stores it: 40 + 300 = 340 and 30 + 200 = 230.
    SetWindowPos(w.handle(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(ReadWindowPosition(d.className, "Build"), (StoredRect{40, 30, 340, 230}));
  }
  // The next window of that class and title comes back where the last one was.
  Window again;
  again.Create(d);
  ShowWindow(again.handle(), SW_SHOWNA);
  // Here the window is already visible, so the stored rectangle is applied during this call.
  RememberPosition(again, placeDefault);
  RECT r{};
  GetWindowRect(again.handle(), &r);
  EXPECT_EQ((StoredRect{r.left, r.top, r.right, r.bottom}), (StoredRect{40, 30, 340, 230}));
}

TEST_F(DialogsTest, MenusFromDescriptions) {
  Window main;
  main.Create(popupKind("Menus"));
  HMENU sub = nullptr;
  {
    PopupMenu menu = MenuFromDescription("__One_{More__Two_}|_Three_", {1, 2, 3});
    ASSERT_TRUE(menu);
    // The four entries are One, the submenu More, a separator and Three. The codes go to the
    // choosable items in order, so Two inside the submenu has code 2.
    EXPECT_EQ(GetMenuItemCount(menu.handle()), 4);
    sub = GetSubMenu(menu.handle(), 1);
    ASSERT_TRUE(IsMenu(sub));
    menu.Grey(2, true);
    EXPECT_TRUE(GetMenuState(menu.handle(), 2, MF_BYCOMMAND) & MF_GRAYED);
    menu.Grey(2, false);
    EXPECT_FALSE(GetMenuState(menu.handle(), 2, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
    menu.Enable(3, false);
    // Enable(false) must set MF_DISABLED without MF_GRAYED: the item cannot be chosen but does not
    // look grey, which is how it differs from Grey.
    EXPECT_EQ(GetMenuState(menu.handle(), 3, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), UINT(MF_DISABLED));
    menu.CheckMark(1, true);
    EXPECT_TRUE(GetMenuState(menu.handle(), 1, MF_BYCOMMAND) & MF_CHECKED);
  }
  EXPECT_FALSE(IsMenu(sub));  // destroyed with its menu

  HMENU bar = nullptr;
  {
    // The leading > makes a menu bar for the current owner window, which then owns the menu, so
    // the PopupMenu must not destroy it.
    PopupMenu menu = MenuFromDescription(">_{&File__E&xit_}", {9});
    bar = menu.handle();
    EXPECT_EQ(GetMenu(main.handle()), bar);
  }
  EXPECT_TRUE(IsMenu(bar));  // the window's now
}

// Presses `keys` once the menu's own loop runs.
std::vector<BYTE> g_keys;
// Runs from the menu's own message loop while Track blocks. The timer is stopped first, so the
// keys are pressed once.
void CALLBACK pressKeys(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  for (BYTE key : g_keys) {
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
  }
}

// Escape closes the menu with 0. One Down selects the first item, so Return gives code 1, and a
// second Down leads to code 2.
TEST_F(DialogsTest, TrackedPopupReturnsTheChoiceOrZero) {
  const struct {
    std::vector<BYTE> keys;
    int code;
  } cases[] = {
      {{VK_ESCAPE}, 0},
      {{VK_DOWN, VK_RETURN}, 1},
      {{VK_DOWN, VK_DOWN, VK_RETURN}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    PopupMenu menu = MenuFromDescription("__One__Two_", {1, 2});
    // Passed through a global because a timer callback has no parameter for user data.
    g_keys = c.keys;
    // Without a window, Windows picks the timer's identifier and hands it to the callback. The 300
    // ms give the menu time to open.
    SetTimer(nullptr, 0, 300, pressKeys);
    EXPECT_EQ(menu.Track(100, 100, TPM_LEFTALIGN | TPM_RIGHTBUTTON), c.code);
    EXPECT_EQ(CurrentOwner(), nullptr);  // the hidden owner is gone
  }
}

TEST_F(DialogsTest, EmulationAnswersThePopup) {
  std::ofstream(ini(), std::ios::binary) << "[Emu]\r\nEntry=Run\r\n[Run]\r\n1C=Active\r\n1Match=POPUP\r\n1Arg=2\r\n";
  // Reset after the file is written, so the script is read anew; Track then returns its 1Arg
  // without any key press.
  ResetEmulation();
  PopupMenu menu = MenuFromDescription("__One__Two_", {1, 2});
  EXPECT_EQ(menu.Track(100, 100, 0), 2);
}

// The second step names the standard dialog class #32770, message hex 111 (WM_COMMAND), wParam 1
// (IDOK) and lParam 0.
TEST_F(DialogsTest, ScriptedMessageStandsInForTheLoopsNextMessage) {
  // Step 1 waits for the popup; only then does the dialog's loop take the scripted OK.
  std::ofstream(ini(), std::ios::binary)
      << "[Emu]\r\nEntry=Run\r\n[Run]\r\n1C=Active\r\n1Match=POPUP\r\n1Arg=1\r\n"
         "2C=Active\r\n2Match=MESSAGE\r\n2Arg=#32770,111,1,0\r\n";
  ResetEmulation();
  Dialog dialog(100);
  ASSERT_TRUE(dialog.Running());
  // Gives the loop a real message to take while the script is still waiting for a popup.
  PostMessageA(dialog.handle(), WM_NULL, 0, 0);
  EXPECT_EQ(dialog.WaitFor({WM_NULL}), UINT(WM_NULL));
  // Answers step 1, which lets the script move on to its message step.
  EXPECT_EQ(MenuFromDescription("__One_", {1}).Track(100, 100, 0), 1);
  EXPECT_EQ(dialog.WaitFor({WM_COMMAND}), UINT(WM_COMMAND));
  EXPECT_EQ(dialog.event().wParam, WPARAM(IDOK));
  // The scripted OK ends the dialog just as a real click would.
  EXPECT_FALSE(dialog.Running());
  EXPECT_EQ(dialog.ExitCode(), IDOK);
  dialog.Destroy();
}

TEST_F(DialogsTest, HelpRequestsAndTheirWarnings) {
  struct Call {
    UINT command;
    ULONG_PTR data;
    // Needed by EXPECT_EQ to compare the vectors of calls.
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  bool answer = true;
  // The viewer refers to this test's locals, so the saved one has to be put back before they go
  // out of scope.
  const HelpViewer saved = SetHelpViewer([&](HWND, const std::string& file, UINT command, ULONG_PTR data) {
    EXPECT_EQ(file, "C:\\Q-Let\\Q-Let.Hlp");
    calls.push_back({command, data});
    return answer;
  });
  SetHelpFile("C:\\Q-Let\\Q-Let.Hlp");
  ShowHelp(kHelpContents);
  ShowHelp(kHelpOnHelp);
  ShowHelp(2417);
  CloseHelp(false);
  CloseHelp(true);
  // Five requests give four calls: CloseHelp(false) does not reach the viewer.
  EXPECT_EQ(calls, (std::vector<Call>{{HELP_CONTENTS, 0}, {HELP_HELPONHELP, 0}, {HELP_CONTEXT, 2417}, {HELP_QUIT, 0}}));
  EXPECT_TRUE(host_.boxes.empty());

  // The viewer holds `answer` by reference, so from here on it reports failure.
  answer = false;
  const struct {
    long code;
    const char* text;
  } failures[] = {{2000, "to show contents"}, {2001, "to show Help on Help"}, {2417, "for context 2417"}};
  for (const auto& f : failures) {
    // Cleared each time, so that exactly one warning per failed request can be checked.
    host_.boxes.clear();
    ShowHelp(f.code);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, std::string("Cannot show help file C:\\Q-Let\\Q-Let.Hlp\n") + f.text);
  }
  SetHelpViewer(saved);
}

}  // namespace
}  // namespace qlet::dialogs
