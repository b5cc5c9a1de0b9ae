/*
 * Draws the picture whose path is the value's text, over a highlight if the row is selected. The
 * last path and its picture are kept between calls, so the loader runs only when the text changes.
 * The loader can be replaced through the second constructor; the default one reads the file and
 * turns a failure into no picture.
 */
#include "propertygrid/ImageFileRenderer.h"

#include "platform/graphics/ImageFile.h"
#include "platform/window/Canvas.h"
#include "platform/window/SystemMetrics.h"
#include "propertygrid/GWCPropertyItem.h"

using platform::window::Canvas;
using platform::window::Rect;
using platform::window::SysColour;
using platform::window::SystemColour;

namespace {

std::optional<platform::graphics::Surface> LoadFromFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  try {
    return platform::graphics::LoadImage(path);
  } catch (const std::exception&) {
    return std::nullopt;  // a file that cannot be read shows nothing
  }
}

}  // namespace

ImageFileRenderer::ImageFileRenderer() : loader_(LoadFromFile) {}

ImageFileRenderer::ImageFileRenderer(Loader loader) : loader_(std::move(loader)) {}

void ImageFileRenderer::Draw(Canvas& canvas, const Rect& cell, const GWCDeepIterator* row, bool) {
  const std::string text = GetValue() ? GetValue()->GetText() : std::string();
  if (text != path_) {
    // The path is stored whatever the loader returns, so an unreadable file is not tried again at
    // each paint. For the same reason, a file changed on disk under the same name keeps its old
    // picture.
    path_ = text;
    image_ = loader_ ? loader_(path_) : std::nullopt;
  }
  const GWCPropertyItem* item = row ? **row : nullptr;
  if (item && item->IsSelected()) {
    // A cell 20 high is filled from 1 for 17 pixels, which leaves its edges free.
    const Rect fill = Rect::At({cell.left + 1, cell.top + 1}, {cell.Width() - 3, cell.Height() - 3});
    canvas.FillSolidRect(fill, SysColour(SystemColour::Highlight));
    canvas.Save();
    canvas.SetPen({platform::window::PenStyle::Dot, 1, SysColour(SystemColour::DarkShadow3D)});
    canvas.SetBrush(platform::window::Brush::None());
    canvas.DrawRectangle(Rect::At(fill.TopLeft(), {fill.Width() - 1, fill.Height() - 1}));
    canvas.Restore();
  }
  if (image_ && !image_->empty()) {
    // One offset serves both directions: a picture 16 high in a cell of 20 sits 2 from the top and
    // 2 from the left. It turns negative for a picture taller than the cell.
    const int offset = (cell.Height() - image_->height()) / 2;
    canvas.DrawImage(*image_, {cell.left + offset, cell.top + offset});
  }
}
