// The property grid: a window that frames the row window between an optional
// toolbar band and an optional description pane, holds the editor kinds
// (feels), and tells the program of everything that happens to the rows
// through virtual operations. Pages derive from it; a page that overrides
// the notifications destroys the window in its own destructor, so that an
// open editor's last commit still reaches the page.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/graphics/Surface.h"
#include "platform/window/Window.h"
#include "propertygrid/GWCControl.h"
#include "propertygrid/GWCDeepIterator.h"
#include "propertygrid/GWCPropertyList.h"

class GWCFeel;
class GWCListBox;
class GWCPropertyValue;
class GWCValueType;

class PropertiesCtrl : public platform::window::Window, public GWCControl {
 public:
  using Rect = platform::window::Rect;
  using Point = platform::window::Point;
  using Colour = platform::window::Colour;

  static constexpr int kToolbarHeight = 28;
  static constexpr int kMinDescriptionHeight = 25;
  static constexpr int kSplitterHeight = 6;
  // The window id of the row window.
  static constexpr int kListWindowId = 1;

  PropertiesCtrl();
  ~PropertiesCtrl() override;

  // Makes the window (and the row window in it).
  bool Create(std::uint32_t style, const Rect& rect, platform::window::Window* parent, int id);

  // The tree; iterators come back by value.
  GWCDeepIterator AddCategory(int id, const std::string& caption, int image = -1);
  GWCDeepIterator AddSubCategory(const GWCDeepIterator& parent, int id, const std::string& caption, int image = -1);
  GWCDeepIterator AddProperty(const GWCDeepIterator& parent, int id, const std::string& name, int kind,
                              void* data = nullptr, const char* description = nullptr);
  void RemoveAll();
  GWCDeepIterator FindItem(int id) const;
  GWCDeepIterator Begin() const;
  GWCDeepIterator End() const;
  GWCDeepIterator GetFirstRow() const;
  GWCDeepIterator GetLastRow() const;
  GWCDeepIterator GetSelectedItem() const;
  void SelectItem(const GWCDeepIterator& it);
  Rect GetItemRect(const GWCDeepIterator& it);
  void RefreshItem(const GWCDeepIterator& row) override;
  bool HasVisibleChildren(const GWCDeepIterator& it) const;
  void AutoSizeNameColumn();
  void SetPainter(std::unique_ptr<GWCPainter> painter);
  void ShowMargin(bool show);

  // Bands.
  void ShowToolbar(bool show);
  void ShowDescription(bool show);
  // Returns the height kept.
  int SetDescriptionHeight(int height);
  int GetDescriptionHeight() const { return descriptionHeight_; }
  bool IsToolbarShown() const { return toolbarShown_; }
  bool IsDescriptionShown() const { return descriptionShown_; }

  // Editor kinds.
  GWCFeel* GetFeel(const std::string& name) const;
  void AddFeel(const char* name, std::unique_ptr<GWCFeel> feel);
  const std::map<std::string, std::unique_ptr<GWCFeel>>& Feels() const { return feels_; }
  GWCFeel* GetDefaultFeel() const { return defaultFeel_; }

  // The process-wide value types.
  static void RegisterValueType(GWCValueType* type);
  static void UnregisterValueType(GWCValueType* type);
  std::unique_ptr<GWCPropertyValue> CreateValue(int datum, int kind, void* data);

  GWCPropertyList* GetListWindow() const { return list_.get(); }

  // What items, values and painters ask.
  int GetViewMode() const override;
  int GetNameColumnWidth() const override;
  int GetMarginWidth() const override;
  int GetRowHeight() override;
  Colour GetLineColor() const override;
  Colour GetSelectionColor() const override;
  Colour GetBackgroundColor() const override;
  const platform::window::Font& GetFont() override;
  GWCPainter* GetPainter() const override;
  bool DrawImage(int index, platform::window::Canvas& canvas, int x, int y) override;
  bool CategoriesDivided() const override;
  bool HasFocusWithin() const override;
  Rect GetListRect() const override;
  void ItemEnabled(const GWCDeepIterator& row, bool enabled, bool bound) override;
  void InvalidateRows() override;
  void RowsChanged() override;

  // Notifications, in the order of the grid's table; the defaults do
  // nothing unless said.
  virtual void OnPropertyExpanded(GWCDeepIterator it, bool expanded);
  virtual void OnPropertyEnabled(GWCDeepIterator it, bool enabled, bool bound);
  virtual void OnPropertyChanged(GWCDeepIterator it);
  virtual void OnPropertyBeginEdit(GWCDeepIterator it);
  virtual bool OnPropertyButtonClicked(GWCDeepIterator it);
  virtual void OnPropertyButtonBkgClicked(GWCDeepIterator it);
  virtual void OnViewModeChanged();
  virtual void OnSelectionChanged(GWCDeepIterator it);
  virtual void OnInPlaceShow(platform::window::Window* control, GWCDeepIterator selected);
  virtual void OnHotLinkClicked(GWCDeepIterator it);
  virtual GWCListBox* OnRequestListBox(GWCDeepIterator it);
  // Steps the value: numbers by `delta`, booleans and options through their
  // choices.
  virtual void OnPropertyUpDown(GWCDeepIterator it, int delta);
  virtual Rect GetToolbarRect() const;
  virtual Rect GetDescriptionRect() const;
  // True takes a key the row window would offer the in-place editor.
  virtual bool HandlesKey(int key);
  virtual void OnInitControl();
  virtual bool CanMultiSelect(GWCDeepIterator candidate, GWCDeepIterator anchor);

 protected:
  bool OnCreate() override;
  void OnDestroy() override;
  void OnPaint(platform::window::Canvas& canvas, const Rect& dirty) override;
  bool OnEraseBackground(platform::window::Canvas&) override { return true; }
  void OnSize(platform::window::Size client) override;
  bool OnMouse(const platform::window::MouseEvent& event) override;
  void OnSetFocus(platform::window::Window* previous) override;
  void OnCaptureChanged(platform::window::Window* gaining) override;
  bool OnSetCursor(platform::window::Window* over, platform::window::HitArea hit,
                   platform::window::MouseAction action) override;
  std::intptr_t OnMessage(platform::window::MessageId id, std::intptr_t a, std::intptr_t b) override;

 private:
  bool CreateListWindow();
  void MoveList();
  Rect ButtonRect(int which) const;
  void DrawToolbar(platform::window::Canvas& canvas);
  void DrawDescriptionPane(platform::window::Canvas& canvas);
  bool InSplitterGrip(Point p) const;

  std::unique_ptr<GWCPropertyList> list_;
  bool createdByCreate_ = false;
  std::map<std::string, std::unique_ptr<GWCFeel>> feels_;
  platform::graphics::Surface categorizedPicture_;
  platform::graphics::Surface sortedPicture_;
  bool descriptionShown_ = false;
  int descriptionHeight_ = 40;
  bool toolbarShown_ = false;
  GWCFeel* defaultFeel_ = nullptr;
  bool splitterDragging_ = false;
  bool firstHot_ = false;
  bool secondHot_ = false;
  int nextFeelId_ = 1;
};
