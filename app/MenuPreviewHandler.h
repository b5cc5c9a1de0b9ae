// Drives the preview pane: makes the preview page of the current document
// and shows it, while the pane can be seen, and walks the pane's history.
// The back and forward buttons follow the pane's history.
#pragma once

#include <boost/signals2/connection.hpp>
#include <functional>
#include <string>

class MainWindow;
class MenuPreviewView;

class MenuPreviewHandler {
 public:
  // Writes the preview page and answers its path.
  using Generator = std::function<std::string()>;

  MenuPreviewHandler(MenuPreviewView& view, MainWindow& window, Generator generate);

  // Generates the preview and shows it with a history entry of its own,
  // the browser's navigation sound silenced meanwhile; nothing while the
  // pane is not shown. A failure goes on to the caller.
  void Refresh();
  void GoBack();
  void GoForward();

 private:
  MenuPreviewView& view_;
  Generator generate_;
  boost::signals2::scoped_connection stateChanged_;
};
