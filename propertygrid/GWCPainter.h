// Every drawing of the grid that is not a value's text goes through one
// replaceable painter: backgrounds, lines, selection fills, names, glyphs,
// check boxes, buttons, the description pane and the toolbar band.
#pragma once

#include <string>

#include "platform/window/Colour.h"
#include "platform/window/Geometry.h"

namespace platform::window {
class Canvas;
class Theme;
class Window;
}  // namespace platform::window

class GWCControl;
class GWCDeepIterator;

// Themed drawing of the tree glyph, check box, radio button, push button and
// drop-down button, in the look of the desktop's theme where the display
// offers one. The program carries its manifest; without it, or without a
// theme, every operation answers that it drew nothing, and the painter falls
// back to the classic look.
class UxThemeWrapper {
 public:
  UxThemeWrapper();

  // The window whose look is drawn.
  void SetWindow(platform::window::Window* window);

  bool DrawTreeGlyph(platform::window::Canvas& canvas, const platform::window::Rect& r, bool collapsed);
  bool DrawCheckBox(platform::window::Canvas& canvas, const platform::window::Rect& r, bool checked, bool enabled);
  bool DrawRadioButton(platform::window::Canvas& canvas, const platform::window::Rect& r, bool checked, bool enabled);
  bool DrawPushButton(platform::window::Canvas& canvas, const platform::window::Rect& r, bool pressed);
  bool DrawDropDownButton(platform::window::Canvas& canvas, const platform::window::Rect& r, bool pressed);

  // The bullet (byte 149, which shows as the Windows-1252 bullet) when themed, else '*'.
  char GetPasswordChar() const;

  bool HasManifest() const { return manifest_; }
  // For tests: as if a manifest were present or not.
  void SetManifest(bool present) { manifest_ = present; }

 private:
  enum Class { kTree, kCombo, kButton, kClasses };
  // The look of a class; null when not themed.
  platform::window::Theme* Open(Class c);

  platform::window::Window* window_ = nullptr;
  bool manifest_ = true;
  bool xp_ = true;  // the system is always recent enough
};

class GWCPainter {
 public:
  using Canvas = platform::window::Canvas;
  using Rect = platform::window::Rect;
  using Colour = platform::window::Colour;

  GWCPainter() = default;
  virtual ~GWCPainter() = default;
  GWCPainter(const GWCPainter&) = delete;
  GWCPainter& operator=(const GWCPainter&) = delete;

  virtual void SetOwner(GWCControl* owner) { owner_ = owner; }
  virtual Colour GetBackgroundColor() const;
  virtual void DrawBackground(Canvas& canvas, const Rect& r);
  virtual void DrawFrame(Canvas& canvas, const Rect& window);
  virtual void DrawMargin(Canvas& canvas, const Rect& r);
  virtual void DrawDescriptionBackground(Canvas& canvas, const Rect& r);
  virtual void DrawSplitter(Canvas& canvas, int left, int top, int right);
  virtual void DrawDescription(Canvas& canvas, const Rect& r, const GWCDeepIterator& it);
  virtual void DrawCategorySelection(Canvas& canvas, const Rect& r, const GWCDeepIterator& it);
  virtual void DrawBoldName(Canvas& canvas, const Rect& r, const GWCDeepIterator& it);
  virtual void DrawCategoryCaption(Canvas& canvas, const Rect& r, const GWCDeepIterator& it);
  virtual void DrawSubCategorySelection(Canvas& canvas, const Rect& r, const GWCDeepIterator& it);
  virtual void DrawSubCategoryName(Canvas& canvas, const Rect& r, const GWCDeepIterator& it);
  virtual void DrawSubCategoryCaption(Canvas& canvas, const Rect& r, const GWCDeepIterator& it);
  // In the first line of the row only.
  virtual void DrawName(Canvas& canvas, const Rect& r, const GWCDeepIterator& it);
  virtual void DrawNameBackground(Canvas& canvas, const Rect& r, const GWCDeepIterator& it);
  // The fills DrawNameBackground and DrawSubCategorySelection draw, so that
  // a selected name's text can be made to stand out on them.
  virtual Colour GetNameBackgroundColor(const GWCDeepIterator& it) const;
  virtual Colour GetSubCategorySelectionColor(const GWCDeepIterator& it) const;
  // The selection text colour, or black or white where it would not stand
  // out on `background`.
  static Colour SelectedTextOn(Colour background);
  virtual void DrawGlyph(Canvas& canvas, const Rect& row, const GWCDeepIterator& it);
  virtual void DrawGridLines(Canvas& canvas, const Rect& row, const Rect& name, const GWCDeepIterator& it);
  virtual void DrawCheckBox(Canvas& canvas, const Rect& r, bool checked, bool enabled);
  virtual void DrawRadioButton(Canvas& canvas, const Rect& r, bool checked, bool enabled);
  virtual void DrawPushButton(Canvas& canvas, const Rect& r, bool pressed);
  virtual void DrawDropDownButton(Canvas& canvas, const Rect& r, bool pressed);
  // The client area of the list window within its window rectangle.
  virtual Rect GetClientArea(const Rect& proposed);
  virtual Rect GetListRect();
  virtual Rect GetContentRect();
  virtual bool DividesTopLevelRows() const { return true; }
  virtual void DrawToolbarBackground(Canvas& canvas, const Rect& r);
  virtual void DrawToolbarEdge(Canvas& canvas, int left, int top, int right, int bottom);
  virtual char GetPasswordChar() const { return theme_.GetPasswordChar(); }

  GWCControl* GetOwner() const { return owner_; }
  UxThemeWrapper& Theme() { return theme_; }

 protected:
  // Whether the selected look is the active one: the focus is on the
  // control or inside it.
  bool FocusWithin() const;
  // A name or caption, bold or not, single line, centred, with an ellipsis.
  void DrawLabel(Canvas& canvas, const Rect& r, const std::string& text, bool bold);

 private:
  GWCControl* owner_ = nullptr;
  UxThemeWrapper theme_;
};

class GWCDefaultPainter : public GWCPainter {
 public:
  void DrawBackground(Canvas& canvas, const Rect& r) override;
  void DrawMargin(Canvas& canvas, const Rect& r) override;
  void DrawDescriptionBackground(Canvas& canvas, const Rect& r) override;
  void DrawSplitter(Canvas& canvas, int left, int top, int right) override;
  void DrawCategorySelection(Canvas& canvas, const Rect& r, const GWCDeepIterator& it) override;
  void DrawSubCategorySelection(Canvas& canvas, const Rect& r, const GWCDeepIterator& it) override;
  void DrawToolbarBackground(Canvas& canvas, const Rect& r) override;
  void DrawToolbarEdge(Canvas& canvas, int left, int top, int right, int bottom) override;
};
