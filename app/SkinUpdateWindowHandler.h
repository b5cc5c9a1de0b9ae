// Drives the skin update window from the scheme importer: shows what the
// scan found, runs the import on a thread of its own when the person agrees,
// shows its progress while the designer stays usable, and hides the window
// when it ends.
//
// The importer reports on its worker threads. Nothing of the window is
// touched there: every change is handed to the GUI thread, and hiding is a
// message posted to the window. Waiting for the import (cancel, and this
// object going away) keeps the GUI thread's loop running, so that work the
// import hands to the GUI thread, such as its snapshots, can still be done.
#pragma once

#include <atomic>
#include <boost/signals2/connection.hpp>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/SkinUpdateWindow.h"
#include "platform/window/WindowHandle.h"

class SchemeImporter;

class SkinUpdateWindowHandler {
 public:
  // Made on the GUI thread. Connects the window's commands and visibility
  // (`mainWindow`, which may be null, is disabled while the window asks, and
  // usable again once the import runs)
  // and the importer's UpdatesFound, ImportProgress, ImportFinished and
  // ScanCancelled.
  SkinUpdateWindowHandler(SkinUpdateWindow& window, platform::window::Window* mainWindow, SchemeImporter& importer);
  // A running import is cancelled and waited for: it stops after the scheme
  // it is storing.
  ~SkinUpdateWindowHandler();
  SkinUpdateWindowHandler(const SkinUpdateWindowHandler&) = delete;
  SkinUpdateWindowHandler& operator=(const SkinUpdateWindowHandler&) = delete;

  // "button_yes" imports, "button_later" hides and lets a running import go
  // on, "button_cancel" stops the import, waits for it and hides.
  void OnCommand(SkinUpdateWindow::Command command);

  // The importer's reports (connected here already); any thread.
  void OnUpdatesFound(int newCount, int updatedCount) { ShowFound(core_, newCount, updatedCount); }
  void OnImportProgress(const std::string& name, int current, int total) {
    ShowProgress(core_, name, current, total);
  }
  void OnImportFinished() { RequestHiding(core_); }
  void OnScanCancelled() { RequestHiding(core_); }

  // An import thread was started and has not ended.
  bool IsImporting() const;

  // The messages, as HTML. `name` is UTF-8.
  // `skipped` names the scheme files the scan left out as unreadable.
  static std::string FoundText(int newCount, int updatedCount, const std::vector<std::string>& skipped = {});
  static std::string ProgressText(const std::string& name, int current, int total);

 private:
  struct Core;

  // Any thread; they reach the handler only through the core, which
  // outlives it.
  static void ShowFound(const std::shared_ptr<Core>& core, int newCount, int updatedCount);
  static void ShowProgress(const std::shared_ptr<Core>& core, const std::string& name, int current, int total);
  // Posts the hiding message to the window while the main window exists.
  static void RequestHiding(const std::shared_ptr<Core>& core);

  // GUI thread: the window's handle, for the hiding message.
  void TrackWindow();
  void StartImport();
  // Waits for the import thread to end while the GUI thread's loop runs.
  void WaitForImport();

  SkinUpdateWindow& window_;
  SchemeImporter& importer_;
  std::shared_ptr<Core> core_;
  std::thread import_;
  std::shared_ptr<std::atomic<bool>> importEnded_;
  std::vector<boost::signals2::scoped_connection> connections_;
};
