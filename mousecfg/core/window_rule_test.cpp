/*
 * Exercises the window rule on made-up rectangles and a made-up hierarchy, so the results don't
 * depend on the desktop. The first test feeds single windows to the style and inset rule; the
 * second lets the walk climb a FakeTree, where one numbered node stands for each window.
 */
#include "mousecfg/core/window_rule.h"

#include <gtest/gtest.h>

#include <map>

namespace tarn {
namespace {

// In member order: sizing frame 4, dialog frame 3, edge 2. The inset limits are therefore 2
// without a frame, 3 + 2 = 5 with a border and 4 + 2 = 6 with a thick frame; the cases below sit
// on each limit and one pixel past it.
constexpr FrameMetrics kMetrics{4, 4, 3, 3, 2, 2};

WindowFacts facts(std::uint32_t s, Rect window, Rect client, std::string cls = "Wnd") {
  return WindowFacts{s, std::move(cls), window, client};
}

TEST(WindowRuleTest, QualifyingWindows) {
  const Rect w{100, 100, 300, 200};
  struct Case {
    const char* name;
    WindowFacts window;
    bool qualifies;
  } cases[] = {
      {"captioned", facts(style::caption, w, {104, 120, 296, 196}), true},
      {"border only, client flush", facts(style::border, w, w), false},
      {"child control", facts(style::child | style::border, w, {101, 101, 299, 199}), false},
      {"office toolbar", facts(style::popup, w, w, "msocommandbar"), true},
      {"office class as child", facts(style::popup | style::child, w, w, "MsoCommandBar"), false},
      // A pop-up counts when its client is inset by more than frame + edge on some side.
      {"popup, no border, inset 2", facts(style::popup, w, {102, 100, 300, 200}), false},
      {"popup, no border, inset 3", facts(style::popup, w, {103, 100, 300, 200}), true},
      {"popup, border, inset 5", facts(style::popup | style::border, w, {100, 105, 300, 200}), false},
      {"popup, border, inset 6", facts(style::popup | style::border, w, {100, 106, 300, 200}), true},
      {"popup, thick frame, inset 6", facts(style::popup | style::thickFrame, w, {100, 100, 294, 200}),
       false},
      {"popup, thick frame, inset 7", facts(style::popup | style::thickFrame, w, {100, 100, 300, 193}), true},
      {"overlapped, inset, no popup", facts(0, w, {120, 120, 280, 180}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(qualifiesAsTopLevel(c.window, kMetrics), c.qualifies) << c.name;
}

// Answers from a map filled by the test. An unknown number has no facts, no parent and no owner,
// so a walk that reaches one ends there.
class FakeTree : public WindowTree {
 public:
  struct Node {
    WindowFacts facts;
    std::uintptr_t parent = 0, owner = 0;
  };
  std::map<std::uintptr_t, Node> nodes;
  std::optional<WindowFacts> facts(std::uintptr_t w) const override {
    auto it = nodes.find(w);
    if (it == nodes.end()) return std::nullopt;
    return it->second.facts;
  }
  std::uintptr_t parent(std::uintptr_t w) const override { return nodes.count(w) ? nodes.at(w).parent : 0; }
  std::uintptr_t owner(std::uintptr_t w) const override { return nodes.count(w) ? nodes.at(w).owner : 0; }
};

TEST(WindowRuleTest, WalkClimbsParentsThenOwners) {
  const Rect r{0, 0, 100, 100};
  FakeTree tree;
  tree.nodes[1] = {facts(style::caption, r, {4, 20, 96, 96}), 0, 0};  // main window
  tree.nodes[2] = {facts(style::child, r, r), 1, 0};                  // panel
  tree.nodes[3] = {facts(style::child | style::border, r, r), 2, 0};  // button on the panel
  tree.nodes[4] = {facts(style::popup, r, r), 0, 1};                  // borderless pop-up owned by 1
  tree.nodes[5] = {facts(style::popup, r, r, "MsoCommandBar"), 0, 1};
  tree.nodes[6] = {facts(style::child, r, r), 0, 0};  // nothing above
  tree.nodes[7] = {facts(style::child, r, r), 8, 0};  // a loop
  tree.nodes[8] = {facts(style::child, r, r), 7, 0};
  // The button and the panel fail as they are no pop-ups and have no caption, so the walk goes 3,
  // 2, 1.
  EXPECT_EQ(findQualifyingWindow(3, tree, kMetrics), 1u);
  // Window 4 has parent 0, which sends the walk to its owner.
  EXPECT_EQ(findQualifyingWindow(4, tree, kMetrics), 1u);
  EXPECT_EQ(findQualifyingWindow(5, tree, kMetrics), 5u);
  EXPECT_EQ(findQualifyingWindow(6, tree, kMetrics), 0u);
  // Windows 7 and 8 name each other as parent and neither qualifies; only the step bound ends this
  // walk.
  EXPECT_EQ(findQualifyingWindow(7, tree, kMetrics), 0u);
  EXPECT_EQ(findQualifyingWindow(0, tree, kMetrics), 0u);
}

}  // namespace
}  // namespace tarn
