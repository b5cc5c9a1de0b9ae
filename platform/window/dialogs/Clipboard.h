// The clipboard, for text only, which is UTF-8 on both sides. In memory until a
// screen clipboard is installed, so that tests and batch runs keep their
// copies to themselves.
//
// Two boards: the clipboard that Cut, Copy and Paste use, and the
// selection of the X desktop (PRIMARY), which takes whatever text the user
// selects and which a middle click pastes.
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace platform::window::desktop {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual bool HasText() = 0;
  // Nothing when the clipboard holds no text.
  virtual std::optional<std::string> Text() = 0;
  // False when the text could not be put on the clipboard.
  virtual bool SetText(const std::string& text) = 0;
};

class MemoryClipboard : public Clipboard {
 public:
  bool HasText() override;
  std::optional<std::string> Text() override;
  bool SetText(const std::string& text) override;

 private:
  std::mutex lock_;
  std::optional<std::string> text_;
};

enum class Board { Clipboard, Primary };

// The board in force (a process-wide MemoryClipboard of its own for each
// board until one is installed).
Clipboard& CurrentClipboard(Board board = Board::Clipboard);

// Installs a clipboard as one board for the lifetime of the object and
// restores the previous one afterwards. The clipboard must outlive the
// object.
class ScopedClipboard {
 public:
  explicit ScopedClipboard(Clipboard& clipboard, Board board = Board::Clipboard);
  ~ScopedClipboard();
  ScopedClipboard(const ScopedClipboard&) = delete;
  ScopedClipboard& operator=(const ScopedClipboard&) = delete;

 private:
  Board board_;
  Clipboard* previous_;
};

}  // namespace platform::window::desktop
