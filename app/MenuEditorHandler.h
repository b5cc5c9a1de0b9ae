// Connects the structure tree to the rest of the program: a rotate request
// turns the skin, edits of the tree mark the document changed, a new
// selection updates the main window's buttons, and Tab moves on to the item
// grid. Document changes refresh the tree.
#pragma once

#include <boost/signals2/connection.hpp>

class MainWindow;

class MenuEditorHandler {
 public:
  // The item grid's row that Tab selects when none is.
  static constexpr int kFirstItemRow = 2;

  explicit MenuEditorHandler(MainWindow& window);

  void OnDocumentChanged();
  void OnRotate();
  void OnSelectionChanged();
  void OnStructureChanged();
  void OnTabKey();

 private:
  MainWindow& window_;
  boost::signals2::scoped_connection rotate_;
  boost::signals2::scoped_connection selection_;
  boost::signals2::scoped_connection structure_;
  boost::signals2::scoped_connection tab_;
};
