// The item page's logic: builds the sheet of the current item's properties
// once, reads the item into it after every document change, and writes
// every edit back through the item-tree operations (one undo entry per
// changed field), then marks the document modified and announces the change.
// Typing on the structure tree starts a caption edit that the tree shows
// while it is typed.
#pragma once

#include <boost/signals2/connection.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ImageSet.h"
#include "document/ProgramFolder.h"
#include "platform/window/dialogs/DialogService.h"
#include "propertygrid/GWCDeepIterator.h"

class GWCIconListBox;
class GWCListBox;
class ItemPropertiesView;
class MenuViewState;
namespace Menu {
class Document;
}
namespace platform::window {
class Window;
}

class ItemPropertiesHandler {
 public:
  // The rows, by id.
  enum Id {
    kCaption = 2,
    kUrl = 3,
    kStatusText = 4,
    kFrame = 5,
    kFontStyle = 6,
    kLeftIcon = 7,
    kRightIcon = 8,
    kTextColor = 9,
    kBgColor = 10,
    kPopupWidth = 11,
    kPopupBgColor = 12,
  };
  static constexpr int kFirstId = kCaption;
  static constexpr int kLastId = kPopupBgColor;

  static constexpr const char* kBrowse = "Browse...";

  // `treeState` tells the current item and `tree` is the structure tree's
  // window (the focus goes back to it, and it is redrawn while a caption is
  // typed); all must outlive the handler. The stock icons are read from
  // "Graphics" in `programFolder`.
  ItemPropertiesHandler(ItemPropertiesView& view, Menu::Document& document, const MenuViewState& treeState,
                        platform::window::Window& tree, platform::window::desktop::DialogService& dialogs,
                        const std::string& programFolder = GetModuleDirectory());
  ~ItemPropertiesHandler();
  ItemPropertiesHandler(const ItemPropertiesHandler&) = delete;
  ItemPropertiesHandler& operator=(const ItemPropertiesHandler&) = delete;

  // For the document's change signal and the tree's selection signal: the
  // rows show the current item.
  void Refresh();
  // For the tree's typed-character signal: opens the caption's editor and
  // types `ch` at its end (0: only opens it).
  void OnTreeChar(char32_t ch);

  // The current item into the texts, and the texts into the item.
  void ReadItem();
  void WriteItem();

  // One text per row id, kFirstId to kLastId.
  const std::map<int, std::string>& Texts() const { return texts_; }
  const ImageSet& Icons() const { return icons_; }

 private:
  void BuildSheet();
  void LoadIcons(const std::string& programFolder);

  void OnButtonClicked(GWCDeepIterator& row);
  void OnPropertyChanged(GWCDeepIterator& row);
  GWCListBox* OnListBoxRequested(GWCDeepIterator& row);
  void OnEditLeft();
  void OnEditChanged();

  // The focused editor's text as the current item's caption, shown at once.
  void ApplyLiveCaption(const platform::window::Window& editor);
  std::string AskIconFile();
  platform::window::Window* FocusedEditor() const;

  ItemPropertiesView& view_;
  Menu::Document& document_;
  const MenuViewState& treeState_;
  platform::window::Window& tree_;
  platform::window::desktop::DialogService& dialogs_;
  std::map<int, std::string> texts_;
  ImageSet icons_;
  std::unique_ptr<GWCIconListBox> iconList_;
  platform::window::desktop::CustomColours customColours_;
  std::vector<boost::signals2::scoped_connection> connections_;
};
