// A list of text lines of one fixed height with a vertical scroll bar and one
// selected line, drawn line by line by a virtual DrawItem.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/window/Font.h"
#include "platform/window/Window.h"

class ListBoxControl : public platform::window::Window {
 public:
  using Colour = platform::window::Colour;
  using Point = platform::window::Point;
  using Rect = platform::window::Rect;

  // Notification to the parent when a click changed the selection.
  static constexpr int kSelChange = 1;

  ListBoxControl();

  void SetFont(const platform::window::Font& font);
  const platform::window::Font& GetFont() const { return font_; }

  int AddString(const std::string& text);
  void ResetContent();
  int GetCount() const { return static_cast<int>(lines_.size()); }
  // -1: none.
  int GetCurSel() const { return selected_; }
  // Scrolls the line into view; -1 clears the selection.
  void SetCurSel(int index);
  std::string GetText(int index) const;
  // The first line after `start` (wrapping round to it) whose text is `text`,
  // compared byte by byte; -1 when none is.
  int FindStringExact(int start, const std::string& text) const;
  int GetItemHeight();
  int GetTopIndex() const { return top_; }
  void SetTopIndex(int index);
  // The line nearest to a client point, and whether the point lies outside
  // the lines.
  std::pair<int, bool> ItemFromPoint(Point p);
  // Lines that fit the client area.
  int VisibleLines();
  // A key or a wheel turn handed on by the window that has the focus.
  bool HandleKey(const platform::window::KeyEvent& event) { return OnKey(event); }
  bool HandleMouse(const platform::window::MouseEvent& event) { return OnMouse(event); }

 protected:
  // The height of every line; the default is the font's height.
  virtual int MeasureItem();
  virtual void DrawItem(platform::window::Canvas& canvas, int index, const Rect& r, bool selected);
  // The colour behind the lines.
  virtual Colour BackgroundColour();

  void OnPaint(platform::window::Canvas& canvas, const Rect& dirty) override;
  bool OnEraseBackground(platform::window::Canvas&) override { return true; }
  bool OnMouse(const platform::window::MouseEvent& event) override;
  bool OnKey(const platform::window::KeyEvent& event) override;
  void OnScroll(platform::window::ScrollBarKind bar, platform::window::ScrollCode code, int position) override;
  void OnSize(platform::window::Size client) override;

  void UpdateScrollBar();

 private:
  platform::window::Font font_;
  std::vector<std::string> lines_;
  int selected_ = -1;
  int top_ = 0;
  int itemHeight_ = -1;
};
