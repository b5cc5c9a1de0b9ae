#include "app/SkinGrid.h"

#include <algorithm>
#include <boost/format.hpp>

#include "platform/html/Markup.h"
#include "platform/text/Utf8.h"
#include "platform/window/Keys.h"

namespace html = platform::html;
namespace win = platform::window;

namespace {

// Snapshot numbers longer than this name no snapshot (and cannot overflow).
constexpr std::size_t kMaxIndexDigits = 9;

std::string Number(std::size_t n) { return std::to_string(n); }

// The index after `prefix` in an element id such as "image12"; nothing for
// anything else.
std::optional<std::size_t> IdIndex(const std::string& id, std::string_view prefix) {
  if (id.size() <= prefix.size() || id.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::string_view digits = std::string_view(id).substr(prefix.size());
  if (digits.size() > kMaxIndexDigits) return std::nullopt;
  std::size_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n;
}

}  // namespace

SkinGrid::SkinGrid() = default;

SkinGrid::~SkinGrid() { Destroy(); }

void SkinGrid::SetImageSize(int width, int height) {
  imageWidth_ = width;
  imageHeight_ = height;
}

void SkinGrid::SetImages(std::vector<gfx::Image> images) {
  images_ = std::move(images);
  favorites_.assign(images_.size(), false);
  Refresh();
}

void SkinGrid::SetCaptions(std::vector<std::string> captions) {
  captions_ = std::move(captions);
  Refresh();
}

void SkinGrid::Refresh() {
  cellImageWidth_ = GetCellImageWidth();
  LoadHtml(BuildPage(), baseFolder_);
  // The new page knows nothing of the marks: they are put on again, so a
  // refresh after a resize keeps them.
  if (selected_ >= 0) MarkCell(static_cast<std::size_t>(selected_), "selected", true);
  for (std::size_t i = 0; i < favorites_.size(); ++i) {
    if (favorites_[i]) MarkCell(i, "favorite", true);
  }
}

void SkinGrid::Select(int index) {
  if (selected_ >= 0) MarkCell(static_cast<std::size_t>(selected_), "selected", false);
  if (index >= 0 && static_cast<std::size_t>(index) < images_.size()) {
    MarkCell(static_cast<std::size_t>(index), "selected", true);
    selected_ = index;
  } else {
    // Forgotten too, or the next refresh would mark a cell of another page.
    selected_ = -1;
  }
}

void SkinGrid::SetFavorite(int index, bool favorite) {
  if (index < 0 || static_cast<std::size_t>(index) >= images_.size()) return;
  favorites_[static_cast<std::size_t>(index)] = favorite;
  MarkCell(static_cast<std::size_t>(index), "favorite", favorite);
}

void SkinGrid::MarkCell(std::size_t index, const char* attribute, bool on) {
  const ElementPtr cell = GetElementById("image" + Number(index));
  if (!cell) return;
  if (on) {
    SetAttribute(cell, attribute, "");
  } else {
    RemoveAttribute(cell, attribute);
  }
  cell->Update();
}

int SkinGrid::GetColumns() const {
  const int pitch = PitchX();
  if (pitch <= 0) return 0;
  return std::max(0, (WindowRect().Width() - margin_ - 2) / pitch);
}

int SkinGrid::GetCellImageWidth() const {
  const int columns = GetColumns();
  if (!fillWidth_ || columns <= 0) return imageWidth_;
  // The width left over after the columns that fit goes to the cells.
  const int pitch = (WindowRect().Width() - margin_ - 2) / columns;
  return std::max(imageWidth_, pitch - 2 * (padding_ + borderWidth_) - margin_);
}

void SkinGrid::SetEmptyText(std::string text) {
  if (text == emptyText_) return;
  emptyText_ = std::move(text);
  if (images_.empty()) Refresh();
}

int SkinGrid::GetRows() const {
  const int pitch = PitchY();
  if (pitch <= 0) return 0;
  return std::max(0, (WindowRect().Height() - margin_ - 2) / pitch);
}

std::string SkinGrid::BuildStyle() const {
  std::string css = style_;
  css += "* { margin: 0px; padding: 0px; }";
  css += ".grid { flow: h-flow; width: 100%; border: 1px solid transparent; }";
  css += ".image, .image:hover, .image[selected], .image[selected]:hover { width: " +
         std::to_string(GetCellImageWidth()) + "px; height: " + std::to_string(imageHeight_ + nameHeight_) +
         "px; margin: " + std::to_string(margin_) +
         "px; padding: " + std::to_string(padding_) + "px; border-width: " + std::to_string(borderWidth_) +
         "px; behavior: command; cursor: pointer; }";
  if (nameHeight_ > 0) {
    css += ".image .name { position: absolute; left: 0px; right: 0px; bottom: 0px; height: " +
           std::to_string(nameHeight_) + "px; line-height: " + std::to_string(nameHeight_) +
           "px; overflow: hidden; white-space: nowrap; text-align: center; }";
  }
  return css;
}

std::string SkinGrid::BuildPage() const {
  std::string page = "<html><head><title>ImageGrid</title><style type='text/css'>";
  // The style text must not end the style element early.
  std::string css = BuildStyle();
  for (std::size_t at = 0; (at = css.find("</", at)) != std::string::npos;) css.replace(at, 2, "<\\/");
  page += css;
  page += "</style></head><body>";
  if (!images_.empty()) {
    page += "<div class='grid'>";
    const int columns = GetColumns();
    const int rows = GetRows();
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                                  static_cast<std::size_t>(column);
        if (index >= images_.size()) continue;
        const std::string i = Number(index);
        // With a name under it the picture keeps to the top of the cell.
        page += "<div id='image" + i + "' class='image' style='background: url(image" + i + ".png) center " +
                (nameHeight_ > 0 ? "top" : "center") + " no-repeat;' titleid='preview" + i + "'>";
        if (favoriteIcons_) {
          page += "<div id='icon_favorite" + i +
                  "' class='icon_favorite' style='behavior: command; cursor: pointer;'></div>";
        }
        if (nameHeight_ > 0) {
          page += "<div class='name'>";
          if (index < captions_.size()) {
            html::Markup::AppendEscaped(platform::text::RepairUtf8(captions_[index]), true, page);
          }
          page += "</div>";
        }
        page += "</div>";
        if (previewPopups_) {
          page += "<popup id='preview" + i + "' class='preview' style='flow: vertical;'>";
          if (popupCaptions_) {
            page += "<div class='caption'>";
            // Names are the skins' own text: shown, never read as markup.
            if (index < captions_.size()) {
              html::Markup::AppendEscaped(platform::text::RepairUtf8(captions_[index]), true, page);
            }
            page += "</div>";
          }
          page += "<div class='image'><img src='preview" + i + ".png' /></div></popup>";
        }
      }
    }
    page += "</div>";
  } else if (!emptyText_.empty()) {
    page += "<div id='empty'>";
    html::Markup::AppendEscaped(platform::text::RepairUtf8(emptyText_), true, page);
    page += "</div>";
  }
  page += "<div id='wait' style='display: none'><div id='info'></div></div></body></html>";
  return page;
}

std::optional<std::size_t> SkinGrid::SnapshotIndex(const std::string& uri, std::string_view prefix) const {
  std::string_view name(uri);
  const std::size_t end = name.find_first_of("?#");
  if (end != std::string_view::npos) name = name.substr(0, end);
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  constexpr std::string_view kPng = ".png";
  if (name.size() <= prefix.size() + kPng.size() || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - kPng.size()) != kPng) {
    return std::nullopt;
  }
  const std::optional<std::size_t> index = IdIndex(std::string(name.substr(0, name.size() - kPng.size())), prefix);
  if (!index || *index >= images_.size()) return std::nullopt;
  return index;
}

long SkinGrid::OnLoadData(Notification& n) {
  try {
    if (const std::optional<std::size_t> cell = SnapshotIndex(n.uri, "image")) {
      // Made at the screen's density, so that a dense screen shows the
      // snapshot's own detail rather than a small picture enlarged.
      const int scale = ScaleFactor();
      gfx::Image picture = images_[*cell];
      picture.Resize(GetCellImageWidth() * scale, imageHeight_ * scale,
                     gfx::Image::kHighQuality | gfx::Image::kKeepAspect);
      std::string png;
      picture.Save(png, "image/png");
      n.data = std::move(png);
      n.dataScale = scale;
    } else if (const std::optional<std::size_t> preview = SnapshotIndex(n.uri, "preview")) {
      std::string png;
      images_[*preview].Save(png, "image/png");
      n.data = std::move(png);
    }
  } catch (const std::exception&) {
    // A picture that cannot be made shows as an empty cell.
    n.data.reset();
  }
  return 0;
}

bool SkinGrid::OnCommandElement(const HostNotification& record) {
  if (const std::optional<std::size_t> icon = IdIndex(record.text, "icon_favorite")) {
    IconClicked(Icon::Favorite, static_cast<int>(*icon));
    return true;
  }
  if (const std::optional<std::size_t> cell = IdIndex(record.text, "image")) {
    Selected(static_cast<int>(*cell));
    return true;
  }
  return false;
}

void SkinGrid::OnSize(win::Size client) {
  CHTMLayoutCtrl::OnSize(client);
  const int pageSize = GetPageSize();
  const int cellWidth = GetCellImageWidth();
  if (pageSize == pageSize_) {
    // The same cells, wider or narrower.
    if (cellWidth != cellImageWidth_) Refresh();
    return;
  }
  pageSize_ = pageSize;
  PageSizeChanged(pageSize);
  Refresh();
}

std::optional<std::size_t> SkinGrid::CellAt(ElementPtr e) const {
  for (; e; e = e->Parent()) {
    if (e->IsText()) continue;
    const std::string id = e->GetAttribute("id");
    if (IdIndex(id, "icon_favorite")) return std::nullopt;
    if (const std::optional<std::size_t> cell = IdIndex(id, "image"); cell && *cell < images_.size()) return cell;
  }
  return std::nullopt;
}

bool SkinGrid::OnMouse(const win::MouseEvent& e) {
  const bool handled = CHTMLayoutCtrl::OnMouse(e);
  if (e.action == win::MouseAction::DoubleClick && e.button == win::MouseButton::Left) {
    if (const std::optional<std::size_t> cell = CellAt(GetPage().HoverElement())) {
      Activated(static_cast<int>(*cell));
      return true;
    }
  }
  return handled;
}

bool SkinGrid::OnKey(const win::KeyEvent& e) {
  namespace vk = win::vk;
  if ((e.action == win::KeyAction::Down) && (e.modifiers & (win::modifier::kControl | win::modifier::kAlt)) == 0) {
    const int count = static_cast<int>(images_.size());
    const int columns = std::max(1, GetColumns());
    int to = -2;
    switch (e.vk) {
      case vk::kLeft: to = selected_ - 1; break;
      case vk::kRight: to = selected_ + 1; break;
      case vk::kUp: to = selected_ - columns; break;
      case vk::kDown: to = selected_ + columns; break;
      case vk::kHome: to = 0; break;
      case vk::kEnd: to = count - 1; break;
      case vk::kPageDown: PageStep(1); return true;
      case vk::kPageUp: PageStep(-1); return true;
      default: break;
    }
    if (to != -2) {
      // Without a selection the first move picks the first cell; the
      // selection stops at the page's edges.
      if (selected_ < 0) to = 0;
      if (count > 0 && to >= 0 && to < count && to != selected_) Selected(to);
      return true;
    }
  }
  return CHTMLayoutCtrl::OnKey(e);
}

// The page is made again on many changes; readers keep their place as
// the keys follow the cells, not the elements. Odd keys and 2 can be no
// element's address.
bool SkinGrid::DescribeElement(const ElementPtr& element, win::AccessibleNode& node) {
  namespace st = win::accessible_state;
  const std::size_t count = images_.size();
  if (element->GetAttribute("class") == "grid") {
    node.key = 2;
    node.role = win::AccessibleRole::Table;
    node.name = "Skins";
    node.value = (boost::format(count == 1 ? "%1% skin" : "%1% skins") % count).str();
    node.columns = std::max(1, GetColumns());
    return true;
  }
  const std::optional<std::size_t> cell = IdIndex(element->GetAttribute("id"), "image");
  if (!cell || *cell >= count) return false;
  node.key = *cell * 4 + 1;
  node.role = win::AccessibleRole::TableCell;
  if (*cell < captions_.size()) node.name = captions_[*cell];
  // The favourite mark is the cell's own state: a reader that met the mark
  // as the cell's only child read the mark in place of the skin.
  const bool favorite = *cell < favorites_.size() && favorites_[*cell];
  node.value = (boost::format(favorite ? "Favorite, %1% of %2%" : "%1% of %2%") % (*cell + 1) % count).str();
  node.states = st::kSelectable | st::kFocusable | st::kCheckable | (favorite ? st::kChecked : 0u);
  // The selection is where the arrow keys are.
  if (static_cast<int>(*cell) == selected_) node.states |= st::kSelected | st::kFocused;
  return true;
}

bool SkinGrid::LeavesOutElement(const ElementPtr& element) {
  return IdIndex(element->GetAttribute("id"), "icon_favorite").has_value();
}

void SkinGrid::DescribeWindow(win::AccessibleNode& self) {
  // The table inside tells what the grid is; the page's title is no name.
  self.name.clear();
}

bool SkinGrid::ActivateDescribedElement(const ElementPtr& element) {
  const std::optional<std::size_t> cell = IdIndex(element->GetAttribute("id"), "image");
  if (!cell || *cell >= images_.size()) return false;
  Selected(static_cast<int>(*cell));
  return true;
}
