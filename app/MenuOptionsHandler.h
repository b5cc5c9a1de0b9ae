// The menu options page's logic: builds one row per scheme option of the
// document, category by category (the "Output" group is not shown), shows
// the options' values after every document change, and writes each edit back
// into the options and from there into the menu settings. Rows and options
// are matched by their paths of names, so the rows outlive a catalogue that
// a new skin declares anew.
//
// Two choices show pictures (the pop-up arrow and the folder images), and
// the menu orientation is turned by the skin applier, which also switches a
// bitmap skin to its rotated counterpart.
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
class MenuOptionsView;
class SkinApplier;
namespace Document {
class SchemeOption;
}
namespace Menu {
class Document;
}

class MenuOptionsHandler {
 public:
  // Paths as rows and options are compared: "Scheme > " and the names
  // joined by " > ".
  static constexpr const char* kArrowStylePath = "Scheme > Misc > 'Expand pop-up' arrow style";
  static constexpr const char* kOrientationPath = "Scheme > Top-level menu > Menu orientation";
  static constexpr const char* kFolderImagesName = "'Expand/collapse folder' images";
  static constexpr const char* kTreeGroupName = "Vertical menu without popups (variable size)";
  static constexpr const char* kSkippedGroup = "Output";

  // All must outlive the handler. The pictures are read from "Graphics" in
  // `programFolder`.
  MenuOptionsHandler(MenuOptionsView& view, Menu::Document& document, SkinApplier& applier,
                     platform::window::desktop::DialogService& dialogs,
                     const std::string& programFolder = GetModuleDirectory());
  ~MenuOptionsHandler();
  MenuOptionsHandler(const MenuOptionsHandler&) = delete;
  MenuOptionsHandler& operator=(const MenuOptionsHandler&) = delete;

  // For the document's change signal: the options are loaded from the
  // settings and every row shows its option's value.
  void Refresh();

  // The row of `option`; the grid's end when it has none.
  GWCDeepIterator FindRow(const Document::SchemeOption& option) const;

  // The path text of a row (its doubled "&& " read as "& ") and of an option.
  static std::string RowPath(const GWCDeepIterator& row);
  static std::string OptionPath(const Document::SchemeOption& option);
  // How a name is shown: "& " doubled, since the grid takes a single '&' as
  // the mark of an access key.
  static std::string ShownName(const std::string& name);

  const ImageSet& ArrowImages() const { return arrows_; }
  const ImageSet& FolderImages() const { return folders_; }

 private:
  class RowBuilder;
  class RowUpdater;

  void LoadImages(const std::string& programFolder);
  void BuildPages();

  // A menu just made a tree whose folders nothing could open gets the
  // folder pictures of the sample menu.
  void GiveTreeFoldersToggles();

  void OnButtonClicked(GWCDeepIterator& row);
  void OnPropertyChanged(GWCDeepIterator& row);
  GWCListBox* OnListBoxRequested(GWCDeepIterator& row);

  void WriteBack(GWCDeepIterator& row);

  MenuOptionsView& view_;
  Menu::Document& document_;
  SkinApplier& applier_;
  platform::window::desktop::DialogService& dialogs_;
  ImageSet arrows_;
  std::unique_ptr<GWCIconListBox> arrowList_;
  ImageSet folders_;
  std::unique_ptr<GWCIconListBox> folderList_;
  // Row paths to rows; rows are made once, so the positions stay valid.
  std::map<std::string, GWCDeepIterator> rows_;
  platform::window::desktop::CustomColours customColours_;
  std::vector<boost::signals2::scoped_connection> connections_;
};
