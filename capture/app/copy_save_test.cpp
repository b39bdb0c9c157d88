// Copy and Save against the real clipboard and file system: what each Copy argument leaves
// on the clipboard, read back as another program would, and the files Save writes.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "capture/app/clipboard.h"
#include "capture/app/copy_save_actions.h"
#include "capture/app/copy_save_rules.h"
#include "capture/general/app_error.h"
#include "capture/general/scratch_settings_test.h"
#include "capture/recognition/out_records_test_util.h"

namespace qlet::app {
namespace {

using namespace out_test;

// One row of text "WORD" as the recognition gives it.
std::vector<QOutChar> row(std::string_view word, std::uint8_t breaks = 0) {
  // A row is a line start, one record per character and a line end, so "one" gives five records.
  // Tests that change single records rely on this order: index 0 is the line start and the last is
  // the line end.
  std::vector<QOutChar> records{lineStart(breaks)};
  for (char c : word) records.push_back(styled(static_cast<unsigned char>(c), 0, 10, 0x0000FF));
  records.push_back(lineEnd(breaks));
  return records;
}

bool clipboardHas(UINT format) {
  return IsClipboardFormatAvailable(format) != 0;
}

// Another program puts its own text on the clipboard.
void otherProgramCopies(const char* text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // SetClipboardData wants movable global memory. Once it succeeds the block belongs to the
  // system, so it is unlocked but not freed here. The extra byte is the terminating zero that
  // CF_TEXT requires.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
  std::memcpy(GlobalLock(memory), text, std::strlen(text) + 1);
  GlobalUnlock(memory);
  SetClipboardData(CF_TEXT, memory);
  CloseClipboard();
}

// Gives each test a clipboard owner window, a Copy action and a small picture. The members are
// destroyed in reverse order, so the action goes before the window it copies for.
class CopySave : public testing::ScratchSettingsTest {
 protected:
  void SetUp() override {
    ScratchSettingsTest::SetUp();
    // In mode 1 the text arguments need characters while Graphics does not; the label checks below
    // count on that.
    WriteInt("Options|Selection Mode", 1);
    // The clipboard belongs to the main window, as in the program.
    owner_.reset(CreateWindowExA(0, "STATIC", "main", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    ASSERT_TRUE(owner_);
    // Windows keeps window handles within 32 significant bits, so the handle survives the trip
    // through a long. It is published before the first copy, which opens the clipboard for it.
    WriteInt("Run|MainWindow", long(HandleToLong(owner_.get())));
    copy_ = MakeCopyAction();
    // The picture is 20 by 10 with two colours meeting at x = 10. Its size equals that of the area
    // set in capture().
    picture_.create(3, 20, 10);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) picture_.setColour(x, y, x < 10 ? 0xFF0000 : 0x00FF00);
  }

  std::string label(std::string_view argument, const Capture& capture) {
    return copy_->Label("Copy", argument, capture);
  }
  // The capture only points to picture_, which lives in the fixture and so outlasts the captures
  // made in a test body.
  Capture capture(std::vector<QOutChar> records) {
    Capture c;
    c.records = std::move(records);
    c.picture = &picture_;
    c.area = {100, 100, 120, 110};
    return c;
  }

  win32::UniqueWindow owner_;
  std::unique_ptr<CaptureAction> copy_;
  QBitmap picture_;
};

// Follows one chain of copies: a plain copy enables its append form, two appends extend the text,
// and a foreign copy disables appending again. The order matters, since each label depends on what
// the step before left on the clipboard.
TEST_F(CopySave, PlainTextThenAppendsUntilAnotherProgramCopies) {
  // The rows carry 0, 1 and 2 line breaks, which makes the pieces of the joined text
  // distinguishable: one "\r\n" before "two", two before "three".
  Capture first = capture(row("one")), second = capture(row("two", 1)), third = capture(row("three", 2));
  EXPECT_EQ(label("PlainText", first), "+");
  copy_->Execute(first, "PlainText");
  EXPECT_EQ(ReadClipboardText(CF_TEXT), "one");
  EXPECT_TRUE(clipboardHas(CF_LOCALE));
  EXPECT_EQ(GetClipboardOwner(), owner_.get());
  EXPECT_FALSE(clipboardHas(RtfClipboardFormat()));
  EXPECT_FALSE(clipboardHas(CF_BITMAP));
  EXPECT_EQ(label("AppPlainText", second), "+");
  EXPECT_EQ(label("AppRTF", second), ".");  // no RTF of ours on the clipboard
  EXPECT_EQ(label("AppAll", second), ".");

  copy_->Execute(second, "AppPlainText");
  copy_->Execute(third, "AppPlainText");
  // Each selection starts with the line breaks of its first row.
  EXPECT_EQ(ReadClipboardText(CF_TEXT), "one\r\ntwo\r\n\r\nthree");

  // The stored check value is that of the joined text, which "someone else" does not match, so the
  // append item turns off.
  otherProgramCopies("someone else");
  EXPECT_EQ(label("AppPlainText", second), ".");
}

// Braces are control characters in RTF but not in HTML, so the same text must appear escaped in
// one and unchanged in the other.
TEST_F(CopySave, RtfComesWithHtmlAndAllAddsTheBitmap) {
  Capture first = capture(row("a{b}")), second = capture(row("c", 1));
  copy_->Execute(first, "RTF");
  const std::optional<std::string> rtf = ReadClipboardText(RtfClipboardFormat());
  ASSERT_TRUE(rtf);
  EXPECT_TRUE(rtf->starts_with("{\\rtf1\\ansi\\deff0")) << *rtf;
  EXPECT_NE(rtf->find("a\\{b\\}"), std::string::npos) << *rtf;
  EXPECT_FALSE(clipboardHas(CF_TEXT));
  EXPECT_EQ(label("AppRTF", second), "+");

  const std::optional<std::string> html = ReadClipboardText(HtmlClipboardFormat());
  ASSERT_TRUE(html);
  // Reads a decimal byte offset from the header of the HTML format, where each field is a name, a
  // colon and digits. A missing field gives 0, and std::stoul stops at the first character that is
  // no digit.
  const auto offset = [&](const char* name) {
    const std::size_t at = html->find(std::string(name) + ":");
    return at == std::string::npos ? std::size_t(0) : std::stoul(html->substr(at + std::strlen(name) + 1, 10));
  };
  EXPECT_EQ(html->compare(offset("StartHTML"), 6, "<html>"), 0) << *html;
  // The end offsets point just past the part they close, so EndHTML equals the length without a
  // terminating zero and the closing marker begins exactly at EndFragment.
  EXPECT_EQ(offset("EndHTML"), html->size());
  EXPECT_EQ(html->compare(offset("EndFragment"), 18, "<!--EndFragment-->"), 0) << *html;
  EXPECT_NE(html->substr(offset("StartFragment"), offset("EndFragment") - offset("StartFragment")).find(">a{b}<"),
            std::string::npos)
      << *html;

  copy_->Execute(first, "All");
  EXPECT_EQ(ReadClipboardText(CF_TEXT), "a{b}");
  EXPECT_TRUE(clipboardHas(RtfClipboardFormat()));
  EXPECT_TRUE(clipboardHas(HtmlClipboardFormat()));
  EXPECT_EQ(label("AppAll", second), "+");
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The bitmap handle still belongs to the clipboard, so it is measured while the clipboard is
  // open and is not deleted.
  HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  BITMAP shape{};
  const bool described = bitmap && GetObjectA(bitmap, sizeof shape, &shape) != 0;
  // Closing comes before the assertion, because a failing ASSERT leaves the test at once and would
  // keep the clipboard open.
  CloseClipboard();
  ASSERT_TRUE(described);
  EXPECT_EQ(shape.bmWidth, 20);
  EXPECT_EQ(shape.bmHeight, 10);

  // The bitmap left by "All" must be gone after the append: AppAll writes text and RTF only, and a
  // picture of the first selection would not fit the joined text.
  copy_->Execute(second, "AppAll");
  EXPECT_EQ(ReadClipboardText(CF_TEXT), "a{b}\r\nc");
  EXPECT_FALSE(clipboardHas(CF_BITMAP));
}

// Unicode text as another program reads it.
std::wstring clipboardUnicode() {
  // Stays empty when the clipboard cannot be opened or holds no such format, so a comparison with
  // expected text then fails.
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      // The characters are copied up to the terminating zero while the memory is locked; the
      // pointer is not valid after the unlock.
      text = wide;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

TEST_F(CopySave, TableAndParagraphsComeAsTextUnicodeAndTheTableAlsoAsRtfAndHtml) {
  std::vector<QOutChar> records = row("ab");
  records.back().code = kOutBlank;  // "ab" and, far to its right, "c": two cells
  records.back().width = 20;
  records.push_back(character('c', 40));
  records.push_back(lineEnd());
  // Index 0 is the line start, so this places "a" at 0 and "b" at 6, next to each other, and they
  // form one cell.
  for (std::size_t i = 1; i <= 2; ++i) records[i].x = std::int32_t(6 * (i - 1));
  Capture table = capture(records);
  copy_->Execute(table, "Table");
  EXPECT_EQ(ReadClipboardText(CF_TEXT), "ab\tc");
  EXPECT_EQ(clipboardUnicode(), L"ab\tc");
  EXPECT_NE(ReadClipboardText(RtfClipboardFormat()).value_or("").find("\\trowd"), std::string::npos);
  EXPECT_NE(ReadClipboardText(HtmlClipboardFormat()).value_or("").find("<table>"), std::string::npos);

  // The second row starts with one line break, which a plain copy would write as "\r\n". Reflowing
  // turns it into a space and gives "one two".
  std::vector<QOutChar> sentence = row("one");
  std::vector<QOutChar> second = row("two", 1);
  sentence.insert(sentence.end(), second.begin(), second.end());
  Capture paragraphs = capture(sentence);
  copy_->Execute(paragraphs, "Reflowed");
  EXPECT_EQ(ReadClipboardText(CF_TEXT), "one two");
  EXPECT_EQ(clipboardUnicode(), L"one two");
  // The RTF of the table copied earlier in this test must not outlive the new copy.
  EXPECT_FALSE(clipboardHas(RtfClipboardFormat()));
}

// The other thread signals only once it has the clipboard, so the copy surely starts while it is
// taken. The thread that opened the clipboard must also close it, here after 150 ms, and the copy
// has to keep trying at least that long.
TEST_F(CopySave, ACopyWaitsForAProgramThatHoldsTheClipboardForAMoment) {
  HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread other([opened] {
    ASSERT_TRUE(OpenClipboard(nullptr));
    SetEvent(opened);
    Sleep(150);
    CloseClipboard();
  });
  WaitForSingleObject(opened, 5000);
  Capture text = capture(row("kept"));
  copy_->Execute(text, "PlainText");
  other.join();
  CloseHandle(opened);
  EXPECT_EQ(ReadClipboardText(CF_TEXT), "kept");
}

// With no characters Graphics alone is enabled. The second copy uses a picture 4 wide and must
// leave no bitmap, not even the one placed by the copy before it.
TEST_F(CopySave, GraphicsWithoutTextAndTooSmallPictures) {
  Capture empty = capture({});
  EXPECT_EQ(label("PlainText", empty), ".");
  EXPECT_EQ(label("All", empty), ".");
  EXPECT_EQ(label("Graphics", empty), "+");
  copy_->Execute(empty, "Graphics");
  EXPECT_TRUE(clipboardHas(CF_BITMAP));
  EXPECT_FALSE(clipboardHas(CF_TEXT));

  QBitmap small;
  small.create(3, 4, 10);
  small.clear();
  empty.picture = &small;
  copy_->Execute(empty, "Graphics");
  EXPECT_FALSE(clipboardHas(CF_BITMAP));
}

std::string content(const std::filesystem::path& path) {
  // Binary mode keeps "\r\n" as two characters, which the comparisons below rely on. A file that
  // cannot be opened reads as an empty string.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST_F(CopySave, SaveWritesOverAppendsAndStamps) {
  WriteString("Options|Save Capture As", dir_ + "grab.txt");
  std::unique_ptr<CaptureAction> save = MakeSaveAction();
  Capture first = capture(row("one")), second = capture(row("two", 1));
  const std::string text = dir_ + "grab.txt";

  // The file does not exist yet, so the first variant is shown; after the save below the same call
  // shows the second.
  EXPECT_EQ(save->Label("New %s|Add to %s", "append text", first), "+New " + text);
  save->Execute(first, "append text");
  EXPECT_EQ(save->Label("New %s|Add to %s", "append text", first), "+Add to " + text);
  save->Execute(second, "append text");
  EXPECT_EQ(content(text), "one\r\ntwo");
  // Writing over drops the earlier content, but the row keeps its own leading break, so the file
  // starts with "\r\n".
  save->Execute(second, "over text");
  EXPECT_EQ(content(text), "\r\ntwo");

  // The setting names grab.txt throughout; each format swaps in its own extension, so these saves
  // leave the text file alone.
  save->Execute(first, "over rtf");
  EXPECT_TRUE(content(dir_ + "grab.rtf").starts_with("{\\rtf1"));
  save->Execute(first, "over gif");
  EXPECT_TRUE(content(dir_ + "grab.gif").starts_with("GIF89a"));
  save->Execute(first, "over bmp");
  EXPECT_TRUE(content(dir_ + "grab.bmp").starts_with("BM"));
  save->Execute(first, "over table");
  // The file begins with the UTF-8 byte order mark, and its single row ends in a line break,
  // unlike the plain text.
  EXPECT_EQ(content(dir_ + "grab.csv"), "\xEF\xBB\xBFone\r\n");

  // A stamped name for each second of capture time.
  SYSTEMTIME local{2026, 3, 0, 4, 5, 6, 7, 0};
  FILETIME fileTime{}, utc{};
  SystemTimeToFileTime(&local, &fileTime);
  LocalFileTimeToFileTime(&fileTime, &utc);
  // A FILETIME counts units of 100 ns from 1601. Dividing by 10000000 gives seconds, and the
  // subtraction moves the origin to 1970, which LocalStampTime expects.
  first.created = (std::int64_t(utc.dwHighDateTime) << 32 | utc.dwLowDateTime) / 10000000 - 11644473600LL;
  save->Execute(first, "over text Stamp");
  EXPECT_EQ(content(dir_ + "grab 2026 03 04 - 05 06 07.txt"), "one");
  // One second more changes the name from "05 06 07" to "05 06 08", so the second save makes a new
  // file.
  ++first.created;
  save->Execute(first, "over text Stamp");
  EXPECT_EQ(content(dir_ + "grab 2026 03 04 - 05 06 08.txt"), "one");

  // The label alone already raises the error, before anything is saved.
  try {
    save->Label("New|Old", "append rtf", first);
    ADD_FAILURE();
  } catch (const AppError& error) {
    EXPECT_EQ(error.text(), "Incorrect menu item spec Save;append rtf - append is not supported for .rtf");
  }
}

}  // namespace
}  // namespace qlet::app
