#include "capture/dialogs/menu_description.h"

#include "capture/general/app_error.h"

namespace qlet::dialogs {
namespace {

class Parser {
 public:
  Parser(std::string_view text, std::span<const int> codes) : text_(text), codes_(codes) {}

  MenuTree parse() {
    MenuTree tree;
    if (!text_.empty() && text_[0] == '>') {
      tree.menuBar = true;
      text_.remove_prefix(1);
    }
    QLET_ASSERT(!text_.empty());
    delimiter_ = text_[0];
    at_ = 1;
    QLET_ASSERT(delimiter_ != '|' && delimiter_ != '{' && delimiter_ != '}' && delimiter_ != '&');
    tree.items = items(/*inSubmenu=*/false);
    // Leftover text (a stray "}") or codes the items did not take.
    QLET_ASSERT(at_ == text_.size());
    QLET_ASSERT(nextCode_ == codes_.size());
    return tree;
  }

 private:
  // The items up to the end of the text (top level) or up to and including "}".
  std::vector<MenuNode> items(bool inSubmenu) {
    std::vector<MenuNode> nodes;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == delimiter_) {
        ++at_;
        MenuNode item;
        item.text = upToDelimiter();
        QLET_ASSERT(nextCode_ < codes_.size());
        item.code = codes_[nextCode_++];
        nodes.push_back(std::move(item));
      } else if (c == '|') {
        ++at_;
        nodes.push_back(MenuNode{MenuNode::Kind::Separator, {}, 0, {}});
      } else if (c == '{') {
        ++at_;
        MenuNode submenu{MenuNode::Kind::Submenu, upToDelimiter(), 0, {}};
        submenu.children = items(/*inSubmenu=*/true);
        nodes.push_back(std::move(submenu));
      } else if (c == '}' && inSubmenu) {
        ++at_;
        return nodes;
      } else {
        // Text outside an item, or a "}" without its "{": leave it to the caller's check.
        break;
      }
    }
    QLET_ASSERT(!inSubmenu);  // a submenu without its "}"
    return nodes;
  }

  // The text from here to the next delimiter, which is consumed.
  std::string upToDelimiter() {
    const std::size_t end = text_.find(delimiter_, at_);
    QLET_ASSERT(end != std::string_view::npos);
    std::string text(text_.substr(at_, end - at_));
    at_ = end + 1;
    return text;
  }

  std::string_view text_;
  std::span<const int> codes_;
  char delimiter_ = 0;
  std::size_t at_ = 0;
  std::size_t nextCode_ = 0;
};

}  // namespace

MenuTree ParseMenuDescription(std::string_view text, std::span<const int> codes) {
  return Parser(text, codes).parse();
}

}  // namespace qlet::dialogs
