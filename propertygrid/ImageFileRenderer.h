// Draws the picture in the file that a value's text names, centred in the
// cell, with a highlight when the row is selected.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/graphics/Surface.h"
#include "propertygrid/GWCPropertyValue.h"

class ImageFileRenderer : public GWCValueRenderer {
 public:
  // Reads a picture; nothing when the file cannot be read.
  using Loader = std::function<std::optional<platform::graphics::Surface>(const std::string& path)>;

  ImageFileRenderer();
  explicit ImageFileRenderer(Loader loader);

  void Draw(platform::window::Canvas& canvas, const platform::window::Rect& cell, const GWCDeepIterator* row,
            bool draw) override;

  const std::string& LoadedPath() const { return path_; }

 private:
  Loader loader_;
  std::string path_;
  std::optional<platform::graphics::Surface> image_;
};
