/*
 * Tests the text actions through their Make functions, with a fake system in place of Windows and
 * a fixture that records the addresses and mails handed over. captureOf turns a string into a
 * capture whose text and records agree. The tests then compare the label and, where it matters,
 * what Execute put on the fake clipboard or into handOff_. Many tests loop over a table of cases
 * and clear the recorded output for each, so a result cannot come from the case before.
 */
#include "capture/app/text_actions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture/general/expect_assertion.h"
#include "capture/general/scratch_handoff_test.h"
#include "capture/patterns/font_table.h"

namespace qlet::app {
namespace {

// Answers from plain members that a test sets beforehand. The clipboard keeps every copied text in
// order, so a test can tell no copy from one copy or several.
class FakeTextActions : public TextActionSystem {
 public:
  std::vector<std::string> clipboard;
  NumberPunctuation punctuation{",", "."};
  // Has to end in a separator, because the Email action appends the file name directly.
  std::string temporary;
  void copyText(const std::string& text) override { clipboard.push_back(text); }
  NumberPunctuation numberPunctuation() override { return punctuation; }
  std::string temporaryDirectory() override { return temporary; }
  std::string windowsDirectory() override { return "C:\\windows\\"; }
};

// Records of `text` as recognition gives them: each line a line start, its characters and
// blanks, a line end; an empty line counts as a break on the next line's start.
std::vector<QOutChar> recordsOf(std::string_view text, std::uint16_t font = 0, QSize size = 10,
                                std::uint32_t colour = 0) {
  std::vector<QOutChar> records;
  // Line breaks since the last line that produced records; an empty line adds to it instead of
  // producing records of its own. "a\n\nb" gives two lines, the second with 2 breaks.
  std::uint8_t breaks = 0;
  std::size_t begin = 0;
  while (true) {
    // The last line has no line feed; min turns npos into the end of the text.
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    const std::string_view line = text.substr(begin, end - begin);
    // An empty line at the very end does not count as a break: it gets a line start and a line
    // end, so an empty text still gives one line.
    if (line.empty() && end < text.size()) {
      ++breaks;
    } else {
      QOutChar start;
      start.code = kOutLineStart;
      // The first line has no breaks before it, even when empty lines come first.
      start.breaks = records.empty() ? 0 : breaks;
      records.push_back(start);
      for (char c : line) {
        QOutChar record;
        record.code = std::uint8_t(c);
        // Blanks keep the default font, size and colour, so a test notices an action that reads
        // them from a blank.
        if (record.isCharacter()) {
          record.fontNumber = font, record.sizeCode = size, record.colour = colour;
          record.flags = kOutCharFlags;
        }
        records.push_back(record);
      }
      QOutChar lineEnd;
      lineEnd.code = kOutLineEnd;
      lineEnd.breaks = start.breaks;
      records.push_back(lineEnd);
      breaks = 1;
    }
    if (end >= text.size()) break;
    begin = end + 1;
  }
  return records;
}

// Leaves picture and fonts unset; tests that need them assign them afterwards.
Capture captureOf(std::string_view text) {
  Capture capture;
  capture.records = recordsOf(text);
  capture.text = std::string(text);
  return capture;
}

class TextActionsTest : public testing::ScratchHandOffTest {
 protected:
  // The item's label for `text`, and what choosing the item handed over.
  std::string choose(CaptureAction& action, std::string_view text, std::string_view label = "",
                     std::string_view argument = "") {
    Capture capture = captureOf(text);
    // Label comes first because most actions store there what Execute needs.
    const std::string shown = action.Label(label, argument, capture);
    action.Prepare(capture, argument);
    // Runs even after a '.' label, which lets a test check that a refused item copies nothing.
    action.Execute(capture, argument);
    return shown;
  }
  // Empty when nothing was handed over, since back() needs at least one element.
  std::string lastUrl() const { return handOff_.urls.empty() ? "" : handOff_.urls.back(); }

  FakeTextActions system_;
};

TEST_F(TextActionsTest, BrowseFindsTheAddressInTheFirstWord) {
  struct Case {
    std::string_view text, label, url;
  } cases[] = {
      {"Visit example.com.", ".No &Browse Visit", ""},  // only the first word counts
      {"example.com. is ours", "+&Browse example.com", "http://example.com"},
      {"-- www.host.org, and more", "+&Browse www.host.org", "http://www.host.org"},
      {"joe@mail.example.org wrote", "+&Browse www.mail.example.org", "http://www.mail.example.org"},
      {"http://host.org/a?", "+&Browse host.org/a", "http://host.org/a"},
      {"HTTPS://secure.example/x;", "+&Browse HTTPS://secure.example/x", "HTTPS://secure.example/x"},
      {"https://secure.example/x:", "+&Browse https://secure.example/x", "https://secure.example/x"},
      {"12 localhost", ".No &Browse localhost", ""},
      {"say\"x.com", ".No &Browse say\"x.com", ""},
      {"www.a-rather-long-host-name.example.org/path/page.html",
       "+&Browse www.a-rather-long-host-name....h/page.html", ""},
      {"", ".No &Browse ", ""},
  };
  // The long address has 54 characters and is shown as its first 28, three points and its last 11.
  // The 28th character is itself a point, hence four in a row.
  for (const Case& c : cases) {
    auto action = MakeInetBrowseAction();
    Capture capture = captureOf(c.text);
    EXPECT_EQ(action->Label("Browse", "", capture), c.label) << c.text;
    if (c.url.empty()) continue;
    // Without this, lastUrl could return the address of an earlier case.
    handOff_.urls.clear();
    action->Execute(capture, "");
    EXPECT_EQ(lastUrl(), c.url) << c.text;
  }
}

TEST_F(TextActionsTest, BrowseSkipsTheNonLettersBeforeTheFirstWordOverLines) {
  auto action = MakeInetBrowseAction();
  // Lines are joined by a blank, so a word ends with its line.
  EXPECT_EQ(choose(*action, "see\nsite.org"), ".No &Browse see");
  // The empty line, the blanks and "(1)" contain no letter, so the word starts at "site.org" and
  // ends with its line.
  EXPECT_EQ(choose(*action, "\n  (1) site.org\nnext"), "+&Browse site.org");
  EXPECT_EQ(lastUrl(), "http://site.org");
}

TEST_F(TextActionsTest, MailTakesAnAddressOrANameFromTheFirstLine) {
  struct Case {
    std::string_view text, label, url;
  } cases[] = {
      {"joe@example.com wrote:\nmore", "+&E-mail to joe@example.com", "mailto:joe@example.com?subject="},
      {"MailTo:Joe@Example.com?", "+&E-mail to Joe@Example.com", "mailto:Joe@Example.com?subject="},
      {"  ann@host.org", "+&E-mail to ann@host.org", "mailto:ann@host.org?subject="},
      {"joe@x.com=y", ".No &E-mail to joe@x.com=y", ""},
      {"John Smith:", "+&E-mail to John Smith", "mailto:John Smith?subject="},
      {"A name of exactly thirty chars", "+&E-mail to A name of exactly thirty chars", "mailto:A name of exactly thirty chars?subject="},
      {"A name of exactly thirty-one ch", ".No &E-mail to A name of exactly thirty-one ch", ""},
      {"John   Smith", ".No &E-mail to John   Smith", ""},
      {"joe@host", ".No &E-mail to joe@host", ""},
      {"50% off", ".No &E-mail to 50% off", ""},
  };
  for (const Case& c : cases) {
    handOff_.urls.clear();
    auto action = MakeInetMailAction();
    EXPECT_EQ(choose(*action, c.text), c.label) << c.text;
    // Refused cases have no url and check the label alone.
    if (!c.url.empty()) {
      EXPECT_EQ(lastUrl(), c.url) << c.text;
    }
  }
}

TEST_F(TextActionsTest, AnAddressOffersMailToItAndBrowsingItsDomain) {
  const std::string text = "jane.doe@shop.example.net";
  auto mail = MakeInetMailAction();
  auto browse = MakeInetBrowseAction();
  EXPECT_EQ(choose(*mail, text), "+&E-mail to jane.doe@shop.example.net");
  EXPECT_EQ(choose(*browse, text), "+&Browse www.shop.example.net");
  // Comparing the whole list also proves the order and that each item handed over exactly one
  // address.
  EXPECT_EQ(handOff_.urls, (std::vector<std::string>{"mailto:jane.doe@shop.example.net?subject=",
                                                     "http://www.shop.example.net"}));
}

// A '+' from the text and one added by form 1 are encoded alike as %2B. Only letters and digits
// stay as they are, so the hyphen of "2nd-hand" becomes %2D and the comma %2C.
TEST_F(TextActionsTest, SearchBuildsTheQueryOfItsFormAndEncodesIt) {
  struct Case {
    std::string_view argument, label, text, shown, url;
  } cases[] = {
      {"1,www.find.example/?q=%s", "&Find", "red apple\nsecond line", "+&Find +red +apple",
       "http://www.find.example/?q=%2Bred%20%2Bapple"},
      {"1,s.example/%s", "Find", "C++, 2nd-hand", "+Find +C++, +2nd-+hand", "http://s.example/%2BC%2B%2B%2C%20%2B2nd%2D%2Bhand"},
      // The label shows the line without its leading blanks; the search keeps them.
      {"2,s.example/?p=%s", "Phrase", "  red apple", "+Phrase \"red apple\"", "http://s.example/?p=%22%20%20red%20apple%22"},
      {"3,s.example/?q=%s", "%s", "a&b=c", "+  a&b=c", "http://s.example/?q=a%26b%3Dc"},
      {"3,s.example/?q=%s", "Find", "   \nred", ".Nothing to search", ""},
      {"1,s.example/?q=%s", "Find", "", ".Nothing to search", ""},
  };
  for (const Case& c : cases) {
    handOff_.urls.clear();
    auto action = MakeSearchAction();
    Capture capture = captureOf(c.text);
    EXPECT_EQ(action->Label(c.label, c.argument, capture), c.shown) << c.text;
    // The cases without a url have nothing to search, so Execute is not run for them.
    if (c.url.empty()) continue;
    action->Execute(capture, c.argument);
    EXPECT_EQ(lastUrl(), c.url) << c.text;
  }
}

// Each argument breaks one rule: no comma at all, an empty number, a digit below and one above the
// range, and a letter.
TEST_F(TextActionsTest, SearchArgumentsNeedAFormOneToThreeAndAComma) {
  auto action = MakeSearchAction();
  const Capture capture = captureOf("red");
  for (std::string_view argument : {"www.find.example/?q=%s", ",x/%s", "0,x/%s", "4,x/%s", "x,x/%s"})
    EXPECT_ASSERTION(action->Label("Find", argument, capture));
}

TEST_F(TextActionsTest, CountCountsLineEndsWordsAndCharacters) {
  auto action = MakeCountAction(system_);
  // The empty line adds no line end, so there are 2 lines. The hyphen counts as a character, which
  // makes "ef-g" one word, and 2 + 2 + 4 + 1 gives 9 characters.
  EXPECT_EQ(choose(*action, "ab cd\n\n  ef-g h"), "+2 lines, 4 words, 9 chars");
  EXPECT_EQ(system_.clipboard.back(), "2 lines, 4 words, 9 chars");
  Capture empty;
  // Lines holding only blanks still have a line end and are counted.
  empty.records = recordsOf("  \n ");
  EXPECT_EQ(action->Label("Count", "", empty), "+2 lines, 0 words, 0 chars");
  EXPECT_EQ(action->Label("Count", "", Capture{}), "+0 lines, 0 words, 0 chars");
}

// With ',' for thousands, "12,5" reads as 125, and "+7" keeps its own plus behind the joining one,
// hence "++7". With no thousands separator, "1,234.50" falls apart into 1 and 234.50. The literal
// with \xA0 is split because a hex escape would take the following zeros as its own digits.
TEST_F(TextActionsTest, SumReadsTheNumbersWithTheLocalesPunctuation) {
  struct Case {
    NumberPunctuation punctuation;
    std::string_view text, label, clipboard;
  } cases[] = {
      {{",", "."}, "Total 1,234.50\nand -2", "+Sum of 2 nums = 1232.5", "1234.50 -2\r\n= 1232.5"},
      {{",", "."}, "12,5 +7 .5", "+Sum of 3 nums = 132.5", "125 ++7 +.5\r\n= 132.5"},
      {{"", "."}, "1,234.50 -2", "+Sum of 3 nums = 233.5", "1 +234.50 -2\r\n= 233.5"},
      // A separator that means something in a pattern is matched as itself.
      {{".", ","}, "1.234,50 and 3, 5x6", "+Sum of 4 nums = 1248.5", "1234.50 +3 +5 +6\r\n= 1248.5"},
      {{"\xA0", ","}, "1\xA0" "000,25", "+Sum of 1 nums = 1000.25", "1000.25\r\n= 1000.25"},
      {{",", "."}, "0.1 0.2", "+Sum of 2 nums = 0.3", "0.1 +0.2\r\n= 0.3"},
  };
  for (const Case& c : cases) {
    // Set before choose, as Label asks the system for the punctuation on each call.
    system_.punctuation = c.punctuation;
    system_.clipboard.clear();
    auto action = MakeSumAction(system_);
    EXPECT_EQ(choose(*action, c.text), c.label) << c.text;
    // Comparing the whole list shows that exactly one text was copied.
    EXPECT_EQ(system_.clipboard, std::vector<std::string>{std::string(c.clipboard)}) << c.text;
  }
}

// The program runs in the C library locale of the user's language; the numbers, once their
// decimal comma is a point, must still read whole.
TEST_F(TextActionsTest, SumReadsPointsInAProgramLocaleWithADecimalComma) {
  // Restores the locale in its destructor, so a failed assertion or a skip that leaves the test
  // early does not pass the German setting on to later tests.
  struct RestoreNumbers {
    std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ~RestoreNumbers() { std::setlocale(LC_NUMERIC, saved.c_str()); }
  } restore;
  // The first name is the Windows form, the second the POSIX one; either will do.
  if (!std::setlocale(LC_NUMERIC, "German") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
    GTEST_SKIP() << "no German locale on this system";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  // The action takes its punctuation from the fake and not from the C library, so the two must be
  // made to agree here.
  system_.punctuation = {".", ","};
  auto action = MakeSumAction(system_);
  EXPECT_EQ(choose(*action, "1.234,50 and 0,25"), "+Sum of 2 nums = 1234.75");
  EXPECT_EQ(system_.clipboard, std::vector<std::string>{"1234.50 +0.25\r\n= 1234.75"});
  EXPECT_STREQ(std::localeconv()->decimal_point, ",");  // the program's locale is left as it was
}

TEST_F(TextActionsTest, SumWithoutNumbersIsGreyedAndCopiesNothing) {
  auto action = MakeSumAction(system_);
  // '-', ',' and '.' may each begin a number, but none is followed by a digit, so strtod reads
  // nothing.
  EXPECT_EQ(choose(*action, "no numbers - here, ."), ".No Sum of 0 nums");
  EXPECT_EQ(action->Label("Sum", "", Capture{}), ".No Sum of 0 nums");
  EXPECT_TRUE(system_.clipboard.empty());
}

// One third has one digit before the point and gets 15 decimals; in minus two thirds the sign
// takes another place, which leaves 14. 1e20 has 21 digits before the point and gets no decimals,
// so its zeros must survive.
TEST(SumText, KeepsSixteenSignificantDigitsWithoutTrailingZeros) {
  struct Case {
    long double sum;
    std::string_view text;
  } cases[] = {
      {1232.5L, "1232.5"}, {3, "3"}, {-0.1L, "-0.1"},  {1.0L / 3, "0.333333333333333"},
      {-2.0L / 3, "-0.66666666666667"}, {1e20L, "100000000000000000000"}, {0, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(SumText(c.sum), c.text);
}

TEST_F(TextActionsTest, FontexNamesTheFontSizeAndColourOfTheFirstCharacter) {
  QFontTable fonts;
  QFontRecord record;
  record.desc.logFont.setFace("Arial");
  record.desc.logFont.weight = 700;
  fonts.add(record);
  record.desc.logFont.setFace("Terminal");
  record.desc.logFont.weight = 400;
  // The same record is changed and added again; the number add returns identifies the second font
  // in the cases below.
  const std::uint16_t terminal = fonts.add(record);
  fonts.pad();  // as a loaded table is: every record readable whole

  // size is a code, not a point size: 1 is shown as "7.5" and 35 as "8x5".
  struct Case {
    std::uint16_t font;
    QSize size;
    std::string_view text, label;
  } cases[] = {
      {0, 1, " x", "+&Font Arial Bold 7.5, Color FF8000"},
      {terminal, 35, "x", "+&Font Terminal 8x5, Color FF8000"},
      {terminal, 10, "  \n ", ".No Font Used"},
      {7, 10, "x", ".No Font Used"},  // a number the table does not hold
  };
  for (const Case& c : cases) {
    system_.clipboard.clear();
    auto action = MakeFontexAction(system_);
    Capture capture;
    capture.records = recordsOf(c.text, c.font, c.size, 0xFF8000);
    capture.fonts = &fonts;
    EXPECT_EQ(action->Label("Font", "", capture), c.label) << c.label;
    action->Execute(capture, "");
    // The copied text is the label without its first seven characters, "+&Font ".
    if (c.label.starts_with('+'))
      EXPECT_EQ(system_.clipboard, std::vector<std::string>{std::string(c.label.substr(7))});
    else
      EXPECT_TRUE(system_.clipboard.empty());
  }
  auto action = MakeFontexAction(system_);
  // captureOf sets no font table, so even a real character cannot be named.
  Capture withoutTable = captureOf("x");
  EXPECT_EQ(action->Label("Font", "", withoutTable), ".No Font Used");
}

TEST_F(TextActionsTest, EmailIsOfferedWhenMapiIsAvailable) {
  auto action = MakeEmailAction(system_);
  const Capture capture = captureOf("x");
  // Mail counts as unavailable until the MAPI setting below is written, and the same action then
  // answers differently because Label asks each time.
  EXPECT_EQ(action->Label("Mail", "Text", capture), ".");
  WriteString("|WIN.INI|MAIL|MAPI", "1");
  EXPECT_EQ(action->Label("Mail", "Text", capture), "+");
  // "text" differs from a valid argument only in case and is refused as well.
  for (std::string_view argument : {"", "text", "Picture"}) EXPECT_ASSERTION(action->Label("Mail", argument, capture));
}

TEST_F(TextActionsTest, EmailSendsTextPictureAndSettingsByItsArgument) {
  WriteString("|WIN.INI|MAIL|MAPI", "1");
  WriteString("Version|Name", "Q-Let");
  WriteString("Version|Version", "1.0");
  WriteString("Internet|MHome", "support@example.com");
  // The expected name of the settings file, "Q-Let.Ini", comes from this path; its directory is
  // replaced by the fake's Windows directory.
  host_.exe = "C:\\Q-Let\\Q-Let.exe";
  system_.temporary = dir_;
  QBitmap picture;
  picture.create(3, 4, 3);
  const std::string gif = dir_ + "Q-LetCapture.gif";

  struct Case {
    std::string_view argument, to, body;
    std::vector<std::string> attachments;
  } cases[] = {
      {"Text", "address...", "ab\r\ncd", {}},
      {"Gif", "address...", "", {gif}},
      {"TextAndGif", "address...", "ab\r\ncd", {gif}},
      {"Support", "support@example.com", "ab\r\ncd", {gif, "C:\\windows\\Q-Let.Ini"}},
  };
  for (const Case& c : cases) {
    // Removed for each case, so a picture found afterwards was written by that case.
    std::filesystem::remove(gif);
    handOff_.mails.clear();
    auto action = MakeEmailAction(system_);
    Capture capture = captureOf("ab\ncd");
    capture.picture = &picture;
    ASSERT_EQ(action->Label("Mail", c.argument, capture), "+");
    action->Execute(capture, c.argument);
    ASSERT_EQ(handOff_.mails.size(), 1u) << c.argument;
    const MailMessage& mail = handOff_.mails[0];
    EXPECT_EQ(mail.to, c.to) << c.argument;
    EXPECT_EQ(mail.subject, "Q-Let 1.0 Capture");
    EXPECT_EQ(mail.body, c.body) << c.argument;
    EXPECT_EQ(mail.attachments, c.attachments) << c.argument;
    EXPECT_TRUE(mail.dialog);
    // For "Text" no file exists; the read then fails and leaves the zeros in place, so the
    // signature does not match, just as the empty attachment list demands.
    std::ifstream file(gif, std::ios::binary);
    std::string signature(6, '\0');
    file.read(signature.data(), 6);
    EXPECT_EQ(signature == "GIF89a", !c.attachments.empty()) << c.argument;
  }

  // A selection too small to grab has no picture to attach.
  handOff_.mails.clear();
  auto action = MakeEmailAction(system_);
  Capture tiny = captureOf("ab");
  // Runs without a Label before it, which Email allows because it stores nothing there. The mail
  // still goes out, only without a picture.
  action->Execute(tiny, "Gif");
  ASSERT_EQ(handOff_.mails.size(), 1u);
  EXPECT_TRUE(handOff_.mails[0].attachments.empty());
}

}  // namespace
}  // namespace qlet::app
