// The gallery form of a menu look, as the skin database keeps it: the files
// as named, typed blobs, a few descriptive values, tags and a snapshot.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "skins/Image.h"

struct SkinComponent {
  std::string name;      // file name, such as "Blue.kvs" or an image's path below "Graphics"
  std::string data;      // the file's bytes
  std::string mimeType;  // "application/x-kvs", "application/x-sbs", "image/gif", ...
  std::int32_t timestamp = 0;  // the file's time, seconds since 1970
};

class Skin {
 public:
  // Empty, not valid, with a 16 x 16 ARGB snapshot of zero pixels.
  Skin();

  const std::string& GetGuid() const { return guid; }
  // A guid, a name and at least one component.
  bool IsValid() const { return !guid.empty() && !name.empty() && !components.empty(); }
  // The snapshot is still the blank picture of a new skin: none could be
  // rendered yet (no display, or its page timed out).
  bool HasBlankSnapshot() const;
  // A fresh identity: 32 upper-case hexadecimal digits.
  void GenerateGuid();

  // Component timestamps take no part; the snapshots must agree pixel for pixel.
  friend bool operator==(const Skin& a, const Skin& b);
  friend bool operator!=(const Skin& a, const Skin& b) { return !(a == b); }

  std::string guid;
  std::string name;
  std::vector<SkinComponent> components;
  std::map<std::string, std::string> meta;  // "Type", "Style", "Orientation"
  std::set<std::string> tags;
  gfx::Image snapshot;
};
