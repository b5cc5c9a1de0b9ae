// The rows of the grid: properties, categories and sub-categories. An item
// answers the geometric questions of its row (name, glyph, check box, value
// cell) and draws the row through the grid's painter. Items are counted by
// the list nodes that hold them and delete themselves with the last.
#pragma once

#include <memory>
#include <string>

#include "platform/window/Colour.h"
#include "platform/window/Geometry.h"
#include "propertygrid/GWCDeepIterator.h"

namespace platform::window {
class Canvas;
class Window;
}  // namespace platform::window

class GWCControl;
class GWCFeel;
class GWCPropertyValue;

class GWCPropertyItem {
 public:
  explicit GWCPropertyItem(int id);
  virtual ~GWCPropertyItem();
  GWCPropertyItem(const GWCPropertyItem&) = delete;
  GWCPropertyItem& operator=(const GWCPropertyItem&) = delete;

  using Rect = platform::window::Rect;
  using Point = platform::window::Point;

  // The rectangle of the name text within `row`.
  virtual Rect GetNameRect(const Rect& row, const GWCDeepIterator& it) const;
  virtual int GetIndent(const GWCDeepIterator& it) const;
  virtual Rect GetCheckBoxRect(const Rect& row, const GWCDeepIterator& it) const;
  // Draws the row through the painter.
  virtual void Draw(platform::window::Canvas& canvas, const Rect& row, const GWCDeepIterator& it);
  // True when the item set the cursor itself.
  virtual bool OnSetCursor(Point point, const Rect& row, const GWCDeepIterator& it);
  // A click on an enabled row.
  virtual void OnClick(Point point, const Rect& row, const GWCDeepIterator& it);

  // The 9 x 9 expand button.
  Rect GetGlyphRect(const Rect& row, const GWCDeepIterator& it) const;
  // From the value column to the right of the row.
  Rect GetValueRect(const Rect& row) const;
  // The name cell: from the margin to the name column.
  Rect GetNameCellRect(const Rect& row, const GWCDeepIterator& it) const;

  const std::string& GetName() const { return name_; }
  // Repaints the rows.
  void SetName(const std::string& name);
  const std::string& GetDescription() const { return description_; }
  void SetDescription(const std::string& description) { description_ = description; }
  int GetId() const { return id_; }

  GWCControl* GetControl() const { return control_; }
  void SetControl(GWCControl* control) { control_ = control; }
  GWCFeel* GetFeel() const { return feel_; }
  // A hot-link row never takes a feel.
  virtual void SetFeel(GWCFeel* feel) { feel_ = feel; }

  GWCPropertyValue* GetValue() const { return value_.get(); }
  void SetValue(std::unique_ptr<GWCPropertyValue> value);
  int GetValueKind() const;

  // The check box before the name stands for the enabled state, held in the
  // caller's bool.
  bool HasCheckBox() const { return checkBox_; }
  void SetCheckBox(bool* variable);
  bool* GetCheckVariable() const { return checkVariable_; }

  // The check variable when the check box is shown, else the enabled flag.
  bool IsEnabled() const;
  bool GetEnabledFlag() const { return enabled_; }
  void SetEnabled(const GWCDeepIterator& it, bool enabled, bool keep = false, bool bound = false);
  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  bool IsExpanded() const { return expanded_; }
  void SetExpanded(bool expanded) { expanded_ = expanded; }
  bool IsSelected() const { return selected_; }
  void SetSelected(bool selected) { selected_ = selected; }

  platform::window::Window* GetEditorWindow() const { return editorWindow_; }
  void SetEditorWindow(platform::window::Window* window) { editorWindow_ = window; }

  platform::window::Colour GetTextColor() const { return textColour_; }
  void SetTextColor(platform::window::Colour colour) { textColour_ = colour; }

  int GetLevel() const { return level_; }
  void SetLevel(int level) { level_ = level; }
  int GetRowSpan() const { return rowSpan_; }
  // Makes the grid lay its rows out again.
  void SetRowSpan(int span);

  // The value text becomes the children's texts joined by the separator and
  // a blank ("a; b; c").
  void SetValueFromChildren(const GWCDeepIterator& it);

  void AddRef() { ++references_; }
  void Release();

 protected:
  int ViewMode() const;
  int Margin() const;
  int RowHeight() const;

 private:
  bool enabled_ = true;
  bool visible_ = true;
  std::string name_;
  std::string description_;
  int id_;
  GWCControl* control_ = nullptr;
  GWCFeel* feel_ = nullptr;
  bool checkBox_ = false;
  bool* checkVariable_ = nullptr;
  bool selected_ = false;
  platform::window::Window* editorWindow_ = nullptr;
  std::unique_ptr<GWCPropertyValue> value_;
  platform::window::Colour textColour_;
  int references_ = 0;
  int level_ = 0;
  int rowSpan_ = 1;
  bool expanded_ = true;
};

class GWCCategoryItem : public GWCPropertyItem {
 public:
  // `caption` becomes the name; `image` indexes the category pictures, -1
  // for none.
  GWCCategoryItem(int id, const std::string& caption, int image);

  Rect GetNameRect(const Rect& row, const GWCDeepIterator& it) const override;
  Rect GetCheckBoxRect(const Rect& row, const GWCDeepIterator& it) const override;
  void Draw(platform::window::Canvas& canvas, const Rect& row, const GWCDeepIterator& it) override;

  int GetImage() const { return image_; }
  // A second text drawn in the value column.
  const std::string& GetCaption() const { return caption_; }
  void SetCaption(const std::string& caption) { caption_ = caption; }

 protected:
  // The name's right edge: the name column or the row's right.
  int NameRight(const Rect& row) const;
  // The category picture at the name's start; returns how far it moves the
  // name.
  int DrawImage(platform::window::Canvas& canvas, const Rect& row, const Rect& name);

 private:
  int image_;
  std::string caption_;
};

class GWCSubCategoryItem : public GWCCategoryItem {
 public:
  GWCSubCategoryItem(int id, const std::string& caption, int image);

  Rect GetNameRect(const Rect& row, const GWCDeepIterator& it) const override;
  int GetIndent(const GWCDeepIterator& it) const override;
  Rect GetCheckBoxRect(const Rect& row, const GWCDeepIterator& it) const override;
  void Draw(platform::window::Canvas& canvas, const Rect& row, const GWCDeepIterator& it) override;
};

// A row whose clicks are reported to the owner; it never takes a feel.
class GWCHotLinkItem : public GWCPropertyItem {
 public:
  using GWCPropertyItem::GWCPropertyItem;
  void SetFeel(GWCFeel*) override {}
};

bool IsCategoryItem(const GWCPropertyItem* item);
bool IsSubCategoryItem(const GWCPropertyItem* item);
bool IsHotLinkItem(const GWCPropertyItem* item);
// Whether a child of the item at `it` is visible.
bool HasVisibleChildren(const GWCDeepIterator& it);
