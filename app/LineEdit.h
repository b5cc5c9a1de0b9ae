// A one-line text box laid over a page's text input. It shows the input's
// value with a caret, and keys typed into it travel through the page to the
// input first, so that handlers on the input see them before the box edits
// (the box edits as the key comes back up from the input). Text is UTF-8,
// as the page keeps it. No selection and no clipboard: the program's only
// text input is the skin browser's search box.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/html/Element.h"
#include "platform/html/PageHost.h"
#include "platform/window/Window.h"

class LineEdit : public platform::window::Window {
 public:
  LineEdit();
  ~LineEdit() override;

  // A hidden child window of `host`, the window that shows the page.
  bool Create(platform::window::Window& host, int id = 0);
  // Puts the box on the text input `element`: the answer to the element's
  // request for a control. From then on the box shows and edits the
  // element's value.
  std::shared_ptr<platform::html::EmbeddedControl> Bind(const platform::html::ElementPtr& element);

  const std::string& GetText() const { return text_; }
  // A byte offset into the text, always at the start of a character.
  std::size_t GetCaret() const { return caret_; }
  // One key of the box's own, by the page's key command (down, up,
  // character) and code: characters from the blank on insert at the caret;
  // Backspace, Delete, Left, Right, Home and End. True when it was one.
  bool Edit(unsigned command, unsigned code);

 protected:
  void OnPaint(platform::window::Canvas& canvas, const platform::window::Rect& dirty) override;
  bool OnMouse(const platform::window::MouseEvent& event) override;
  bool OnKey(const platform::window::KeyEvent& event) override;
  void OnSetFocus(platform::window::Window* other) override;
  void OnKillFocus(platform::window::Window* other) override;

 private:
  class Binding;

  // The element's value was set by the page.
  void TakeValue(const std::string& value);
  std::size_t PreviousCharacter(std::size_t at) const;
  std::size_t NextCharacter(std::size_t at) const;
  int TextWidth(std::size_t bytes) const;

  std::string text_;
  std::size_t caret_ = 0;
  int scroll_ = 0;  // pixels of the text scrolled out to the left
  std::weak_ptr<platform::html::Element> element_;
};
