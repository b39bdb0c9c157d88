// TarnCfg.exe end to end, against the stand-in engine: start-up and the command line, the
// status window's pages and their data exchange, the AutoFold samples and the finder.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "mousecfg/res/resource.h"
#include "mousecfg/tests/driver.h"
#include "tools/tarnengine/engine_protocol.h"

namespace tarn::testing {
namespace {

// Runs the real programs as separate processes and checks them from outside, through window
// messages, the shared block and the registry. The fixture ends a leftover engine and clears the
// settings before each test, then ends whatever the test started. A typical test starts the
// engine, writes field values into its block, opens TarnCfg over it, works the controls and
// compares the block and the registry with the expected encodings. Clicks that open a modal window
// are posted and followed by a wait for that window, while other clicks are sent and have taken
// effect on return.
const std::wstring kStatusTitle = L"Tarnwick PRO Статус";
const std::wstring kTourTitle = L"Быстрый обзор Tarnwick PRO";
const std::wstring kSampleTitle = L"Образец окна для опции AutoFold";
// Read under HKEY_CURRENT_USER, while the Run key below is read under HKEY_LOCAL_MACHINE.
const wchar_t kSettingsKey[] = L"SOFTWARE\\Ashgrove Studios\\TarnPro";
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Texts of every child of a window (a message box's text is one of them).
std::vector<std::wstring> childTexts(HWND window) {
  // Walks the direct children only, and a child without text adds an empty string.
  std::vector<std::wstring> texts;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    texts.push_back(windowText(child));
  return texts;
}

// The whole text must match. A caller that knows only the beginning of a message goes through
// `childTexts` itself.
bool hasText(HWND window, const std::wstring& text) {
  for (const std::wstring& t : childTexts(window))
    if (t == text) return true;
  return false;
}

// The block's name, the registry keys, the cursor and the clipboard belong to the whole session,
// so two of these tests must not run at the same time. `processes_` and `folders_` record what a
// test created, and `TearDown` works from them even when an ASSERT ended the test early.
class TarnCfgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An engine left running would keep its block mapped, and tests that expect to find no block
    // would fail.
    stopEngine();
    deleteSettings();
  }
  void TearDown() override {
    // Processes end before their files are removed, because Windows does not delete the executable
    // of a running program. The second `stopEngine` covers an engine that TarnCfg started itself,
    // which is not in `processes_`.
    for (Process& p : processes_) p.kill();
    stopEngine();
    for (const std::wstring& folder : folders_) {
      // A private folder holds only some of these files. Deleting an absent one just fails, and
      // the result is ignored. The folder must be empty before `RemoveDirectoryW` can remove it.
      for (const wchar_t* file : {L"TarnCfg.exe", L"Tarn.dll", L"TarnHst.exe"})
        DeleteFileW((folder + file).c_str());
      RemoveDirectoryW(folder.c_str());
    }
  }

  // Returns a reference into `processes_`, valid until the test ends. The default folder holds the
  // engine and its library, while a private one lets a test leave them out.
  Process& run(const std::wstring& arguments = L"", const std::wstring& folder = binFolder()) {
    processes_.push_back(start(folder + L"TarnCfg.exe", arguments));
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. The same holds
    // for the other helpers that return a value, so their callers check the result themselves.
    EXPECT_TRUE(processes_.back()) << "TarnCfg.exe did not start";
    return processes_.back();
  }

  // A folder of its own holding TarnCfg.exe and, if given, a Tarn.dll.
  std::wstring privateFolder(const std::wstring& library = L"") {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id and the count of folders so far make the name unique: the first folder of
    // process 4120 is "tarncfg-4120-0\". The trailing backslash lets file names be appended
    // directly.
    std::wstring folder = std::wstring(temp) + L"tarncfg-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(folders_.size()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_TRUE(CopyFileW((binFolder() + L"TarnCfg.exe").c_str(), (folder + L"TarnCfg.exe").c_str(), FALSE));
    if (!library.empty()) {
      EXPECT_TRUE(CopyFileW(library.c_str(), (folder + L"Tarn.dll").c_str(), FALSE));
    }
    // Recorded only after the name was built, since the name uses the count before this folder.
    folders_.push_back(folder);
    return folder;
  }

  // Waits for the window through `findWindow` and returns null when it does not appear, so a test
  // asserts on the result before using it.
  HWND openStatus(Process& process) {
    HWND status = findWindow(process.id(), kStatusTitle);
    EXPECT_NE(status, nullptr) << "no status window";
    return status;
  }

  // Opens the status window over a running engine whose block holds `prepare`'s values.
  HWND openStatusOver(const std::function<void(SharedInfoView)>& prepare, Process*& process) {
    Process& engine = processes_.emplace_back(start(binFolder() + L"TarnHst.exe"));
    // The block can exist before the engine has stored its window, so both are awaited. Each try
    // maps the block afresh, because a `Block` made too early stays empty.
    EXPECT_TRUE(waitFor([] { return Block() && IsWindow(Block().engineWindow()); }));
    (void)engine;
    {
      Block block;
      if (block) prepare(block.info());
    }
    process = &run();
    return openStatus(*process);
  }

  std::deque<Process> processes_;  // references stay valid as processes are added
  std::vector<std::wstring> folders_;
};

TEST_F(TarnCfgTest, QuickTourRunsWithoutAnEngineInAnyLetterCase) {
  // The private folder has neither Tarn.dll nor TarnHst.exe, so the tour has to work with
  // TarnCfg.exe alone.
  std::wstring folder = privateFolder();
  Process& tour = run(L"/qUICKtOUR", folder);
  HWND window = findWindow(tour.id(), kTourTitle);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(Block()) << "the quick tour must not start the engine";
  EXPECT_FALSE(IsWindowEnabled(control(window, IDC_TOUR_BACK)));
  EXPECT_TRUE(IsWindowEnabled(control(window, IDC_TOUR_NEXT)));
  // Six steps are enough to reach the last page, where Next is disabled. One step back must enable
  // it again.
  for (int i = 0; i < 6; ++i) click(window, IDC_TOUR_NEXT);
  EXPECT_TRUE(IsWindowEnabled(control(window, IDC_TOUR_BACK)));
  EXPECT_FALSE(IsWindowEnabled(control(window, IDC_TOUR_NEXT)));
  click(window, IDC_TOUR_BACK);
  EXPECT_TRUE(IsWindowEnabled(control(window, IDC_TOUR_NEXT)));
  click(window, IDCANCEL);
  EXPECT_TRUE(tour.waitForExit(10000));
}

TEST_F(TarnCfgTest, StartsTheEngineWhenNoneRunsAndQuitEndsIt) {
  ASSERT_FALSE(Block());
  Process& config = run();
  HWND status = openStatus(config);
  ASSERT_NE(status, nullptr);
  // This mapping stays open for the rest of the test, so the block can still be read after TarnCfg
  // has closed.
  Block block;
  ASSERT_TRUE(block);
  HWND engine = block.engineWindow();
  ASSERT_TRUE(IsWindow(engine));
  // TarnCfg announces its status window in the block. The field must be 0 again once the window
  // has closed, as checked below.
  EXPECT_EQ(win32::windowFromField(block.info().u32(field::configWindow)), status);
  wchar_t className[64] = L"";
  GetClassNameW(engine, className, 64);
  EXPECT_STREQ(className, standin::kWindowClass);

  click(status, IDCANCEL);
  ASSERT_TRUE(config.waitForExit(10000));
  EXPECT_EQ(block.info().u32(field::configWindow), 0u);
  EXPECT_TRUE(IsWindow(engine)) << "closing the status window leaves the engine running";

  DWORD engineId = 0;
  GetWindowThreadProcessId(engine, &engineId);
  // The handle is taken while the engine still lives: afterwards its id could no longer be opened,
  // or could name another process. SYNCHRONIZE is all that waiting needs.
  win32::UniqueKernelHandle engineProcess(OpenProcess(SYNCHRONIZE, FALSE, engineId));
  ASSERT_TRUE(engineProcess);
  Process& quit = run(L"/QUIT");
  EXPECT_TRUE(quit.waitForExit(15000));
  // A timeout of 0 only looks at the state, so this passes only if the engine had already ended
  // when the /QUIT process exited.
  EXPECT_EQ(WaitForSingleObject(engineProcess.get(), 0), WAIT_OBJECT_0)
      << "/Quit waits until the engine has ended";
}

TEST_F(TarnCfgTest, QuitWithoutAnEngineShowsNothing) {
  Process& quit = run(L"/Quit");
  EXPECT_TRUE(quit.waitForExit(10000));
  EXPECT_FALSE(Block());
}

TEST_F(TarnCfgTest, AnotherEngineVersionIsAConflict) {
  // The library beside TarnCfg.exe is the one from the other-version folder, so the version check
  // fails before an engine is started.
  std::wstring folder = privateFolder(binFolder() + L"other-version\\Tarn.dll");
  Process& config = run(L"", folder);
  HWND box = findWindow(config.id(), L"TarnCfg");
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_TRUE(
      hasText(box, L"Конфликт версий. Возможно, вы не перезагрузили комрьютер после установки программы."));
  EXPECT_FALSE(Block()) << "a version conflict starts no engine";
  // Posted, so the box handles it in its own message loop. TarnCfg is expected to exit after the
  // box closes.
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(config.waitForExit(10000));
}

TEST_F(TarnCfgTest, ABlockWithoutALiveEngineWindowStartsTheEngineAgain) {
  // A block left by an engine that has gone: its window number names no window.
  win32::UniqueKernelHandle stale(
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, L"TarnProSharedInfo"));
  // `stale` stays open until the test ends, which keeps the name and its memory alive. Its 4096
  // bytes leave room for the 624 of the layout. An engine that creates a mapping of this name gets
  // this same block.
  ASSERT_TRUE(stale);
  {
    Block block;
    ASSERT_TRUE(block);
    block.info().setU32(field::engineWindow, 0x7FFFFFF0);
    // Checks the precondition: if the number named a real window, the test would prove nothing.
    ASSERT_FALSE(IsWindow(block.engineWindow()));
  }
  Process& config = run();
  HWND status = openStatus(config);
  ASSERT_NE(status, nullptr);
  Block block;
  EXPECT_TRUE(IsWindow(block.engineWindow())) << "the engine was started again";
  click(status, IDCANCEL);
  EXPECT_TRUE(config.waitForExit(10000));
}

TEST_F(TarnCfgTest, WithoutTheLibraryTheStatusWindowOpensOverARunningEngine) {
  // The engine runs from the build folder, not from the folder of the TarnCfg under test, so
  // TarnCfg has to find it through the block alone.
  processes_.emplace_back(start(binFolder() + L"TarnHst.exe"));
  ASSERT_TRUE(waitFor([] { return Block() && IsWindow(Block().engineWindow()); }));
  std::wstring folder = privateFolder();  // TarnCfg.exe alone: no Tarn.dll, no TarnHst.exe
  Process& config = run(L"", folder);
  HWND status = openStatus(config);
  ASSERT_NE(status, nullptr);
  click(status, IDCANCEL);
  EXPECT_TRUE(config.waitForExit(10000));
}

TEST_F(TarnCfgTest, AMissingEngineCannotBeStarted) {
  std::wstring folder = privateFolder();  // no TarnHst.exe beside it
  Process& config = run(L"", folder);
  HWND box = findWindow(config.id(), L"TarnCfg");
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_TRUE(hasText(box, L"Невозможно запустить Tarnwick PRO. Требуется переустановка."));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(config.waitForExit(10000));
}

TEST_F(TarnCfgTest, ProductivityFiguresAndReset) {
  Process* config = nullptr;
  HWND status = openStatusOver(
      [](SharedInfoView info) {
        // Distances are stored at 37.5 units per millimetre: 37500000 / 37.5 is 1000000 mm,
        // exactly 1 km, and 150 / 37.5 is 4 mm.
        info.setU64(field::statTotalDistance, 37500000);
        info.setU64(field::statGlideDistance, 150);
        // A base of 0 with a gain of 7 has no ratio, and the page must show 0 % for it.
        info.setU64(field::statFoldBase, 0);
        info.setU64(field::statFoldGain, 7);
        // 25 hours in milliseconds, which the page splits into 1 day and 1 hour.
        info.setU64(field::statTimeInUse, 25 * 3600000ull);
      },
      config);
  ASSERT_NE(status, nullptr);
  HWND page = visiblePage(status);
  ASSERT_NE(page, nullptr);
  // Smaller units are written even when zero, but leading kilometres and metres are left out when
  // zero, as the glide distance shows.
  EXPECT_EQ(windowText(control(page, IDC_TOTAL_DISTANCE)), L"1 км, 0 м, 0 см, 0 мм");
  EXPECT_EQ(windowText(control(page, IDC_GLIDE_DISTANCE)), L"0 см, 4 мм");
  EXPECT_EQ(windowText(control(page, IDC_FOLD_USEFULNESS)), L"0 %");
  // Only the first nine characters, "1 дней, 1", are compared, so the wording and the smaller
  // units after them do not matter.
  EXPECT_EQ(windowText(control(page, IDC_TIME_IN_USE)).substr(0, 9), L"1 дней, 1");
  click(page, IDC_RESET);
  Block block;
  EXPECT_EQ(block.info().u64(field::statTotalDistance), 0u);
  EXPECT_EQ(block.info().u64(field::statFoldGain), 0u);
  EXPECT_EQ(windowText(control(page, IDC_TOTAL_DISTANCE)), L"0 см, 0 мм");
  // The reset acts at once, whatever closes the window.
  click(status, IDCANCEL);
  EXPECT_TRUE(config->waitForExit(10000));
  // Less than the old total rather than equal to 0, because a running engine may write to the
  // block at any time.
  EXPECT_EQ(block.info().u64(field::statTotalDistance) < 37500000u, true);
}

TEST_F(TarnCfgTest, GlideScrollAndSettingsPagesApplyAndCancelKeepsWhatWasApplied) {
  Process* config = nullptr;
  HWND status = openStatusOver(
      [](SharedInfoView info) {
        info.setFlag(field::gsEnabled, true);
        // 7 must survive Apply: a drop-down without a selection has no value to write, so the page
        // leaves the field alone.
        info.setU32(field::gsControlType, 7);  // carried by no item: no selection
        info.setU32(field::gsEdgeBrake, 0);
        info.setFlag(field::trayIcon, true);
        info.setU32(field::trayClickAction, 2);
      },
      config);
  ASSERT_NE(status, nullptr);
  Block block;
  // The engine counts the notifications it receives in its own part of the block. Later checks
  // compare with this starting count, whatever was counted before.
  const std::uint32_t settingsBefore = block.info().u32(standin::kOffsetSettingsChangedCount);

  selectTab(status, 1);
  HWND glide = visiblePage(status);
  ASSERT_NE(glide, nullptr);
  EXPECT_EQ(windowText(glide), L"GlideScroll");
  EXPECT_EQ(selectedValue(glide, IDC_GS_CONTROL_TYPE), std::nullopt);
  // `prepare` did not write this field, so the value comes from the engine.
  EXPECT_EQ(selectedValue(glide, IDC_GS_OFF_KEY), 0x12) << "the engine's default";
  // The prepared 0 decodes to 0 %, and clamping raises it to the lower bound of 3.
  EXPECT_EQ(windowText(control(glide, IDC_GS_EDGE)), L"3") << "a stored 0 shows the lowest percentage";
  setChecked(glide, IDC_GS_ENABLED, false);
  selectByValue(glide, IDC_GS_ACTIVATE, 0x02);
  selectByValue(glide, IDC_GS_BRAKE_KEY, 0x11);
  selectByValue(glide, IDC_GS_OFF_KEY, 0x12);
  // Above the upper bound of 3200, so Apply must store 3200 %.
  SetWindowTextW(control(glide, IDC_GS_SPEED), L"5000");
  SetWindowTextW(control(glide, IDC_GS_EDGE), L"100");
  SetWindowTextW(control(glide, IDC_GS_BROWSER), L"100");
  setChecked(glide, IDC_GS_INVERT, true);
  setChecked(glide, IDC_GS_BIDIRECTIONAL, true);

  selectTab(status, 3);
  HWND settings = visiblePage(status);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(windowText(settings), L"Настройки");
  setChecked(settings, IDC_AUTORUN, true);
  setChecked(settings, IDC_TRAY_ICON, false);
  EXPECT_FALSE(IsWindowEnabled(control(settings, IDC_TRAY_ANIMATION)));
  EXPECT_FALSE(IsWindowEnabled(control(settings, IDC_TRAY_CLICK)));
  // The list is disabled by now, but a message still reaches it, and the new choice must be saved
  // all the same.
  selectByValue(settings, IDC_TRAY_CLICK, 1);
  setChecked(settings, IDC_SPLASH, false);

  // One Apply saves every page, not just the visible one: the GlideScroll fields checked below
  // were edited on another tab.
  click(status, ID_APPLY);
  SharedInfoView info = block.info();
  EXPECT_FALSE(info.flag(field::gsEnabled));
  EXPECT_EQ(info.u32(field::gsControlType), 7u) << "a list without selection leaves its field";
  EXPECT_EQ(info.u32(field::gsActivateButton), 0x02u);
  EXPECT_EQ(info.u32(field::gsBrakeKey), 0x11u);
  EXPECT_EQ(info.u32(field::gsOffKey), 0x12u);
  // 100 % is stored as 65536, so the clamped 3200 % becomes 32 * 65536 = 2097152. The browser
  // speed uses a smaller scale, in which 100 % is 1024.
  EXPECT_EQ(info.u32(field::gsSpeed), 2097152u);
  EXPECT_EQ(info.u32(field::gsEdgeBrake), 65536u);
  EXPECT_EQ(info.u32(field::gsBrowserSpeed), 1024u);
  EXPECT_TRUE(info.flag(field::gsInvert));
  EXPECT_TRUE(info.flag(field::gsBidirectional));
  EXPECT_FALSE(info.flag(field::trayIcon));
  EXPECT_EQ(info.u32(field::trayClickAction), 1u) << "disabled controls are still saved";
  EXPECT_FALSE(info.flag(field::splashAtStart));
  // Exactly one notification for one Apply, however many fields and pages changed.
  EXPECT_EQ(info.u32(standin::kOffsetSettingsChangedCount), settingsBefore + 1);
  // The path is quoted because it may contain blanks. `readString` returns the data with its
  // terminating zero, so the expected text carries one too.
  EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, kRunKey, L"TarnPro"),
            L"\"" + binFolder() + L"TarnHst.exe\"" + L'\0');

  // Edits after "Применить" are dropped by "Отмена".
  selectTab(status, 1);
  // `glide` is still valid here, because switching tabs does not destroy a page.
  SetWindowTextW(control(glide, IDC_GS_SPEED), L"50");
  click(status, IDCANCEL);
  ASSERT_TRUE(config->waitForExit(10000));
  // The engine still runs and `block` is still mapped, so `info` stays usable after TarnCfg has
  // exited.
  EXPECT_EQ(info.u32(field::gsSpeed), 2097152u);
  EXPECT_EQ(info.u32(standin::kOffsetSettingsChangedCount), settingsBefore + 1);
  auto position = readString(HKEY_CURRENT_USER, kSettingsKey, L"CWndPos");
  ASSERT_TRUE(position);
  // Cancel still stores the window's place. Only the format version, 0, is fixed, because the
  // coordinates depend on the desktop.
  EXPECT_EQ(position->substr(0, 2), L"0 ");

  // Reopened, the page shows what was saved; unchecking autorun deletes the value on "OK".
  Process& again = run();
  HWND second = openStatus(again);
  ASSERT_NE(second, nullptr);
  selectTab(second, 1);
  // The stored 2097152 decodes back to 3200, not to the 5000 that was typed.
  EXPECT_EQ(windowText(control(visiblePage(second), IDC_GS_SPEED)), L"3200");
  selectTab(second, 3);
  HWND settingsAgain = visiblePage(second);
  EXPECT_EQ(SendMessageW(control(settingsAgain, IDC_AUTORUN), BM_GETCHECK, 0, 0), BST_CHECKED);
  setChecked(settingsAgain, IDC_AUTORUN, false);
  click(second, IDOK);
  ASSERT_TRUE(again.waitForExit(10000));
  EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, kRunKey, L"TarnPro"), std::nullopt);
  // OK notifies the engine once as Apply does. The Cancel in between added nothing.
  EXPECT_EQ(info.u32(standin::kOffsetSettingsChangedCount), settingsBefore + 2);
}

TEST_F(TarnCfgTest, AutoFoldPausesAndTheirErrors) {
  Process* config = nullptr;
  HWND status = openStatusOver(
      [](SharedInfoView info) {
        info.setU32(field::afFoldDelay, 2000);
        // 0 means switched off. The page then shows 0.25, the shortest pause, in a disabled edit.
        info.setU32(field::afRestoreDelay, 0);
      },
      config);
  ASSERT_NE(status, nullptr);
  selectTab(status, 2);
  HWND page = visiblePage(status);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(windowText(control(page, IDC_AF_FOLD)), L"2");
  EXPECT_EQ(windowText(control(page, IDC_AF_RESTORE)), L"0.25");
  EXPECT_FALSE(IsWindowEnabled(control(page, IDC_AF_RESTORE)));

  Block block;
  // 0.1 s is 100 ms, below the minimum, and is stored as 250.
  SetWindowTextW(control(page, IDC_AF_FOLD), L"0.1");
  SetWindowTextW(control(page, IDC_AF_RESTORE), L"3");
  click(status, ID_APPLY);
  EXPECT_EQ(block.info().u32(field::afFoldDelay), 250u);
  EXPECT_EQ(block.info().u32(field::afRestoreDelay), 0u) << "the restore pause is off";

  setChecked(page, IDC_AF_RESTORE_ON, true);
  EXPECT_TRUE(IsWindowEnabled(control(page, IDC_AF_RESTORE)));
  SetWindowTextW(control(page, IDC_AF_FOLD), L"12");
  click(status, ID_APPLY);
  // 12 s would be 12000 ms and is cut to 10000. The restore pause comes from the "3" typed
  // earlier, which stayed in the edit while the option was off.
  EXPECT_EQ(block.info().u32(field::afFoldDelay), 10000u);
  EXPECT_EQ(block.info().u32(field::afRestoreDelay), 3000u);

  SetWindowTextW(control(page, IDC_AF_FOLD), L"abc");
  SetWindowTextW(control(page, IDC_AF_RESTORE), L"5");
  // Posted, because Apply now opens a message box: a sent click would not return until the box
  // closed, and this thread is the one that has to close it.
  postClick(status, ID_APPLY);
  HWND box = findWindow(config->id(), L"TarnCfg");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(hasText(box, L"Пожалуйста, введите число."));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(waitFor([&] { return !IsWindow(box); }));
  // The restore edit holds a valid 5, but the field keeps 3000, because the page stops saving at
  // the text that is not a number.
  EXPECT_EQ(block.info().u32(field::afRestoreDelay), 3000u) << "the rest of the page is not saved";
  click(status, IDCANCEL);
  EXPECT_TRUE(config->waitForExit(10000));
}

// Fills the open sample dialog and presses "OK".
void fillSample(DWORD processId, const std::wstring& program, const std::wstring& cls,
                const std::wstring& title, int action) {
  HWND dialog = findWindow(processId, kSampleTitle);
  ASSERT_NE(dialog, nullptr) << "no sample dialog";
  const std::pair<int, int> fields[] = {{IDC_SM_PROGRAM, IDC_SM_PROGRAM_ANY},
                                        {IDC_SM_CLASS, IDC_SM_CLASS_ANY},
                                        {IDC_SM_TITLE, IDC_SM_TITLE_ANY}};
  const std::wstring* values[] = {&program, &cls, &title};
  for (int i = 0; i < 3; ++i) {
    // The "any" box follows the text: checked for an empty value, cleared otherwise, so that a
    // given text counts.
    setChecked(dialog, fields[i].second, values[i]->empty());
    SetWindowTextW(control(dialog, fields[i].first), values[i]->c_str());
  }
  selectByValue(dialog, IDC_SM_ACTION, action);
  click(dialog, IDOK);
  // Waits until the dialog has gone, so that the next search for this title cannot find the old
  // one.
  ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); }));
}

TEST_F(TarnCfgTest, SamplesAreAddedChangedDeletedAndSaved) {
  Process* config = nullptr;
  HWND status = openStatusOver([](SharedInfoView) {}, config);
  ASSERT_NE(status, nullptr);
  selectTab(status, 2);
  HWND page = visiblePage(status);
  ASSERT_NE(page, nullptr);
  HWND list = control(page, IDC_AF_LIST);
  EXPECT_FALSE(IsWindowEnabled(control(page, IDC_AF_DELETE)));

  const wchar_t* programs[] = {L"a.exe", L"b.exe", L"", L"d.exe", L"e.exe"};
  // The third sample (i = 2) is empty in all three fields, which means any window, and the actions
  // alternate 0, 1, 0, 1, 0.
  for (int i = 0; i < 5; ++i) {
    postClick(page, IDC_AF_ADD);
    fillSample(config->id(), programs[i], i == 2 ? L"" : L"Class" + std::to_wstring(i),
               i == 2 ? L"" : L"Окно " + std::to_wstring(i), i % 2);
  }
  EXPECT_EQ(ListView_GetItemCount(list), 5);
  EXPECT_TRUE(IsWindowEnabled(control(page, IDC_AF_DELETE)));
  Block block;
  click(status, ID_APPLY);
  EXPECT_EQ(readDword(HKEY_CURRENT_USER, kSettingsKey, L"WPat"), 5u);
  // Four fields joined by line feeds. The sample of row 2 has three empty ones and is therefore
  // just "\n\n\n0".
  EXPECT_EQ(readString(HKEY_CURRENT_USER, kSettingsKey, L"WPat0"),
            std::wstring(L"a.exe\nClass0\nОкно 0\n0") + L'\0');
  EXPECT_EQ(readString(HKEY_CURRENT_USER, kSettingsKey, L"WPat2"), std::wstring(L"\n\n\n0") + L'\0');
  // Awaited, because the engine may handle the message only after Apply has returned. The value it
  // records as last is 1 when the samples changed and 0 when they did not.
  EXPECT_TRUE(waitFor([&] { return block.info().u32(standin::kOffsetPatternsChangedCount) == 1; }));
  EXPECT_EQ(block.info().u32(standin::kOffsetPatternsChangedLast), 1u);

  // The first row has the focus: change it, then delete it and the next one.
  postClick(page, IDC_AF_EDIT);
  HWND dialog = findWindow(config->id(), kSampleTitle);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(windowText(control(dialog, IDC_SM_PROGRAM)), L"a.exe");
  EXPECT_EQ(selectedValue(dialog, IDC_SM_ACTION), 0);
  fillSample(config->id(), L"z.exe", L"", L"", 1);
  // After a deletion the row that moves up takes the focus. The first click removes z.exe and the
  // second b.exe, leaving the empty sample, d.exe and e.exe as WPat0 to WPat2.
  click(page, IDC_AF_DELETE);
  click(page, IDC_AF_DELETE);
  EXPECT_EQ(ListView_GetItemCount(list), 3);
  click(status, ID_APPLY);
  EXPECT_EQ(readDword(HKEY_CURRENT_USER, kSettingsKey, L"WPat"), 3u);
  EXPECT_EQ(readString(HKEY_CURRENT_USER, kSettingsKey, L"WPat0"), std::wstring(L"\n\n\n0") + L'\0');
  // The list shrank from five rows to three, so the two values beyond the new count must be
  // deleted and not left behind.
  EXPECT_EQ(readString(HKEY_CURRENT_USER, kSettingsKey, L"WPat3"), std::nullopt);
  EXPECT_EQ(readString(HKEY_CURRENT_USER, kSettingsKey, L"WPat4"), std::nullopt);

  // Saving again without a change tells the engine nothing changed.
  click(status, ID_APPLY);
  // The third Apply is the third message: the engine is told each time, and only the value sent
  // with it differs.
  EXPECT_TRUE(waitFor([&] { return block.info().u32(standin::kOffsetPatternsChangedCount) == 3; }));
  EXPECT_EQ(block.info().u32(standin::kOffsetPatternsChangedLast), 0u);

  // Deleting the last row focuses the new last one; deleting every row disables the buttons.
  for (int i = 0; i < 3; ++i) click(page, IDC_AF_DELETE);
  EXPECT_EQ(ListView_GetItemCount(list), 0);
  EXPECT_FALSE(IsWindowEnabled(control(page, IDC_AF_DELETE)));
  EXPECT_FALSE(IsWindowEnabled(control(page, IDC_AF_EDIT)));
  click(status, IDOK);
  EXPECT_TRUE(config->waitForExit(10000));
  EXPECT_EQ(readDword(HKEY_CURRENT_USER, kSettingsKey, L"WPat"), 0u);
  EXPECT_EQ(readString(HKEY_CURRENT_USER, kSettingsKey, L"WPat0"), std::nullopt);
}

TEST_F(TarnCfgTest, HotKeySearchHidesTheWindowsAndPicksTheWindowUnderTheCursor) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"TarnHotKeyTarget";
  RegisterClassW(&windowClass);
  win32::UniqueWindow target(CreateWindowExW(0, L"TarnHotKeyTarget", L"Окно для хоткея",
                                             WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                                             nullptr, windowClass.hInstance, nullptr));
  ASSERT_TRUE(target);
  // The condition never holds, so this is simply a pause of 300 ms that keeps pumping messages.
  // The target window belongs to this thread and handles its messages only while the test pumps
  // them.
  waitFor([] { return false; }, 300);

  Process* config = nullptr;
  HWND status = openStatusOver([](SharedInfoView) {}, config);
  ASSERT_NE(status, nullptr);
  selectTab(status, 2);
  postClick(visiblePage(status), IDC_AF_ADD);
  HWND dialog = findWindow(config->id(), kSampleTitle);
  ASSERT_NE(dialog, nullptr);

  // No key: refused, nothing hidden.
  SendMessageW(control(dialog, IDC_SM_HOTKEY), HKM_SETHOTKEY, 0, 0);
  postClick(dialog, IDC_SM_START);
  HWND box = findWindow(config->id(), L"TarnCfg");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(hasText(box, L"Неверная горячая клавиша. Выберите другую."));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(box); }));
  EXPECT_TRUE(IsWindowVisible(status));

  // F9: the first start of the run explains, then the program's windows hide.
  SendMessageW(control(dialog, IDC_SM_HOTKEY), HKM_SETHOTKEY, VK_F9, 0);
  postClick(dialog, IDC_SM_START);
  box = findWindow(config->id(), L"TarnCfg");
  ASSERT_NE(box, nullptr);
  bool explained = false;
  for (const std::wstring& text : childTexts(box))
    explained = explained || text.find(L"Переместите курсор на окно для выбора функции AutoFold") == 0;
  EXPECT_TRUE(explained);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitFor([&] { return !IsWindowVisible(status) && !IsWindowVisible(dialog); }));

  RECT over;
  GetWindowRect(target.get(), &over);
  // The middle of the target: created at 10, 10 with a size of 300 by 200, it gives 160, 110.
  const POINT middle{(over.left + over.right) / 2, (over.top + over.bottom) / 2};
  ASSERT_TRUE(SetCursorPos(middle.x, middle.y));
  // The pointer moves asynchronously under Wine: the hot key must find it over the target.
  ASSERT_TRUE(waitFor([&] {
    POINT at{};
    return GetCursorPos(&at) && at.x == middle.x && at.y == middle.y;
  }));
  // Key down, then key up. The press goes through the system's input, since a message sent to the
  // dialog would not trigger a system-wide hot key.
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = VK_F9;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u) << "the system refused the key press";
  // The search has finished once the title appears in the dialog. While waiting, the test pumps
  // messages, so the target can answer if it is asked for something.
  EXPECT_TRUE(
      waitFor([&] { return windowText(control(dialog, IDC_SM_TITLE)) == L"Окно для хоткея"; }, 10000));
  EXPECT_EQ(windowText(control(dialog, IDC_SM_CLASS)), L"TarnHotKeyTarget");
  EXPECT_TRUE(IsWindowVisible(status));
  EXPECT_TRUE(IsWindowVisible(dialog));

  // A second start explains nothing.
  postClick(dialog, IDC_SM_START);
  EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(dialog); }, 5000));
  // No box is expected, so the search gives up after 500 ms instead of the usual 10 seconds.
  EXPECT_EQ(findWindow(config->id(), L"TarnCfg", 500), nullptr);
  // WM_APP_ACTIVATE ends the search and brings everything back.
  PostMessageW(dialog, kMsgActivate, 0, 0);
  EXPECT_TRUE(waitFor([&] { return IsWindowVisible(dialog) && IsWindowVisible(status); }, 5000));
  click(dialog, IDCANCEL);
  click(status, IDCANCEL);
  EXPECT_TRUE(config->waitForExit(10000));
}

TEST_F(TarnCfgTest, HeaderClicksSortTheSamplesByTheTextsShown) {
  Process* config = nullptr;
  HWND status = openStatusOver([](SharedInfoView) {}, config);
  ASSERT_NE(status, nullptr);
  selectTab(status, 2);
  HWND page = visiblePage(status);
  // Added in this order, so row 0 is b.exe and has the focus before any sorting.
  const wchar_t* programs[] = {L"b.exe", L"", L"a.exe", L"c.exe"};
  for (const wchar_t* program : programs) {
    postClick(page, IDC_AF_ADD);
    fillSample(config->id(), program, L"", L"", 0);
  }
  HWND header = ListView_GetHeader(control(page, IDC_AF_LIST));
  ASSERT_NE(header, nullptr);
  // The header belongs to another process, so its rectangle has to be fetched by `remoteRect` and
  // not through a pointer into this one.
  RECT first = remoteRect(header, HDM_GETITEMRECT, 0);
  clickAt(header, first);
  click(status, ID_APPLY);
  // The empty program sorts by the text shown for it, "Все (*)", whose Cyrillic first letter has a
  // higher code than the Latin ones. Saving follows the order of the rows on screen.
  const wchar_t* ascending[] = {L"a.exe", L"b.exe", L"c.exe", L""};  // "Все (*)" after the Latin names
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(readString(HKEY_CURRENT_USER, kSettingsKey, (L"WPat" + std::to_wstring(i)).c_str()),
              std::wstring(ascending[i]) + L"\n\n\n0" + L'\0')
        << i;
  clickAt(header, first);
  // Descending now. Sorting is no change of its own: an edit of the focused row (still
  // "b.exe", the first one added) makes the page write the rows again.
  postClick(page, IDC_AF_EDIT);
  // b2.exe still belongs between c.exe and a.exe, so the expected order holds whether or not the
  // page sorts again after an edit.
  fillSample(config->id(), L"b2.exe", L"", L"", 1);
  click(status, ID_APPLY);
  const wchar_t* descending[] = {L"\n\n\n0", L"c.exe\n\n\n0", L"b2.exe\n\n\n1", L"a.exe\n\n\n0"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(readString(HKEY_CURRENT_USER, kSettingsKey, (L"WPat" + std::to_wstring(i)).c_str()),
              std::wstring(descending[i]) + L'\0')
        << i;
  click(status, IDCANCEL);
  EXPECT_TRUE(config->waitForExit(10000));
}

TEST_F(TarnCfgTest, CopyOnTheLinkMenuPutsExactlyTheAddressOnTheClipboard) {
  Process& config = run();
  HWND status = openStatus(config);
  ASSERT_NE(status, nullptr);
  HWND picture = control(status, IDC_SIDE_PICTURE);
  // Posted, because the menu runs its own message loop until it is closed, and a sent message
  // would block the test for that long.
  PostMessageW(picture, WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
  HWND menu = nullptr;
  ASSERT_TRUE(waitFor([&] {
    // #32768 is the window class Windows gives to popup menus.
    menu = FindWindowW(L"#32768", nullptr);
    return menu && IsWindowVisible(menu);
  }));
  // "Копировать" is the second item.
  const DWORD before = GetClipboardSequenceNumber();
  // The menu opens with nothing selected: the first Down selects item one, the second item two,
  // and Return chooses it.
  PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  // Waits for the copy without opening the clipboard: a wait that opened it to look would hold
  // it for a moment on every try, and TarnCfg's copy, finding it held, would be lost. TarnCfg
  // holds it from emptying to closing, so the read after the change sees the whole copy.
  EXPECT_TRUE(waitFor([&] { return GetClipboardSequenceNumber() != before; })) << "nothing was copied";
  std::wstring copied;
  // Opening fails while another program holds the clipboard, so it is tried repeatedly. The
  // successful try leaves it open for the read below.
  if (waitFor([] { return OpenClipboard(nullptr) != FALSE; })) {
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (const auto* text = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr) {
      // Copied into a string of our own before unlocking, because the memory belongs to the
      // clipboard.
      copied = text;
      GlobalUnlock(data);
    }
    CloseClipboard();
  }
  EXPECT_EQ(copied, L"https://www.ashgrove-studios.example/");
  click(status, IDCANCEL);
  EXPECT_TRUE(config.waitForExit(10000));
}

LRESULT CALLBACK targetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(TarnCfgTest, TheFinderPicksTheCaptionedWindowOverItsChildControl) {
  // A captioned window of this process with a button in it, away from TarnCfg's windows.
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = targetProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"TarnFinderTarget";
  RegisterClassW(&windowClass);
  win32::UniqueWindow target(CreateWindowExW(0, L"TarnFinderTarget", L"Цель поиска",
                                             WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                                             nullptr, windowClass.hInstance, nullptr));
  ASSERT_TRUE(target);
  HWND button = CreateWindowExW(0, L"BUTTON", L"child", WS_CHILD | WS_VISIBLE, 20, 20, 120, 40, target.get(),
                                nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(button, nullptr);
  waitFor([] { return false; }, 300);

  Process* config = nullptr;
  HWND status = openStatusOver([](SharedInfoView) {}, config);
  ASSERT_NE(status, nullptr);
  selectTab(status, 2);
  HWND page = visiblePage(status);
  postClick(page, IDC_AF_ADD);
  HWND dialog = findWindow(config->id(), kSampleTitle);
  ASSERT_NE(dialog, nullptr);
  // The windows stay visible during the search, and this choice is later stored as the 0 in
  // "FWndPos".
  setChecked(dialog, IDC_SM_HIDE, false);

  RECT icon;
  GetWindowRect(control(dialog, IDC_SM_FINDER), &icon);
  POINT press{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
  // Mouse messages carry client coordinates, while `GetWindowRect` gives screen coordinates.
  ScreenToClient(dialog, &press);
  RECT over;
  GetWindowRect(button, &over);
  // The real cursor goes over the button, while the messages below carry a point on the finder
  // icon. The finder goes by where the cursor is, not by the coordinates in the message.
  ASSERT_TRUE(SetCursorPos((over.left + over.right) / 2, (over.top + over.bottom) / 2));
  POINT cursor;
  GetCursorPos(&cursor);
  ASSERT_EQ(WindowFromPoint(cursor), button) << "the cursor could not be put over the child control";
  PostMessageW(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
  PostMessageW(dialog, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 1, press.y + 1));
  // The window under the cursor is the button, but the title that arrives is its parent's: the
  // walk goes up from the child to the captioned window.
  EXPECT_TRUE(waitFor([&] { return windowText(control(dialog, IDC_SM_TITLE)) == L"Цель поиска"; }));
  PostMessageW(dialog, WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y));
  EXPECT_EQ(windowText(control(dialog, IDC_SM_CLASS)), L"TarnFinderTarget");
  std::wstring program = windowText(control(dialog, IDC_SM_PROGRAM));
  EXPECT_NE(program.find(L".exe"), std::wstring::npos) << "the engine names the target's program";
  EXPECT_EQ(SendMessageW(control(dialog, IDC_SM_TITLE_ANY), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  click(dialog, IDOK);
  // The page takes the sample only once the dialog's own loop has returned; an OK on the
  // status window before that would save the list without it.
  ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); }));
  HWND samples = control(page, IDC_AF_LIST);
  ASSERT_TRUE(waitFor([&] { return SendMessageW(samples, LVM_GETITEMCOUNT, 0, 0) > 0; }));
  click(status, IDOK);
  EXPECT_TRUE(config->waitForExit(10000));
  auto stored = readString(HKEY_CURRENT_USER, kSettingsKey, L"WPat0");
  ASSERT_TRUE(stored);
  // Searched for and not compared as a whole, because the text begins with the name of this test's
  // own program.
  EXPECT_NE(stored->find(L"\nTarnFinderTarget\nЦель поиска\n0"), std::wstring::npos);
  auto finder = readString(HKEY_CURRENT_USER, kSettingsKey, L"FWndPos");
  ASSERT_TRUE(finder);
  EXPECT_EQ(finder->substr(0, 2), L"2 ");
  // The text is "2 left top hide key": hiding was switched off, which gives 0, and the hot key is
  // still the default 122. The position in between varies.
  EXPECT_NE(finder->find(L" 0 122"), std::wstring::npos) << *finder;
}

// Goes to whichever window is in the foreground, so the caller must bring the right one to the
// front first.
void pressWithControl(WORD key) {
  INPUT keys[4] = {};
  // Control down, key down, key up, Control up. Entries 2 and 3 are the releases.
  const WORD codes[4] = {VK_CONTROL, key, key, VK_CONTROL};
  for (int i = 0; i < 4; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wVk = codes[i];
    // The page keys are marked as extended to mean the separate navigation keys and not those of
    // the numeric pad.
    keys[i].ki.dwFlags =
        (i >= 2 ? KEYEVENTF_KEYUP : 0) | (codes[i] == VK_CONTROL ? 0 : KEYEVENTF_EXTENDEDKEY);
  }
  ASSERT_EQ(SendInput(4, keys, sizeof(INPUT)), 4u) << "the system refused the key presses";
}

TEST_F(TarnCfgTest, ControlPageKeysWalkTheTabsRoundBothEnds) {
  Process& config = run();
  HWND status = openStatus(config);
  ASSERT_NE(status, nullptr);
  SetForegroundWindow(status);
  ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == status; }, 5000))
      << "the status window is not in front";
  // Page Up on the first tab wraps round to the last one, and the next Page Down wraps back to the
  // first.
  pressWithControl(VK_PRIOR);
  EXPECT_TRUE(waitFor([&] { return windowText(visiblePage(status)) == L"О программе"; }, 5000));
  // Help follows the page that shows.
  EXPECT_EQ(SendMessageW(status, kMsgHelpContext, 0, 0), 10);
  pressWithControl(VK_NEXT);
  EXPECT_TRUE(waitFor([&] { return windowText(visiblePage(status)) == L"Продуктивность"; }, 5000));
  pressWithControl(VK_NEXT);
  EXPECT_TRUE(waitFor([&] { return windowText(visiblePage(status)) == L"GlideScroll"; }, 5000));
  EXPECT_EQ(SendMessageW(control(status, 1018), TCM_GETCURSEL, 0, 0), 1);
  // The status window and its page must give the same help number. A plain button does not know
  // the message and answers 0.
  EXPECT_EQ(SendMessageW(status, kMsgHelpContext, 0, 0), 4);
  EXPECT_EQ(SendMessageW(visiblePage(status), kMsgHelpContext, 0, 0), 4);
  EXPECT_EQ(SendMessageW(control(status, IDOK), kMsgHelpContext, 0, 0), 0);
  click(status, IDCANCEL);
  EXPECT_TRUE(config.waitForExit(10000));
}

TEST_F(TarnCfgTest, ASecondStartActivatesTheFirstAndOpensItsOwnWindow) {
  Process& first = run();
  HWND one = openStatus(first);
  ASSERT_NE(one, nullptr);
  Process& second = run();
  HWND two = openStatus(second);
  ASSERT_NE(two, nullptr);
  EXPECT_NE(one, two);
  Block block;
  // The field holds one window, and the latest start wins: the second window has replaced the
  // first.
  EXPECT_EQ(win32::windowFromField(block.info().u32(field::configWindow)), two);
  click(two, IDCANCEL);
  EXPECT_TRUE(second.waitForExit(10000));
  click(one, IDCANCEL);
  // No wait is needed: the click is sent, so the window has gone by the time it returns.
  EXPECT_FALSE(IsWindow(one));
  EXPECT_TRUE(first.waitForExit(10000));
}

}  // namespace
}  // namespace tarn::testing

namespace tarn::testing {
namespace {

// For looking at the windows: walks the pages, the sample dialog and the quick tour, holding
// each for TARN_SHOW_MS milliseconds while a screenshot is taken from outside.
TEST_F(TarnCfgTest, DISABLED_ShowEveryWindow) {
  // Google Test skips a test whose name begins with DISABLED_ unless asked to run those too. The
  // 3000 is the hold in milliseconds used when the variable is not set.
  wchar_t hold[16] = L"3000";
  GetEnvironmentVariableW(L"TARN_SHOW_MS", hold, 16);
  const DWORD ms = DWORD(_wtoi(hold));
  Process* config = nullptr;
  HWND status = openStatusOver(
      [](SharedInfoView info) {
        info.setU64(field::statTotalDistance, 123456789);
        info.setU64(field::statGlideDistance, 4567890);
        info.setU64(field::statFoldBase, 40);
        info.setU64(field::statFoldGain, 13);
        // 3 days, 5 hours, 7 minutes and 9 seconds, 277629000 ms in all, so every part of the time
        // figure differs from zero.
        info.setU64(field::statTimeInUse, 3 * 86400000ull + 5 * 3600000 + 7 * 60000 + 9000);
      },
      config);
  ASSERT_NE(status, nullptr);
  waitFor([] { return false; }, ms);
  // The first page was held above, so the loop starts at tab 1 and covers the remaining four.
  for (int tab = 1; tab < 5; ++tab) {
    selectTab(status, tab);
    if (tab == 2) {
      HWND page = visiblePage(status);
      // The second of the three samples is empty, so the list also shows how "any" looks.
      for (int i = 0; i < 3; ++i) {
        postClick(page, IDC_AF_ADD);
        fillSample(config->id(), i == 1 ? L"" : L"notepad.exe", i == 1 ? L"" : L"Notepad",
                   i == 0 ? L"Безымянный - Блокнот" : L"", i % 2);
      }
    }
    waitFor([] { return false; }, ms);
  }
  selectTab(status, 2);
  postClick(visiblePage(status), IDC_AF_EDIT);
  HWND dialog = findWindow(config->id(), kSampleTitle);
  waitFor([] { return false; }, ms);
  click(dialog, IDCANCEL);
  click(status, IDCANCEL);
  Process& tour = run(L"/QuickTour");
  HWND window = findWindow(tour.id(), kTourTitle);
  // Each of the seven rounds holds a page before moving on, so the last page is held as well. The
  // final Next has nowhere to go.
  for (int i = 0; i < 7; ++i) {
    waitFor([] { return false; }, ms);
    click(window, IDC_TOUR_NEXT);
  }
  click(window, IDCANCEL);
}

}  // namespace
}  // namespace tarn::testing
