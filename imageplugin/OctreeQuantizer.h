// Palette reduction: an octree of depth 8 gathers the picture's colours,
// merging the least used deepest branches while more than 256 leaves exist;
// its leaves become the palette.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "imageplugin/ImageFiles.h"
#include "imageplugin/PlugInParameters.h"

namespace imageplugin {

class OctreeQuantizer {
 public:
  static constexpr int kMaxColours = 256;
  static constexpr int kMaxDepth = 8;

  // With `transparent`, the palette entry that `key` falls into becomes fully
  // transparent, and only pixels of exactly `key` keep it.
  OctreeQuantizer(bool transparent, ColorRef key);

  // Fills `target` (already of the source's size) with the palette and the
  // indices; false when the palette cannot be built or repaired.
  bool Quantize(const Surface& source, IndexedImage& target);

  // The tree's state after building, for checking the merges.
  int depth() const { return depth_; }
  int leafCount() const { return leaves_; }

 private:
  using NodeId = std::int32_t;
  static constexpr NodeId kNone = -1;

  struct Node {
    int level = 0;
    bool leaf = false;
    bool inList = false;
    std::uint64_t red = 0, green = 0, blue = 0;  // sums over every pixel below
    std::uint64_t pixels = 0;
    int paletteIndex = -1;
    int childCount = 0;
    std::array<NodeId, 8> children{kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
    NodeId next = kNone, prev = kNone;  // this level's reducible list, newest first
  };

  NodeId NewNode(int level);
  void Insert(unsigned r, unsigned g, unsigned b, std::uint64_t count);
  void Reduce();
  void Unlink(NodeId id);
  void Delete(NodeId id);
  void BuildPalette(NodeId id, std::vector<Argb>& palette);
  int Lookup(unsigned r, unsigned g, unsigned b) const;

  bool transparent_;
  ColorRef key_;
  int depth_ = kMaxDepth;
  int leaves_ = 0;
  std::vector<Node> nodes_;
  std::vector<NodeId> free_;
  std::array<NodeId, kMaxDepth> reducible_{kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
  NodeId root_ = kNone;
};

// The picture as a palette picture of at most 256 colours; throws
// platform::graphics::Error when the quantizer fails.
IndexedImage ReducePicture(const Surface& picture, bool transparent, ColorRef key);

}  // namespace imageplugin
