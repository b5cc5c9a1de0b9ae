// An edit field painted on the canvas: UTF-8 text (indexes are byte offsets
// at character boundaries), a selection and a blinking caret, scrolling to
// keep the caret in view, the clipboard, undo and redo, margins and a
// password character. One line, or several separated by CR LF. A double
// click selects a word, a third click the line. What the user selects goes
// to the desktop's selection, and a middle click pastes the selection at
// the pointer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/Accessible.h"
#include "platform/window/Canvas.h"
#include "platform/window/Clock.h"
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
  // The caret: the end of the selection that moves, a byte offset.
  int Caret() const { return caret_; }
  // Replaces the selection as if typed.
  void ReplaceSel(const std::string& text);
  void Cut();
  void Copy();
  void Paste();
  void Clear();
  // Pastes the desktop's selection (PRIMARY) at the caret.
  void PasteSelection();
  // The user's changes, back and forth; a new text (SetText) forgets them.
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  void Undo();
  void Redo();
  // A key handed on by another window.
  bool HandleKey(const KeyEvent& event) { return OnKey(event); }

  std::optional<Rect> TextCaret() const override;
  void OnComposition(const Composition& composition) override;
  // Input methods read the text around the caret, never a password's, and
  // delete in it as typing does.
  std::optional<CaretText> TextAtCaret() const override;
  bool DeleteTypedText(int from, int to) override;
  // Screen readers: an entry holding the text (none of a password's).
  AccessibleSource* Accessibility() override;

 protected:
  // After the user changed the text; the default tells the parent.
  virtual void OnChange();
  // The field's background, and its text outside the selection.
  virtual Colour BackgroundColour() const;
  virtual Colour TextColour() const;

  bool OnCreate() override;
  bool OnKey(const KeyEvent& event) override;
  bool OnMouse(const MouseEvent& event) override;
  void OnPaint(Canvas& canvas, const Rect& dirty) override;
  bool OnEraseBackground(Canvas&) override { return true; }
  void OnSetFocus(Window* other) override;
  void OnKillFocus(Window* other) override;
  void OnSize(Size client) override;
  void OnTimer(int id) override;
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
  struct Snapshot {
    std::string text;
    int anchor;
    int caret;
  };
  std::vector<Line> Lines() const;
  int LineOf(int index, const std::vector<Line>& lines) const;
  std::string Shown() const;
  void ScrollToCaret();
  void Changed();
  // Replaces the selection; typed characters in a row undo as one.
  void Edit(const std::string& text, bool typed);
  void Restore(std::vector<Snapshot>& from, std::vector<Snapshot>& to);
  // Where a word starts before `index`, and where the next one starts.
  int WordLeft(int index) const;
  // Where Left (or Right) takes the caret: one whole character on screen.
  int StepOnScreen(bool right) const;
  int WordRight(int index) const;
  void SelectWordAt(Point p);
  // The user's selection becomes the desktop's (never a password's).
  void OfferSelection();
  // One line: a paste ends at the first line break.
  std::string Pasteable(std::string text) const;
  // The caret shows at once and blinks from now on.
  void RestartCaret();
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
  std::vector<Snapshot> undo_;
  std::vector<Snapshot> redo_;
  bool typing_ = false;  // the last change was a typed character
  bool caretShown_ = true;
  // An input method's text being composed at the caret.
  Composition composition_;
  // A double click's time and screen point: a click soon after is the third.
  std::optional<std::pair<Clock::TimePoint, Point>> doubleClick_;
  std::unique_ptr<AccessibleSource> accessibility_;
};

}  // namespace platform::window::controls
