// Runs the skin browser: asks the skin gallery page by page for the search
// text, fills the grid and the pager, keeps the chosen skin across pages,
// marks and unmarks favourites, and puts the chosen skin on the menu
// document. GUI thread only.
#pragma once

#include <boost/signals2/connection.hpp>
#include <string>
#include <vector>

#include "app/SkinBrowserWindow.h"
#include "platform/window/WindowHandle.h"
#include "skins/Skin.h"

class SkinApplier;
class SkinRepository;
namespace Menu {
class Document;
}

class SkinBrowserWindowHandler {
 public:
  static constexpr const char* kFavoriteTag = "favorite";

  // Holds everything by reference. `mainWindow` (may be null) is disabled
  // while the browser shows. Has the window load its style sheets.
  SkinBrowserWindowHandler(SkinBrowserWindow& window, platform::window::Window* mainWindow,
                           SkinRepository& repository, SkinApplier& applier, Menu::Document& document);
  ~SkinBrowserWindowHandler();
  SkinBrowserWindowHandler(const SkinBrowserWindowHandler&) = delete;
  SkinBrowserWindowHandler& operator=(const SkinBrowserWindowHandler&) = delete;

  // Centres and shows the browser over the disabled main window; the first
  // time it lists all skins, later it shows the last query as it was.
  void Show();
  // Hides the browser and enables the main window.
  void Close();

  // Reads the current page of the skins that match `text` (all skins for
  // empty text, otherwise skins by tags), and fills the grid and the pager.
  // Another text starts at page 1. Failures of the gallery are thrown; the
  // busy indicator goes off either way.
  void Query(const std::string& text);

  void OnCommand(SkinBrowserWindow::Command command);
  void OnSelected(int index);
  void OnIcon(SkinGrid::Icon icon, int index);

  int GetOffset() const { return offset_; }
  int GetTotal() const { return total_; }
  int GetPageSize() const { return pageSize_; }
  const std::string& GetQueryText() const { return query_; }
  const std::vector<Skin>& GetSkins() const { return skins_; }
  const std::string& GetSelectedGuid() const { return selectedGuid_; }

 private:
  // Slots of the window's signals: failures are shown, never thrown back
  // into the window.
  template <class F>
  void Reported(F&& action);
  void OnPageSizeChanged(int pageSize);
  void OnPageChanged(int page);
  void RunQuery(const std::string& text);
  void ReadPage();
  void FillGrid();
  void Fill();

  SkinBrowserWindow& window_;
  platform::window::WindowHandle mainWindow_;
  // The window that had the keyboard before the browser showed.
  platform::window::WindowHandle returnFocus_;
  SkinRepository& repository_;
  SkinApplier& applier_;
  Menu::Document& document_;

  bool firstShow_ = true;
  int offset_ = 0;
  int total_ = 0;
  int pageSize_ = 0;
  std::string query_;
  std::vector<Skin> skins_;
  std::string selectedGuid_;

  // A query is running: page changes it makes itself only move the offset,
  // and a size change waits for it to end.
  bool querying_ = false;
  bool queryAgain_ = false;
  std::vector<boost::signals2::scoped_connection> connections_;
};
