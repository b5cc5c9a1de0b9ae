// Carries out what the main window's tabs and buttons ask for: opening and
// saving menu files, a new or a sample menu, the tree's commands, and the
// three ways of ending the run. A command that fails says why in a message
// box captioned "Error" and leaves the program running.
#pragma once

#include <boost/signals2/connection.hpp>
#include <string>

#include "app/MainWindow.h"

class MenuPreviewHandler;

class MainWindowHandler {
 public:
  explicit MainWindowHandler(MainWindow& window);

  // The preview's handler, made after this one; not owned.
  void SetPreviewHandler(MenuPreviewHandler* handler) { preview_ = handler; }

  // The appearance tab refreshes the preview; every tab focuses its panel.
  void OnTab(const MainWindow::Tab& tab);
  void OnCommand(const MainWindow::Command& command);

  // The box of a failed save.
  static std::string SaveFailureText(const std::string& path, const std::string& reason);

 private:
  void RunCommand(MainWindow::Command command);
  // Saves, applies the hand-over file again, generates, records where the
  // menu was saved in the hand-over file and quits with 0.
  void Finish();
  // Standalone, with no output folder in the document: asks for one and keeps
  // it there; false when the person cancelled.
  bool KnowOutputFolder();
  void OpenDocumentFile(const std::string& path);
  // False when saving failed (the box has been shown).
  bool SaveDocumentFile(const std::string& path, bool anyExtension);
  void RemoveAll();
  void Sample();

  MainWindow& window_;
  MenuPreviewHandler* preview_ = nullptr;
  boost::signals2::scoped_connection tab_;
  boost::signals2::scoped_connection command_;
};
