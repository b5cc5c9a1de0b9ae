// An edit field painted on the canvas: text in the code page of the canvas
// (one byte a character), a selection and a caret, scrolling to keep the
// caret in view, the clipboard, margins and a password character. One line,
// or several separated by CR LF.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/window/Canvas.h"
#include "platform/window/Font.h"
#include "platform/window/Window.h"

namespace platform::window::controls {

class EditControl : public Window {
 public:
  // Notification codes to the parent.
  static constexpr int kChange = 0x300;

  EditControl();

  void SetFont(const Font& font, bool redraw = true);
  const Font& GetFont() const { return font_; }
  // The left margin an edit has in `font` by default.
  static int DefaultMargin(const Font& font);
  void SetMargins(int left, int right);
  int LeftMargin() const { return leftMargin_; }
  // 0: the text is shown as it is.
  void SetPasswordChar(char c);
  // Several lines: Enter (or Ctrl+Enter, as the owner decides) breaks the
  // line, Up and Down move between lines.
  void SetMultiLine(bool multiLine) { multiLine_ = multiLine; }
  bool IsMultiLine() const { return multiLine_; }
  char PasswordChar() const { return passwordChar_; }

  void SetText(std::string text) override;
  // Byte offsets; the end may lie before the start (the caret is at the end).
  void SetSel(int start, int end);
  std::pair<int, int> GetSel() const;
  // Replaces the selection as if typed.
  void ReplaceSel(const std::string& text);
  void Cut();
  void Copy();
  void Paste();
  void Clear();
  // A key handed on by another window.
  bool HandleKey(const KeyEvent& event) { return OnKey(event); }

 protected:
  // After the user changed the text; the default tells the parent.
  virtual void OnChange();
  // The field's background, and its text outside the selection.
  virtual Colour BackgroundColour() const;
  virtual Colour TextColour() const;

  bool OnKey(const KeyEvent& event) override;
  bool OnMouse(const MouseEvent& event) override;
  void OnPaint(Canvas& canvas, const Rect& dirty) override;
  bool OnEraseBackground(Canvas&) override { return true; }
  void OnSetFocus(Window* other) override;
  void OnKillFocus(Window* other) override;
  void OnSize(Size client) override;
  std::intptr_t OnMessage(MessageId id, std::intptr_t a, std::intptr_t b) override;

  // Where the caret at byte `index` stands, in client coordinates.
  int XOfIndex(int index) const;
  int YOfIndex(int index) const;
  int IndexAt(Point p) const;

 private:
  struct Line {
    int start;
    int end;  // before the line break
  };
  std::vector<Line> Lines() const;
  int LineOf(int index, const std::vector<Line>& lines) const;
  std::string Shown() const;
  void ScrollToCaret();
  void Changed();
  int Width(std::string_view text) const;

  Font font_;
  Canvas measure_;
  int leftMargin_ = 1;
  int rightMargin_ = 1;
  char passwordChar_ = 0;
  int anchor_ = 0;
  int caret_ = 0;
  int scroll_ = 0;   // pixels of text left of the margin
  int scrollY_ = 0;  // pixels of lines above the top
  bool multiLine_ = false;
  bool selecting_ = false;
};

}  // namespace platform::window::controls
