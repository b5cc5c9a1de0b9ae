// The skin browser: the page "skin_browser_window.html" with a search box,
// buttons for all skins, the favourites, searching, using the chosen skin
// and closing, how many skins match, the grid of snapshots and the pager.
// The window shows and reports; its handler makes the queries.
//
// The keyboard: Tab and Shift+Tab go round the search box, the buttons, the
// grid and the pager; Enter uses the chosen skin (in the search box it
// searches, on a button it presses it); Escape closes the browser.
#pragma once

#include <boost/signals2/signal.hpp>
#include <memory>
#include <optional>
#include <string>

#include "app/CHTMLayoutCtrl.h"
#include "app/Commands.h"
#include "app/EditBoxHandler.h"
#include "app/Pager.h"
#include "app/SkinGrid.h"

namespace platform::window::controls {
class EditControl;
}

class SkinBrowserWindow : public CHTMLayoutCtrl {
 public:
  enum class Command { BrowseAll = 1, Favorites = 2, Search = 3, Use = 4, Close = 5 };

  static constexpr const char* kPlaceholder = "search by tags, for example: blue shiny";
  // The corners of the window's shape.
  static constexpr int kCornerSize = 24;
  // The strip along the top that drags the window (its caption).
  static constexpr int kDragStripHeight = 36;
  // The smallest size the edges resize the window to: the search row on
  // one line, two rows of cells and the buttons.
  static constexpr int kMinWidth = 640;
  static constexpr int kMinHeight = 420;

  boost::signals2::signal<void(const Command&)> CommandSignal;

  SkinBrowserWindow();
  ~SkinBrowserWindow() override;

  // Makes the window with rounded corners, and the grid and the pager as
  // its children. A top-level window is resized by its edges and
  // maximised by a double click on its caption.
  bool Create(std::uint32_t style, const platform::window::Rect& rect, platform::window::Window* parent,
              int id) override;

  SkinGrid& GetGrid() { return grid_; }
  Pager& GetPager() { return pager_; }
  // The edit field over the search box; its text is in the skins' code
  // page.
  platform::window::controls::EditControl& GetSearchBox();

  // Shows the busy indicator ("wait") and paints at once.
  void SetBusy(bool busy);
  // Reads "grid.css" and "pager.css" beside the page and gives them to the
  // grid and the pager, with the folder "base" beside them for their
  // pictures. Asked before the page is loaded, it is done once it is.
  void LoadStyles();
  // What the person typed in the search box, as UTF-8;
  // empty while the box shows its placeholder.
  std::string GetSearchText() const;
  // Empties the search box (its placeholder shows unless it has the focus).
  void ClearSearch();
  // Says how many skins match: all of them, or those a search found.
  void SetMatchCount(int count, bool searched);
  std::string GetMatchText() const;
  static std::string MatchText(int count, bool searched);

  // What the keyboard runs in the browser.
  CommandScope& Commands() { return commands_; }
  platform::window::Window* ControlWindowOf(const ElementPtr& element) override;

  // The element ids of the commands; empty or nothing outside the table.
  static std::string IdOf(Command command);
  static std::optional<Command> CommandOf(const std::string& id);

  bool OnCommandElement(const HostNotification& record) override;
  long OnCreateControl(Notification& notification) override;
  long OnDocumentComplete(Notification& notification) override;

 protected:
  // The rounded shape follows the window's size; a maximised window is
  // square.
  void OnSize(platform::window::Size client) override;
  void OnMaximize(bool maximized) override;
  // Keys on their way to the browser or a window in it: its commands.
  bool PreTranslate(platform::window::InputMessage& message) override;
  // The caption drags the window.
  bool OnMouse(const platform::window::MouseEvent& event) override;
  void OnCaptureChanged(platform::window::Window* gaining) override;

 private:
  class SearchBox;

  void Reshape();
  void BindKeys();
  bool ActivateDefault();
  bool OnSearchKey(int keyCode, EditBoxHandler::KeyState kind, int modifiers);
  bool OnSearchFocus(EditBoxHandler::FocusState state);

  SkinGrid grid_;
  Pager pager_;
  std::unique_ptr<SearchBox> searchBox_;
  std::shared_ptr<EditBoxHandler> searchHandler_;
  bool stylesWanted_ = false;
  CommandScope commands_;
  bool dragging_ = false;
  platform::window::Point grab_;
};
