#include "platform/window/gtk/GtkTextClipboard.h"

#include <gtk/gtk.h>

#include "platform/text/Utf8.h"
#include "platform/window/WindowSystem.h"

namespace platform::window::desktop {
namespace {

GtkClipboard* BoardOf(Board board) {
  return gtk_clipboard_get(board == Board::Primary ? GDK_SELECTION_PRIMARY : GDK_SELECTION_CLIPBOARD);
}

}  // namespace

bool GtkTextClipboard::HasText() {
  GtkClipboard* board = BoardOf(board_);
  // The wait for another program runs the loop: the keys typed after a
  // paste wait for it.
  std::optional<WindowSystem::InputHold> hold;
  if (WindowSystem* system = WindowSystem::Current()) hold.emplace(*system);
  return board != nullptr && gtk_clipboard_wait_is_text_available(board);
}

std::optional<std::string> GtkTextClipboard::Text() {
  GtkClipboard* board = BoardOf(board_);
  if (board == nullptr) return std::nullopt;
  // The wait for another program runs the loop: the keys typed after a
  // paste wait for it.
  std::optional<WindowSystem::InputHold> hold;
  if (WindowSystem* system = WindowSystem::Current()) hold.emplace(*system);
  gchar* utf8 = gtk_clipboard_wait_for_text(board);
  if (utf8 == nullptr) return std::nullopt;
  std::string text = text::RepairUtf8(utf8);
  g_free(utf8);
  return text;
}

bool GtkTextClipboard::SetText(const std::string& text) {
  GtkClipboard* board = BoardOf(board_);
  if (board == nullptr) return false;
  const std::string utf8 = text::RepairUtf8(text);
  if (utf8.size() > static_cast<std::size_t>(G_MAXINT)) return false;
  gtk_clipboard_set_text(board, utf8.data(), static_cast<gint>(utf8.size()));
  return true;
}

}  // namespace platform::window::desktop
