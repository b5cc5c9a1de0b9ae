// The row window of the grid: it owns the item tree, lays the rows out,
// scrolls them line by line (a row may span several lines), shows the three
// view modes, keeps the selection, places the selected row's in-place editor,
// and turns the grid's registered messages into the owner's notifications.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/Accessible.h"
#include "platform/window/Font.h"
#include "platform/window/Window.h"
#include "propertygrid/GWCDeepIterator.h"
#include "propertygrid/GWCPainter.h"

class PropertiesCtrl;
class GWCPropertyItem;
class GWCToolTip;

class GWCPropertyList : public platform::window::Window, private platform::window::AccessibleSource {
 public:
  using Rect = platform::window::Rect;
  using Point = platform::window::Point;
  using Colour = platform::window::Colour;

  // Where a point lies on a row.
  static constexpr int HitNone = 1;
  static constexpr int HitSplitter = 22;
  static constexpr int HitGlyph = 23;
  static constexpr int HitValue = 24;
  static constexpr int HitCheckBox = 26;

  GWCPropertyList();
  ~GWCPropertyList() override;

  void SetOwner(PropertiesCtrl* owner) { owner_ = owner; }
  PropertiesCtrl* GetOwner() const { return owner_; }

  // The tree.
  GWCDeepIterator AddCategory(int id, const std::string& caption, int image = -1);
  GWCDeepIterator AddSubCategory(const GWCDeepIterator& parent, int id, const std::string& caption, int image = -1);
  GWCDeepIterator AddProperty(const GWCDeepIterator& parent, int id, const std::string& name, int kind, void* data,
                              const char* description);
  void RemoveAll();
  GWCDeepIterator Begin() const { return shown_->Begin(); }
  GWCDeepIterator End() const { return shown_->End(); }
  GWCDeepIterator FindItem(int id) const { return GWCDeepIterator::Find(*shown_, id); }
  GWCDeepIterator GetFirstRow() const { return shown_->FirstRow(); }
  GWCDeepIterator GetLastRow() const;
  GWCDeepIterator GetSelectedItem() const { return selected_; }
  GWCDeepIterator GetTopRow() const { return top_; }
  // Whether `it` names a row of the shown tree (walks the tree).
  bool Holds(const GWCDeepIterator& it) const;
  int GetTopLine() const { return topLine_; }

  // Rows on screen: four -1 fields when the row is not shown.
  Rect GetItemRect(const GWCDeepIterator& it);
  // Relative to the scroll position, also above and below the client area.
  Rect GetItemPosition(const GWCDeepIterator& it);
  GWCDeepIterator RowFromPoint(Point p, Rect* row = nullptr);
  int HitTest(Point p);

  // Layout.
  void SetNameColumnWidth(int width);
  int GetNameColumnWidth() const { return nameColumn_; }
  int CalcNameColumnWidth();
  void AutoSizeNameColumn();
  void ShowMargin(bool show);
  int GetMarginWidth() const { return margin_; }
  int GetRowHeight();
  virtual void CalcRowHeight();
  void SetFont(const platform::window::Font& font);
  const platform::window::Font& GetFont();

  void SetPainter(std::unique_ptr<GWCPainter> painter);
  GWCPainter* GetPainter() const { return painter_.get(); }
  void SetSelectionColor(Colour c) { selectionColour_ = c; }
  void SetBackgroundColor(Colour c);
  Colour GetSelectionColor() const { return selectionColour_; }
  Colour GetBackgroundColor() const { return backgroundColour_; }
  Colour GetLineColor() const { return lineColour_; }
  // Category names end at the name column.
  bool GetCategoryFlag() const { return categoryFlag_; }

  // Rows.
  void SetViewMode(int mode);
  int GetViewMode() const { return viewMode_; }
  void SelectItem(const GWCDeepIterator& it);
  void Expand(const GWCDeepIterator& it, bool expand);
  void EnableItem(const GWCDeepIterator& it, bool enable);
  void ShowItem(const GWCDeepIterator& it, bool visible);
  bool EnsureVisible(const GWCDeepIterator& it);
  std::intptr_t RefreshItem(const GWCDeepIterator& it);
  void SyncCompositeValue(const GWCDeepIterator& it);

  // The editor.
  void PlaceEditor(const GWCDeepIterator& it);
  void HideEditor();
  platform::window::Window* GetInPlaceControl() const;
  // The selected row's drop-down is open.
  bool IsDropDownOpen() const;

  void RecalcLayout();
  void ScrollToFit();
  // Counts again at the next use.
  void InvalidateCounts() {
    countsValid_ = false;
    positionValid_ = false;
  }
  int GetLineCount();

  virtual void OnItemEnabled(const GWCDeepIterator& it, bool enabled, bool bound);

  // Screen readers: a table with a row per shown row, which carries the
  // option's name and value, and in it a name cell and a value cell that
  // takes a new value as typed text.
  platform::window::AccessibleSource* Accessibility() override { return this; }

  // One scroll request, as the scroll bar makes them.
  void VScroll(platform::window::ScrollCode code, int position = 0);
  // A click that landed on the row tip.
  void ClickFromTip(const platform::window::MouseEvent& event);
  // The tip over a row whose name is cut; null until it is first needed.
  GWCToolTip* GetToolTip() const { return tip_.get(); }

 protected:
  bool OnCreate() override;
  void OnDestroy() override;
  void OnPaint(platform::window::Canvas& canvas, const Rect& dirty) override;
  bool OnEraseBackground(platform::window::Canvas&) override { return true; }
  void OnSize(platform::window::Size client) override;
  void OnShowWindow(bool shown) override;
  bool OnMouse(const platform::window::MouseEvent& event) override;
  bool OnKey(const platform::window::KeyEvent& event) override;
  void OnSetFocus(platform::window::Window* previous) override;
  void OnKillFocus(platform::window::Window* next) override;
  void OnCaptureChanged(platform::window::Window* gaining) override;
  void OnScroll(platform::window::ScrollBarKind bar, platform::window::ScrollCode code, int position) override;
  bool OnSetCursor(platform::window::Window* over, platform::window::HitArea hit,
                   platform::window::MouseAction action) override;
  bool PreTranslate(platform::window::InputMessage& message) override;
  std::intptr_t OnMessage(platform::window::MessageId id, std::intptr_t a, std::intptr_t b) override;
  void OnNonClientCalcSize(Rect& client) override;
  void OnNonClientPaint(platform::window::Canvas& canvas) override;

 private:
  platform::window::AccessibleNode AccessibleSelf() override;
  std::vector<platform::window::AccessibleNode> AccessibleNodes() override;
  bool AccessibleActivate(std::uintptr_t key) override;
  bool AccessibleFocus(std::uintptr_t key) override;
  bool AccessibleSetValue(std::uintptr_t key, const std::string& value) override;
  // The shown row whose item a key names (a row's, or one of its cells').
  GWCDeepIterator RowOfKey(std::uintptr_t key) const;

  GWCDeepIterator InsertItem(const GWCDeepIterator& parent, GWCPropertyItem* item);
  bool AncestorDisabled(const GWCDeepIterator& it) const;
  void CountRows();
  int RowSpanOf(const GWCDeepIterator& it) const;
  // The scroll position the top row stands for.
  int TopPosition();
  bool LineUpStep();
  bool LineDownStep();
  int ScrollMax() const;
  int ScrollPage() const;
  int ClientBottom() const { return ClientRect().bottom; }
  void Repaint();
  void RepaintOwner();
  // The row's rectangle only, when it shows.
  void RepaintRow(const GWCDeepIterator& it);
  bool ParentDisabled(const GWCDeepIterator& it) const;
  bool FocusInside() const;
  void KeyUp();
  void KeyDown();
  void KeyPageUp();
  void KeyPageDown();
  void KeyHome();
  void KeyEnd();
  void Click(const platform::window::MouseEvent& event);
  void DoubleClick(const platform::window::MouseEvent& event);
  void ToggleCheck(const GWCDeepIterator& it);
  void BuildFlatList();
  void SynthesiseClick(Point screen);
  void SynthesiseEnter();
  // Shows the whole name of the row under `p` when the name column cuts it.
  void UpdateToolTip(Point p);

  PropertiesCtrl* owner_ = nullptr;
  GWCItemList tree_;
  GWCItemList flat_;
  GWCItemList* shown_ = &tree_;
  GWCDeepIterator selected_;
  GWCDeepIterator top_;
  std::optional<platform::window::Font> font_;
  int margin_ = 16;
  int rowHeight_ = -1;
  int nameColumn_ = 150;
  bool splitterDragging_ = false;
  int viewMode_ = 1;
  platform::window::WindowHandle inPlace_;
  Colour lineColour_ = Colour::Rgb(0xC0, 0xC0, 0xC0);
  Colour selectionColour_ = Colour::Rgb(10, 36, 106);
  Colour backgroundColour_ = Colour::Rgb(255, 255, 255);
  int rowCount_ = 0;
  int lineCount_ = 0;
  int topLine_ = 1;
  bool countsValid_ = false;
  int position_ = 0;
  bool positionValid_ = false;
  std::unique_ptr<GWCPainter> painter_;
  bool synchronising_ = false;
  bool categoryFlag_ = true;
  std::unique_ptr<GWCToolTip> tip_;
};
