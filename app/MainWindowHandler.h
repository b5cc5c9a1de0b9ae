// Carries out what the main window's tabs and buttons ask for: opening and
// saving menu files, a new or a sample menu, the tree's commands, and the
// ways of ending the run; and what the keyboard asks of the whole window:
// undo and redo of the menu's items, the clipboard in text fields. A
// command that fails says why in a message box captioned "Error" and
// leaves the program running. Nothing unsaved is given up without asking.
#pragma once

#include <boost/signals2/connection.hpp>
#include <string>

#include "app/MainWindow.h"

class MenuPreviewHandler;

class MainWindowHandler {
 public:
  explicit MainWindowHandler(MainWindow& window);
  ~MainWindowHandler();
  MainWindowHandler(const MainWindowHandler&) = delete;
  MainWindowHandler& operator=(const MainWindowHandler&) = delete;

  // The preview's handler, made after this one; not owned.
  void SetPreviewHandler(MenuPreviewHandler* handler) { preview_ = handler; }

  // The appearance tab refreshes the preview; every tab focuses its panel.
  void OnTab(const MainWindow::Tab& tab);
  void OnCommand(const MainWindow::Command& command);

  // The box of a failed save.
  static std::string SaveFailureText(const std::string& path, const std::string& reason);

  static constexpr const char* kSaveQuestion = "Save the changes to this menu?";
  // With unsaved changes, asks whether to save them: true when the run may
  // go on (nothing to save, saved, or discarded), false when the person
  // cancelled or the save failed.
  bool AskToSaveChanges();
  // The close button, Cancel and the window manager's close: asks about
  // unsaved changes, then ends the run with 1.
  void Close();
  // Saves where Done saves, asking for a place when the document has none;
  // false when cancelled or failed (the failure has been shown).
  bool Save();
  // The document's name and its unsaved mark, on the frame and the page:
  // "menu.tws * - Tarnwick".
  void UpdateTitle();
  std::string TitleText();

 private:
  void RunCommand(MainWindow::Command command);
  // Saves, applies the hand-over file again, generates, records where the
  // menu was saved in the hand-over file and quits with 0.
  void Finish();
  // Standalone, with no output folder in the document: asks for one and keeps
  // it there; false when the person cancelled.
  bool KnowOutputFolder();
  // Asks for the output page and keeps it in the document as the user's
  // choice; with `everythingThere` the menu's scripts and pictures go
  // beside it too. False when the person cancelled.
  bool ChooseOutputPage(bool everythingThere);
  // Where the document itself named its output, outside its own folder:
  // shows where the menu goes and asks once a run to write there, choose
  // another folder or cancel. False for a cancel.
  bool AgreeOutputPlace();
  void OpenDocumentFile(const std::string& path);
  // False when saving failed (the box has been shown).
  bool SaveDocumentFile(const std::string& path, bool anyExtension);
  // Before the document's own file is saved over: when another program or
  // designer changed it since this one read or wrote it, asks whether to
  // overwrite it, save under another name (`path` then changes and becomes
  // the document's file) or cancel. False for a cancel. Without a window
  // the question's answer is the safe one: nothing is overwritten.
  bool MayOverwrite(std::string& path);
  void RemoveAll();
  void Sample();
  void BindKeys();
  bool Undo(bool redo);
  bool EditCommand(DesignerCommand command);

  MainWindow& window_;
  MenuPreviewHandler* preview_ = nullptr;
  bool asking_ = false;
  bool placeAgreed_ = false;
  boost::signals2::scoped_connection tab_;
  boost::signals2::scoped_connection command_;
};
