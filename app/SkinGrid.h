// The grid of skin snapshots in the skin browser: a page of its own making
// with one cell per snapshot that fits the window, a favourite icon in each
// cell and a larger preview with the skin's name while the pointer rests on
// a cell. The snapshots never touch the disk: the page asks for
// "image<N>.png" (the cell's picture, scaled, at the screen's density) and
// "preview<N>.png" (as it is), and the grid answers from memory.
//
// Optionally each cell shows the skin's name under its picture, the cells
// widen so that a row fills the window, and an empty grid says why. With
// the keyboard the arrows, Home and End move the selection within the page;
// a double click on a cell, like Enter, asks for the skin to be used.
#pragma once

#include <boost/signals2/signal.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/CHTMLayoutCtrl.h"
#include "skins/Image.h"

class SkinGrid : public CHTMLayoutCtrl {
 public:
  enum class Icon { Favorite = 0 };

  // The number of cells that fit, announced when it changes with the size.
  boost::signals2::signal<void(int)> PageSizeChanged;
  // A cell was clicked.
  boost::signals2::signal<void(int)> Selected;
  // An icon of a cell was clicked.
  boost::signals2::signal<void(Icon, int)> IconClicked;
  // A cell was double-clicked: its skin is wanted.
  boost::signals2::signal<void(int)> Activated;
  // Page Down (+1) or Page Up (-1) on the grid.
  boost::signals2::signal<void(int)> PageStep;

  SkinGrid();
  ~SkinGrid() override;

  void SetImageSize(int width, int height);
  void SetCellMargin(int pixels) { margin_ = pixels; }
  void SetCellPadding(int pixels) { padding_ = pixels; }
  void SetCellBorderWidth(int pixels) { borderWidth_ = pixels; }
  void SetPreviewPopups(bool on) { previewPopups_ = on; }
  void SetPopupCaptions(bool on) { popupCaptions_ = on; }
  void SetFavoriteIcons(bool on) { favoriteIcons_ = on; }
  // Each cell shows its caption under the picture on a line this high (0:
  // no name in the cells).
  void SetNameHeight(int pixels) { nameHeight_ = pixels; }
  // The cells of a row widen to fill the window's width, their pictures
  // with them (the image width is then the least).
  void SetFillWidth(bool on) { fillWidth_ = on; }
  // Shown in place of the cells while there are none (empty: nothing).
  void SetEmptyText(std::string text);
  // The style sheet the page starts with, and the folder its addresses are
  // resolved in.
  void SetStyle(std::string css) { style_ = std::move(css); }
  void SetBaseFolder(std::string folder) { baseFolder_ = std::move(folder); }

  // One snapshot per cell, in cell order; the cells' favourite marks are
  // cleared. Refreshes.
  void SetImages(std::vector<gfx::Image> images);
  // Each cell's caption: the skin's name, as UTF-8.
  // Refreshes.
  void SetCaptions(std::vector<std::string> captions);
  // Makes the page again and marks the selected cell and the favourites.
  void Refresh();
  // Marks the cell (-1 or any index without a cell: none).
  void Select(int index);
  int GetSelected() const { return selected_; }
  void SetFavorite(int index, bool favorite);

  // The cells that fit the window: by its size, less one margin and 2
  // pixels, in steps of the cell's pitch.
  int GetColumns() const;
  int GetRows() const;
  int GetPageSize() const { return GetColumns() * GetRows(); }
  // The width of a cell's picture: the image width, or more when the
  // cells fill the window.
  int GetCellImageWidth() const;

  // The style sheet of the page and the page itself.
  std::string BuildStyle() const;
  std::string BuildPage() const;
  // The snapshot index a data request's address names with `prefix`
  // ("image" or "preview"): the file name is the prefix, a decimal number
  // and ".png". Nothing when it names no snapshot.
  std::optional<std::size_t> SnapshotIndex(const std::string& uri, std::string_view prefix) const;

  bool OnCommandElement(const HostNotification& record) override;
  // Screen readers: the grid is a table of cells named by their skins,
  // each telling whether it is a favourite and where it stands; a cell's
  // action selects it.
  bool DescribeElement(const ElementPtr& element, platform::window::AccessibleNode& node) override;
  bool ActivateDescribedElement(const ElementPtr& element) override;
  bool LeavesOutElement(const ElementPtr& element) override;
  void DescribeWindow(platform::window::AccessibleNode& self) override;
  long OnLoadData(Notification& notification) override;

 protected:
  void OnSize(platform::window::Size client) override;
  bool OnMouse(const platform::window::MouseEvent& event) override;
  bool OnKey(const platform::window::KeyEvent& event) override;

 private:
  int PitchX() const { return imageWidth_ + 2 * (padding_ + borderWidth_) + margin_; }
  int PitchY() const { return imageHeight_ + nameHeight_ + 2 * (padding_ + borderWidth_) + margin_; }
  // The cell under a point of the page, if any.
  std::optional<std::size_t> CellAt(platform::html::ElementPtr element) const;
  void MarkCell(std::size_t index, const char* attribute, bool on);

  int imageWidth_ = 32;
  int imageHeight_ = 32;
  int margin_ = 0;
  int padding_ = 0;
  int borderWidth_ = 0;
  int pageSize_ = 0;  // as last announced
  int cellImageWidth_ = 0;  // as the page was last made
  int nameHeight_ = 0;
  bool fillWidth_ = false;
  std::string emptyText_;
  std::vector<gfx::Image> images_;
  std::vector<std::string> captions_;
  std::vector<bool> favorites_;
  std::string style_;
  std::string baseFolder_;
  bool previewPopups_ = false;
  bool popupCaptions_ = false;
  bool favoriteIcons_ = false;
  int selected_ = -1;
};
