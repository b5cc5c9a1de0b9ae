// Pictures found by a wildcard path, kept under their full paths in natural
// name order (FILE2.GIF before FILE10.GIF), with the smallest and largest
// sizes among them. The option pages list the stock icons and arrow pictures
// through it, and the icon lists draw them from it.
#pragma once

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "propertygrid/GWCListBox.h"
#include "skins/Image.h"

// Runs of digits compare by their numbers, everything else byte by byte;
// names that differ only in leading zeros ("FILE1" and "FILE01") are told
// apart byte-wise at the end, so no two names ever compare equal.
struct NaturalNameLess {
  bool operator()(std::string_view a, std::string_view b) const;
};

class ImageSet : public GWCImageSource {
 public:
  ImageSet() = default;
  ImageSet(const ImageSet&) = delete;
  ImageSet& operator=(const ImageSet&) = delete;

  // Forgets every picture; the size bounds stay as they are.
  void Clear();
  // Adds every file (not folder) that matches the wildcards of the last
  // part of `pattern` ("<folder>/FILE*.GIF"), ignoring case. A picture that
  // cannot be read is listed all the same and draws nothing. A missing
  // folder adds nothing.
  void AddFiles(const std::string& pattern);

  // The picture under `path`; null when there is none or it could not be read.
  const gfx::Image* GetImage(const std::string& path) const;
  bool Has(const std::string& path) const { return images_.count(path) != 0; }
  // In natural order.
  std::vector<std::string> Paths() const;
  std::size_t Size() const { return images_.size(); }

  int MinWidth() const { return minWidth_; }
  int MinHeight() const { return minHeight_; }
  int MaxWidth() const { return maxWidth_; }
  int MaxHeight() const override { return maxHeight_; }

  // An empty picture for a file that could not be read.
  const platform::graphics::Surface* Find(const std::string& path) const override;

 private:
  // Null for a file that could not be read.
  std::map<std::string, std::unique_ptr<gfx::Image>, NaturalNameLess> images_;
  int minWidth_ = INT_MAX;
  int minHeight_ = INT_MAX;
  int maxWidth_ = 0;
  int maxHeight_ = 0;
};
