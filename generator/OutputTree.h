// The generator's own copy of a menu's items: the records the back-ends read,
// exported once per run from the item tree and freed at its end.
#pragma once

#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct OutputMenu;

// A text of an exported record: a view of text that outlives the record
// (the item's own text in the model, a literal, or a text the export had to
// change, kept by the root menu), so that a record copies nothing. It cannot
// be made from a temporary string, which would be gone before the record.
class OutputText {
 public:
  OutputText() = default;
  OutputText(const char* text) : view_(text) {}
  OutputText(std::string_view text) : view_(text) {}
  OutputText(const std::string& text) : view_(text) {}
  OutputText(std::string&&) = delete;

  operator std::string_view() const { return view_; }
  std::string_view view() const { return view_; }
  std::string str() const { return std::string(view_); }
  bool empty() const { return view_.empty(); }
  std::size_t size() const { return view_.size(); }
  const char* data() const { return view_.data(); }
  std::string_view::const_iterator begin() const { return view_.begin(); }
  std::string_view::const_iterator end() const { return view_.end(); }
  std::size_t find(std::string_view part, std::size_t from = 0) const { return view_.find(part, from); }

  friend bool operator==(const OutputText& a, const OutputText& b) { return a.view_ == b.view_; }
  friend bool operator!=(const OutputText& a, const OutputText& b) { return a.view_ != b.view_; }
  friend std::string operator+(std::string_view a, const OutputText& b) { return Join(a, b.view_); }
  friend std::string operator+(const OutputText& a, std::string_view b) { return Join(a.view_, b); }
  friend std::string operator+(const OutputText& a, const OutputText& b) { return Join(a.view_, b.view_); }
  friend std::string operator+(const std::string& a, const OutputText& b) { return Join(a, b.view_); }
  friend std::string operator+(const OutputText& a, const std::string& b) { return Join(a.view_, b); }
  friend std::string operator+(const char* a, const OutputText& b) { return Join(a, b.view_); }
  friend std::string operator+(const OutputText& a, const char* b) { return Join(a.view_, b); }
  friend std::ostream& operator<<(std::ostream& out, const OutputText& text);

 private:
  static std::string Join(std::string_view a, std::string_view b) {
    std::string joined;
    joined.reserve(a.size() + b.size());
    return joined.append(a).append(b);
  }

  std::string_view view_;
};

// One menu item as the back-ends see it. Filled with template tokens, the
// same record describes an item template.
struct OutputItem {
  int level = 0;  // 0 for the top level, 1 for the first pop-up level, ...
  int reserved = 0;
  OutputText extraText1;  // empty from the item export; the structure file's icon
  int index = 0;          // position among the exported siblings
  OutputText link;
  OutputText caption;
  OutputText extraText2;  // empty from the item export
  OutputText extraText3;  // empty from the item export
  OutputText linkCopy;    // the link as typed, before the export quotes it for HTML
  OutputText targetFrame;  // "Frame", blanks removed at both ends
  OutputText leftIcon;
  OutputText rightIcon;
  OutputText bgColor;
  OutputText textColor;
  OutputText popupWidth;
  OutputText statusText;
  OutputText popupBgColor;
  OutputText textStyle;
  int number = -1;  // -1 when unset; the structure file's priority in tenths
  OutputText lastModified;
  int changeFrequency = 0;
  OutputMenu* parent = nullptr;  // the menu that holds the item; null at the root
};

// An item with sub-items. The children are kept in two lists, each in item
// order; OutputMenuCursor merges them by index. The root stands for the
// invisible root item and holds the top level. Menus are linked by address,
// so they are neither copied nor moved.
struct OutputMenu : OutputItem {
  OutputMenu() = default;
  OutputMenu(const OutputMenu&) = delete;
  OutputMenu& operator=(const OutputMenu&) = delete;

  std::vector<std::unique_ptr<OutputMenu>> subMenus;
  std::vector<OutputItem> leaves;
  // At the root: the texts the export made (a caption quoted for HTML) for
  // the records of the whole tree to view. A deque, so they never move.
  std::deque<std::string> texts;

  // True when some item at any depth below `menu` has a left icon; false for
  // no menu.
  static bool HasLeftIcons(const OutputMenu* menu);
};

// The children of a menu in item order: the sub-menu and leaf heads are
// compared by index, a sub-menu winning a tie.
class OutputMenuCursor {
 public:
  explicit OutputMenuCursor(const OutputMenu* menu);

  // The next child, or null when both lists are used up; `isMenu` says which
  // list it came from. With `peek` the cursor stays where it is.
  const OutputItem* Next(bool peek, bool* isMenu = nullptr);

 private:
  const OutputMenu* menu_;
  std::size_t nextMenu_ = 0;
  std::size_t nextLeaf_ = 0;
};

namespace OutputCreator {

// The top-level item above a record of level 1 or more; null for a top-level
// record.
const OutputItem* GetTopAncestor(const OutputItem& item);
// True for a non-empty text made only of the digits 0 to 9.
bool IsAllDigits(std::string_view text);

}  // namespace OutputCreator
