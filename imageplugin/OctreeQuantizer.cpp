/*
 * Reduces a picture to at most 256 colours with an octree that splits them bit by bit, highest
 * bits first. A first pass inserts the pixels and merges a branch when the leaves exceed the
 * limit; the leaves then become the palette, and a second pass looks up an index for each pixel.
 * Nodes refer to each other by index into one pool, so links survive its growth. With a key
 * colour, a last pass keeps other colours out of the transparent entry.
 */
#include "imageplugin/OctreeQuantizer.h"

#include <limits>

#include "imageplugin/ColourAdjust.h"

namespace imageplugin {
namespace {

// Level 0 reads bit 7 of each channel, level 7 reads bit 0; red weighs 4, green 2, blue 1. The
// colours (0, 0, 252) and (0, 0, 253) therefore part only at level 7, as children 0 and 1.
int ChildIndex(unsigned r, unsigned g, unsigned b, int level) {
  const int shift = 7 - level;
  return static_cast<int>((((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1));
}

using platform::graphics::BlueOf;
using platform::graphics::GreenOf;
using platform::graphics::RedOf;

bool SameRgb(Argb a, Argb b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); }

}  // namespace

OctreeQuantizer::OctreeQuantizer(bool transparent, ColorRef key) : transparent_(transparent), key_(key & 0xFFFFFF) {}

// Takes a freed slot before growing the pool. Growing can move the nodes, so a reference held
// across this call is void. A node made at the current depth is a leaf at once and is counted
// here.
OctreeQuantizer::NodeId OctreeQuantizer::NewNode(int level) {
  NodeId id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
    nodes_[static_cast<std::size_t>(id)] = Node{};
  } else {
    id = static_cast<NodeId>(nodes_.size());
    nodes_.emplace_back();
  }
  Node& n = nodes_[static_cast<std::size_t>(id)];
  n.level = level;
  if (level >= depth_) {
    n.leaf = true;
    ++leaves_;
  }
  return id;
}

void OctreeQuantizer::Insert(unsigned r, unsigned g, unsigned b, std::uint64_t count) {
  NodeId id = root_;
  for (;;) {
    Node* n = &nodes_[static_cast<std::size_t>(id)];
    // Sums are kept on every node of the path, so a branch merged later already holds the totals
    // of its whole subtree.
    n->red += r * count;
    n->green += g * count;
    n->blue += b * count;
    n->pixels += count;
    if (n->leaf || n->level >= depth_) return;
    const int index = ChildIndex(r, g, b, n->level);
    NodeId child = n->children[static_cast<std::size_t>(index)];
    if (child == kNone) {
      child = NewNode(n->level + 1);
      n = &nodes_[static_cast<std::size_t>(id)];  // the pool may have moved
      n->children[static_cast<std::size_t>(index)] = child;
      ++n->childCount;
    }
    // Only a node that has branched is listed, as folding a single child saves no leaf by itself.
    // The flag keeps a node from being linked twice.
    if (n->childCount > 1 && !n->inList) {
      NodeId& head = reducible_[static_cast<std::size_t>(n->level)];
      n->inList = true;
      n->prev = kNone;
      n->next = head;
      if (head != kNone) nodes_[static_cast<std::size_t>(head)].prev = id;
      head = id;
    }
    id = child;
  }
}

void OctreeQuantizer::Unlink(NodeId id) {
  Node& n = nodes_[static_cast<std::size_t>(id)];
  if (!n.inList) return;
  if (n.prev != kNone) {
    nodes_[static_cast<std::size_t>(n.prev)].next = n.next;
  } else {
    reducible_[static_cast<std::size_t>(n.level)] = n.next;
  }
  if (n.next != kNone) nodes_[static_cast<std::size_t>(n.next)].prev = n.prev;
  n.inList = false;
  n.next = n.prev = kNone;
}

void OctreeQuantizer::Delete(NodeId id) {
  Node& n = nodes_[static_cast<std::size_t>(id)];
  for (NodeId& child : n.children) {
    if (child != kNone) {
      Delete(child);
      child = kNone;
    }
  }
  n.childCount = 0;
  // A deeper node may still sit in a list that is no longer searched; never
  // leave it linked once freed.
  Unlink(id);
  if (n.leaf) --leaves_;
  free_.push_back(id);
}

void OctreeQuantizer::Reduce() {
  // With the search going from the bottom up, each child of the chosen node leads to one leaf, so
  // merging two children takes 257 leaves to 256.
  int level = depth_ - 1;
  while (level >= 0 && reducible_[static_cast<std::size_t>(level)] == kNone) --level;
  if (level < 0) return;
  NodeId best = reducible_[static_cast<std::size_t>(level)];
  for (NodeId id = best; id != kNone; id = nodes_[static_cast<std::size_t>(id)].next) {
    // Strictly fewer: on a tie the node nearer the head stays chosen.
    if (nodes_[static_cast<std::size_t>(id)].pixels < nodes_[static_cast<std::size_t>(best)].pixels) best = id;
  }
  Unlink(best);
  for (NodeId& child : nodes_[static_cast<std::size_t>(best)].children) {
    if (child != kNone) {
      const NodeId c = child;
      child = kNone;
      Delete(c);
    }
  }
  Node& n = nodes_[static_cast<std::size_t>(best)];
  n.childCount = 0;
  n.leaf = true;
  ++leaves_;
  // A merge at level 6 under depth 8 sets the depth to 7: new paths then end at level 7, and the
  // nodes there act as leaves even without the flag.
  if (n.level < depth_ - 1) depth_ = n.level + 1;
}

// Visiting children in index order fixes the palette order. The divisor is not zero, since Insert
// adds pixels to a node right after making it. The division truncates: 252 and 253 average to 252.
void OctreeQuantizer::BuildPalette(NodeId id, std::vector<Argb>& palette) {
  Node& n = nodes_[static_cast<std::size_t>(id)];
  if (n.leaf || n.level == depth_) {
    n.paletteIndex = static_cast<int>(palette.size());
    palette.push_back(platform::graphics::MakeArgb(255, static_cast<unsigned>(n.red / n.pixels),
                                                   static_cast<unsigned>(n.green / n.pixels),
                                                   static_cast<unsigned>(n.blue / n.pixels)));
    return;
  }
  for (const NodeId child : n.children) {
    if (child != kNone) BuildPalette(child, palette);
  }
}

// Needs the indices that BuildPalette sets. Gives -1 when the tree has no branch for the colour,
// as can happen with the key.
int OctreeQuantizer::Lookup(unsigned r, unsigned g, unsigned b) const {
  NodeId id = root_;
  for (;;) {
    const Node& n = nodes_[static_cast<std::size_t>(id)];
    if (n.leaf || n.level == depth_) return n.paletteIndex;
    id = n.children[static_cast<std::size_t>(ChildIndex(r, g, b, n.level))];
    if (id == kNone) return -1;
  }
}

bool OctreeQuantizer::Quantize(const Surface& source, IndexedImage& target) {
  if (source.empty() || target.width != source.width() || target.height != source.height()) return false;
  nodes_.clear();
  free_.clear();
  reducible_.fill(kNone);
  depth_ = kMaxDepth;
  leaves_ = 0;
  // The depth must be set first, because NewNode compares with it to decide on a leaf.
  root_ = NewNode(0);

  // In a run of one colour only the first pixel can add a leaf and so a
  // merge; the rest follow the path that then exists and go in at once, just
  // before the next colour, as they would one by one.
  Argb last = 0;
  std::uint64_t repeats = 0;
  bool any = false;
  for (int y = 0; y < source.height(); ++y) {
    const Argb* row = source.Row(y);
    for (int x = 0; x < source.width(); ++x) {
      const Argb rgb = row[x] & 0xFFFFFF;
      if (any && rgb == last) {
        ++repeats;
        continue;
      }
      if (repeats > 0) Insert(RedOf(last), GreenOf(last), BlueOf(last), repeats);
      repeats = 0;
      Insert(RedOf(rgb), GreenOf(rgb), BlueOf(rgb), 1);
      // One colour adds at most one leaf, so the count stops at 257 and a single merge is enough.
      if (leaves_ > kMaxColours) Reduce();
      last = rgb;
      any = true;
    }
  }
  if (repeats > 0) Insert(RedOf(last), GreenOf(last), BlueOf(last), repeats);

  std::vector<Argb> palette;
  BuildPalette(root_, palette);
  if (palette.size() > static_cast<std::size_t>(kMaxColours)) return false;
  int keyIndex = -1;
  if (transparent_) {
    keyIndex = Lookup(RefRed(key_), RefGreen(key_), RefBlue(key_));
    if (keyIndex < 0) {
      transparent_ = false;
    } else {
      palette[static_cast<std::size_t>(keyIndex)] &= 0x00FFFFFF;
    }
  }
  target.palette = palette;

  const int count = static_cast<int>(palette.size());
  Argb looked = 0;
  // Looked up for black, the start value of `looked`, so a black first pixel already has its
  // index.
  int index = Lookup(0, 0, 0);
  for (int y = 0; y < source.height(); ++y) {
    const Argb* row = source.Row(y);
    for (int x = 0; x < source.width(); ++x) {
      const Argb rgb = row[x] & 0xFFFFFF;
      if (rgb != looked) {
        looked = rgb;
        index = Lookup(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
      }
      if (index >= 0 && index < count) target.Set(x, y, static_cast<std::uint8_t>(index));
    }
  }
  if (!transparent_) return true;

  // Pixels that only fell into the key's entry move to the nearest other
  // entry, so that exactly the key colour is transparent.
  const Argb keyArgb = ToArgb(key_, 255);
  const Argb cleared = palette[static_cast<std::size_t>(keyIndex)];
  bool clean = true;
  for (int y = 0; y < source.height() && clean; ++y) {
    for (int x = 0; x < source.width(); ++x) {
      if (SameRgb(palette[target.At(x, y)], cleared) && !SameRgb(source.At(x, y), keyArgb)) {
        clean = false;
        break;
      }
    }
  }
  if (clean || count == 1) return true;
  int replacement = -1;
  std::int64_t nearest = std::numeric_limits<std::int64_t>::max();
  for (int i = 0; i < count; ++i) {
    const Argb c = palette[static_cast<std::size_t>(i)];
    if (SameRgb(c, cleared)) continue;
    const std::int64_t dr = std::int64_t{RedOf(c)} - RedOf(cleared);
    const std::int64_t dg = std::int64_t{GreenOf(c)} - GreenOf(cleared);
    const std::int64_t db = std::int64_t{BlueOf(c)} - BlueOf(cleared);
    const std::int64_t d = dr * dr + dg * dg + db * db;
    // One replacement serves all moved pixels, measured from the cleared entry. Requiring a
    // smaller distance keeps the lower index on a tie: from black, (0, 0, 2) and (2, 0, 0) both
    // lie at 4, and the blue one comes first in the palette.
    if (d < nearest) {
      nearest = d;
      replacement = i;
    }
  }
  if (replacement < 0) return false;
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      if (SameRgb(palette[target.At(x, y)], cleared) && !SameRgb(source.At(x, y), keyArgb)) {
        target.Set(x, y, static_cast<std::uint8_t>(replacement));
      }
    }
  }
  return true;
}

// The target takes the picture's size, so a failure means an empty picture, too many entries or no
// entry to move pixels to.
IndexedImage ReducePicture(const Surface& picture, bool transparent, ColorRef key) {
  IndexedImage target(picture.width(), picture.height());
  OctreeQuantizer quantizer(transparent, key);
  if (!quantizer.Quantize(picture, target)) throw platform::graphics::Error("unable to reduce the picture's colours");
  return target;
}

}  // namespace imageplugin
