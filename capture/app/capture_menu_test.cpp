#include "capture/app/capture_menu.h"

#include <gtest/gtest.h>

#include <fstream>

#include "capture/general/expect_assertion.h"
#include "capture/general/scratch_settings_test.h"
#include "capture/general/settings.h"

namespace qlet::app {
namespace {

// An action whose label answer and use counting the test sets.
class FakeAction : public CaptureAction {
 public:
  FakeAction(std::string_view name, std::string answer = "+", bool counts = true)
      : CaptureAction(name), answer_(std::move(answer)), counts_(counts) {}
  std::string Label(std::string_view, std::string_view, const Capture&) override { return answer_; }
  void Execute(Capture&, std::string_view) override {}
  bool CountsAsUse(std::string_view) override { return counts_; }

 private:
  std::string answer_;
  bool counts_;
};

class CaptureMenuTest : public testing::ScratchSettingsTest {
 protected:
  void SetUp() override {
    ScratchSettingsTest::SetUp();
    actions_.push_back(std::make_unique<FakeAction>("Control", "+", false));
    actions_.push_back(std::make_unique<FakeAction>("Copy"));
    actions_.push_back(std::make_unique<FakeAction>("Save"));
    actions_.push_back(std::make_unique<FakeAction>("Count", ".Count: 3 words"));
    actions_.push_back(std::make_unique<FakeAction>("Sum", "-"));
    actions_.push_back(std::make_unique<FakeAction>("Bad", "*"));
  }
  void settings(const std::string& text) { std::ofstream(ini(), std::ios::binary) << text; }
  // The description with the delimiter written as "_".
  static std::string readable(std::string text) {
    for (char& c : text)
      if (c == kMenuDelimiter) c = '_';
    return text;
  }

  CaptureActions actions_;
  Capture capture_;
};

TEST_F(CaptureMenuTest, ItemsSeparatorsSubmenusAndStates) {
  settings(
      "[Action]\r\nMain1=&Copy text;Copy;PlainText\r\nMain2=---\r\nMain3=Sa\tve;Save;dialog Types\r\n"
      "Main4=More;;Action|More%d%s\r\nMain5=Again;Control;SReselect\r\n"
      "More1=Count;Count;\r\nMore2=Sum;Sum;\r\n");
  CaptureMenu menu = CaptureMenu::Read(actions_);
  const ShownMenu shown = menu.Show(capture_);
  EXPECT_EQ(readable(shown.description), "__&Copy text_|_Sa-ve_{More__Count: 3 words__Sum_}_Again_");
  EXPECT_EQ(shown.codes, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(shown.greyed, std::vector<int>{3});
  EXPECT_EQ(shown.disabled, std::vector<int>{4});
  ASSERT_EQ(shown.items.size(), 5u);
  EXPECT_EQ(shown.items[1]->argument, "dialog Types");
  EXPECT_EQ(shown.items[4]->action->name(), "Control");
  EXPECT_EQ(shown.items[0]->key, "Action|Main1");
}

TEST_F(CaptureMenuTest, MalformedMenusAreInternalErrors) {
  settings("[Action]\r\n");
  EXPECT_ASSERTION(CaptureMenu::Read(actions_));  // no popup at all
  settings("[Action]\r\nMain1=Lost;Nothing;\r\n");
  EXPECT_ASSERTION(CaptureMenu::Read(actions_));  // neither an action nor a submenu
  settings("[Action]\r\nMain1=Loop;;Action|Main%d%s\r\n");
  EXPECT_ASSERTION(CaptureMenu::Read(actions_));  // a submenu that holds itself
  // Key formats that address no key: the report of the assertion reads no settings through
  // them (it used to fail on each of its own reads, until the stack ran out).
  for (const char* format : {"over text Stamp", "Action|Sub%d", "Action|Sub%2222222d%s"}) {
    SCOPED_TRACE(format);
    settings(std::string("[Action]\r\nMain1=Sub;;") + format + "\r\n");
    EXPECT_ASSERTION(CaptureMenu::Read(actions_));
  }
  // Submenus that fan out level after level without a loop: three items each, twelve levels,
  // half a million items (it read them all, re-reading the settings file for each key).
  std::string fanOut = "[Action]\r\nMain1=Go;;Action|L0_%d%s\r\n";
  for (int level = 0; level < 12; ++level)
    for (int n = 1; n <= 3; ++n) fanOut += "L" + std::to_string(level) + "_" + std::to_string(n) + "=Go;;Action|L" + std::to_string(level + 1) + "_%d%s\r\n";
  fanOut += "L12_1=Count;Count;\r\n";
  settings(fanOut);
  EXPECT_ASSERTION(CaptureMenu::Read(actions_));
  settings("[Action]\r\nMain1=Odd;Bad;\r\n");
  CaptureMenu menu = CaptureMenu::Read(actions_);
  EXPECT_ASSERTION(menu.Show(capture_));  // a state other than + . -
}

TEST_F(CaptureMenuTest, RecentItemsArePromotedWhereBudgetIsLeft) {
  settings(
      "[Action]\r\nMain0Prize=1\r\nMain1=Copy;;Action|Copy%d%s\r\nMain2=Save;Save;over text\r\nMain2Time=200\r\n"
      "Main3=Again;Control;SReselect\r\nMain3Time=999\r\n"
      "Copy1=Plain;Copy;PlainText\r\nCopy1Time=300\r\nCopy0Prize=0\r\n");
  CaptureMenu menu = CaptureMenu::Read(actions_);
  // The newest counted use wins the root's one place, with the path of submenus in its label;
  // Control items never count.
  ShownMenu shown = menu.Show(capture_);
  EXPECT_EQ(readable(shown.description), "__&1 Copy Plain_|{Copy__Plain_}_Save__Again_");
  EXPECT_EQ(shown.items[0], shown.items[1]) << "the copy stands for the item itself";
  // Choosing Save makes it the newest; the next popup shows it instead.
  CaptureMenu::RecordUse(*shown.items[2], 400);
  EXPECT_EQ(ReadInt("?Action|Main2Time", 0), 400);
  shown = menu.Show(capture_);
  EXPECT_EQ(readable(shown.description), "__&1 Save_|{Copy__Plain_}_Save__Again_");
  // With budget in the submenu too, the older item goes there.
  WriteInt("Action|Copy0Prize", 1);
  shown = menu.Show(capture_);
  EXPECT_EQ(readable(shown.description), "__&1 Save_|{Copy__&1 Plain_|_Plain_}_Save__Again_");
}

TEST_F(CaptureMenuTest, LabelsAreCleanedAndShortened) {
  EXPECT_EQ(CleanLabel("a\tb\x7f" "c"), "a-b-c");
  const std::string long120 = std::string(100, 'x') + "0123456789ABCDEFGHIJ";
  EXPECT_EQ(ShortenLabel(long120), std::string(88, 'x') + "...9ABCDEFGHIJ");
  EXPECT_EQ(ShortenLabel(std::string(99, 'y')), std::string(99, 'y'));
}

}  // namespace
}  // namespace qlet::app
