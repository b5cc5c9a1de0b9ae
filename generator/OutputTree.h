// The generator's own copy of a menu's items: the records the back-ends read,
// exported once per run from the item tree and freed at its end.
#pragma once

#include <forward_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct MenuItem;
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

// An exported item without sub-items: the model's item and its position
// among the exported siblings. Its record is made only when a cursor reaches
// it, so that a large menu costs no record per item.
struct OutputItemRef {
  const MenuItem* item = nullptr;
  int index = 0;
};

// An item with sub-items. The children are kept in three lists, each in item
// order; OutputMenuCursor merges them by index. The root stands for the
// invisible root item and holds the top level. Menus are linked by address,
// so they are neither copied nor moved.
struct OutputMenu : OutputItem {
  OutputMenu() = default;
  OutputMenu(const OutputMenu&) = delete;
  OutputMenu& operator=(const OutputMenu&) = delete;

  std::vector<std::unique_ptr<OutputMenu>> subMenus;
  // Records made whole: by hand or by a reader.
  std::vector<OutputItem> leaves;
  // The export's items without sub-items, with the level and quoting their
  // records get. They view the model's items, which must outlive the menu.
  std::vector<OutputItemRef> itemLeaves;
  int itemLevel = 0;
  bool itemQuoting = true;
  // At the root: the texts the export made for the sub-menus' records (a
  // caption quoted for HTML) to view. A list, so that they never move and an
  // empty one costs nothing.
  std::forward_list<std::string> texts;

  bool HasChildren() const { return !subMenus.empty() || !leaves.empty() || !itemLeaves.empty(); }

  // True when some item at any depth below `menu` has a left icon; false for
  // no menu.
  static bool HasLeftIcons(const OutputMenu* menu);
};

// The children of a menu in item order: the heads of the sub-menus, the
// leaves and the exported leaves are compared by index, a sub-menu winning a
// tie, then a leaf. An exported leaf's record is the cursor's own and stays
// valid until the cursor moves past it or ends; so a cursor is not copied.
class OutputMenuCursor {
 public:
  explicit OutputMenuCursor(const OutputMenu* menu);
  OutputMenuCursor(const OutputMenuCursor&) = delete;
  OutputMenuCursor& operator=(const OutputMenuCursor&) = delete;

  // The next child, or null when every list is used up; `isMenu` says
  // whether it is a sub-menu. With `peek` the cursor stays where it is.
  const OutputItem* Next(bool peek, bool* isMenu = nullptr);
  // Moves past the next child without making a record for it: for walks
  // that only look for the sub-menus. `menu` is set to the child when it is
  // a sub-menu, else to null; false when there is no child.
  bool Skip(const OutputMenu** menu);

 private:
  const OutputItem* Step(bool peek, bool* isMenu, bool fill);

  const OutputMenu* menu_;
  std::size_t nextMenu_ = 0;
  std::size_t nextLeaf_ = 0;
  std::size_t nextRef_ = 0;
  std::size_t filledRef_ = static_cast<std::size_t>(-1);  // the exported leaf that `record_` holds
  OutputItem record_;
  std::string caption_;  // the record's texts when quoting changed them
  std::string link_;
};

namespace OutputCreator {

// The top-level item above a record of level 1 or more; null for a top-level
// record.
const OutputItem* GetTopAncestor(const OutputItem& item);
// True for a non-empty text made only of the digits 0 to 9.
bool IsAllDigits(std::string_view text);
// Fills `record` for the model's `item`: its texts view the item's own,
// except a caption and link that quoting for HTML changes (below the top
// level, with `htmlQuoting`), which are put into `caption` and `link`; those
// must outlive the record.
void FillItemRecord(OutputItem& record, const MenuItem& item, int level, int index, OutputMenu* parent,
                    bool htmlQuoting, std::string& caption, std::string& link);

}  // namespace OutputCreator
