// The grid of skin snapshots in the skin browser: a page of its own making
// with one cell per snapshot that fits the window, a favourite icon in each
// cell and a larger preview with the skin's name while the pointer rests on
// a cell. The snapshots never touch the disk: the page asks for
// "image<N>.png" (the cell's picture, scaled) and "preview<N>.png" (as it
// is), and the grid answers from memory.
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

  SkinGrid();
  ~SkinGrid() override;

  void SetImageSize(int width, int height);
  void SetCellMargin(int pixels) { margin_ = pixels; }
  void SetCellPadding(int pixels) { padding_ = pixels; }
  void SetCellBorderWidth(int pixels) { borderWidth_ = pixels; }
  void SetPreviewPopups(bool on) { previewPopups_ = on; }
  void SetPopupCaptions(bool on) { popupCaptions_ = on; }
  void SetFavoriteIcons(bool on) { favoriteIcons_ = on; }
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

  // The style sheet of the page and the page itself.
  std::string BuildStyle() const;
  std::string BuildPage() const;
  // The snapshot index a data request's address names with `prefix`
  // ("image" or "preview"): the file name is the prefix, a decimal number
  // and ".png". Nothing when it names no snapshot.
  std::optional<std::size_t> SnapshotIndex(const std::string& uri, std::string_view prefix) const;

  bool OnCommandElement(const HostNotification& record) override;
  long OnLoadData(Notification& notification) override;

 protected:
  void OnSize(platform::window::Size client) override;

 private:
  int PitchX() const { return imageWidth_ + 2 * (padding_ + borderWidth_) + margin_; }
  int PitchY() const { return imageHeight_ + 2 * (padding_ + borderWidth_) + margin_; }
  void MarkCell(std::size_t index, const char* attribute, bool on);

  int imageWidth_ = 32;
  int imageHeight_ = 32;
  int margin_ = 0;
  int padding_ = 0;
  int borderWidth_ = 0;
  int pageSize_ = 0;  // as last announced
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
