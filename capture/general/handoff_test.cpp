/*
 * Checks how addresses and mails leave the program. A fake system records command lines, addresses
 * and mails in place of launching anything, and its public fields decide which route succeeds. The
 * tests call the hand-off functions, then compare the records with the exact strings expected.
 * Settings come from a scratch profile, so the MAPI entry can be missing at first and written
 * midway through a test.
 */
#include "capture/general/handoff.h"

#include <gtest/gtest.h>

#include "capture/general/settings.h"
#include "capture/general/test_host.h"
#include "capture/platform/profile_store_cases.h"

namespace qlet {
namespace {

class FakeSystem : public HandOffSystem {
 public:
  // Empty means no browser command is known, which sends Browse on to urlHandler.
  std::optional<std::string> browser;
  bool handlerAvailable = true;
  bool nineX = false;
  std::optional<unsigned long> mapiResult = 0;
  std::vector<std::string> commands, handled;
  std::vector<MailMessage> mails;

  std::optional<std::string> browserCommand() override { return browser; }
  void startCommand(const std::string& line) override { commands.push_back(line); }
  // A refused address is not recorded, so handled holds just the addresses this route took.
  bool urlHandler(const std::string& url) override {
    if (handlerAvailable) handled.push_back(url);
    return handlerAvailable;
  }
  bool windows9x() override { return nineX; }
  std::string systemDirectory() override { return "C:\\WINDOWS\\system32\\"; }
  std::optional<unsigned long> mapiSend(const MailMessage& message) override {
    mails.push_back(message);
    return mapiResult;
  }
};

class HandOffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_.reset();
    // Saved before the backend and base change; the string PushBase returns can be dropped because
    // RestoreStoreState brings the old base back with the rest.
    saved_ = SaveStoreState();
    SetProfileBackend(&fixture_.backend());
    PushBase("|" + fixture_.directory() + "Q-Let.Ini|%s");
    previousHost_ = SetSystemHost(&host_);
    previous_ = SetHandOffSystem(&system_);
  }
  void TearDown() override {
    SetHandOffSystem(previous_);
    SetSystemHost(previousHost_);
    RestoreStoreState(saved_);
  }

  store_cases::PortableFixture fixture_;
  StoreSnapshot saved_;
  testing::TestHost host_;
  FakeSystem system_;
  SystemHost* previousHost_ = nullptr;
  HandOffSystem* previous_ = nullptr;
};

// The first row loses -nohome: after an unquoted path without a placeholder the rest of the
// command is dropped, while a quoted path keeps its arguments. In the winebrowser row the %1
// inside the address survives, so inserted text is not searched for a placeholder again.
TEST_F(HandOffTest, BrowserCommandLines) {
  struct Row {
    const char* command;
    const char* url;
    const char* expected;
  } rows[] = {
      {"C:\\PROGRA~1\\Browser\\BROWSER.EXE -nohome", "http://a.example/",
       "c:\\progra~1\\browser\\browser.exe \"http://a.example/\""},
      // A quoted path: the quotation mark sits between ".exe" and the blank. The address
      // goes after the whole command, or in place of the placeholder when there is one.
      {"\"C:\\Program Files\\B\\b.exe\" -new", "x.example",
       "\"c:\\program files\\b\\b.exe\" -new \"x.example\""},
      {"\"C:\\Program Files\\B\\b.exe\" -url \"%1\" -tail", "x.example",
       "\"c:\\program files\\b\\b.exe\" -url \"x.example\" -tail"},
      {"\"C:\\windows\\system32\\winebrowser.exe\" %1", "h/%1\"",
       "\"c:\\windows\\system32\\winebrowser.exe\" \"h/%1%22\""},
      // The address cannot leave its quotes.
      {"b.exe %1", "http://a/\" & calc", "b.exe \"http://a/%22 & calc\""},
  };
  for (const Row& row : rows) EXPECT_EQ(row.expected, BrowserCommandLine(row.command, row.url));
}

TEST_F(HandOffTest, BrowseFallsBackToTheUrlHandlerThenRundll) {
  system_.browser = "C:\\B\\B.EXE %1";
  EXPECT_TRUE(Browse("http://a.example/"));
  EXPECT_EQ(std::vector<std::string>{"c:\\b\\b.exe \"http://a.example/\""}, system_.commands);
  system_.browser.reset();
  system_.commands.clear();
  BrowseHttp("www.example.com");
  EXPECT_EQ(std::vector<std::string>{"http://www.example.com"}, system_.handled);
  // With no browser command and the handler refusing, rundll32 is the last route; the quotation
  // marks in the file name arrive as %22.
  system_.handlerAvailable = false;
  BrowseFile("C:\\a b\\\"x\".txt");
  EXPECT_EQ(std::vector<std::string>{"C:\\WINDOWS\\system32\\rundll32 url.dll,FileProtocolHandler "
                                     "\"file://C:\\a b\\%22x%22.txt\""},
            system_.commands);
  system_.commands.clear();
  // On Windows 9x the line begins with start and the address is cut: 450 characters go in, 400
  // come out.
  system_.nineX = true;
  Browse(std::string(450, 'u'));
  ASSERT_EQ(1u, system_.commands.size());
  EXPECT_EQ("start rundll32 url.dll,FileProtocolHandler " + std::string(400, 'u'), system_.commands[0]);
}

TEST_F(HandOffTest, MailtoBodiesCarryCrLfAndKeepTheirFields) {
  // An & in the subject must become %26, or it would start a new mailto field.
  SendMail(18, "a@example.com", "Sum & total", "line one\nline two", {});
  EXPECT_EQ(
      std::vector<std::string>{"mailto:a@example.com?subject=Sum %26 total&body=line one%0D%0Aline two"},
      system_.handled);
}

TEST_F(HandOffTest, MapiNeedsTheWinIniSettingAndShowsItsErrors) {
  EXPECT_FALSE(MailAvailable(4));
  EXPECT_TRUE(MailAvailable(2));
  // Adding 1 to the flags turns the answer to false although 2 alone gives true.
  EXPECT_FALSE(MailAvailable(1 | 2));
  SendMail(20, "a@example.com", "s", "b", {"C:\\capture.txt"});
  EXPECT_TRUE(system_.mails.empty());
  // The leading bar makes the path absolute, so the write goes to WIN.INI and not to the scratch
  // base.
  WriteString("|WIN.INI|MAIL|MAPI", "1");
  EXPECT_TRUE(MailAvailable(4));
  system_.mapiResult = 11;
  SendMail(20, "a@example.com", "s", "b", {"C:\\capture.txt"});
  ASSERT_EQ(1u, system_.mails.size());
  EXPECT_TRUE(system_.mails[0].dialog);
  EXPECT_EQ(std::vector<std::string>{"C:\\capture.txt"}, system_.mails[0].attachments);
  ASSERT_EQ(1u, host_.boxes.size());
  EXPECT_EQ("The specified attachment was not found. No message \nwas sent.", host_.boxes[0].text);
  EXPECT_EQ("Error", host_.boxes[0].title);
  system_.mapiResult.reset();  // no MAPI32.DLL: nothing, silently
  SendMail(20, "a@example.com", "s", "b", {});
  EXPECT_EQ(1u, host_.boxes.size());
}

}  // namespace
}  // namespace qlet
