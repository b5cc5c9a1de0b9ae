// The disk form of a menu look: the style file (.kvs) and, for a bitmap look,
// the bitmap-scheme file (.sbs) and the images it names, each held as bytes
// with its file name and last-write time.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "skins/SkinsError.h"

struct SchemeComponent {
  enum Kind : std::int32_t { kOther = 0, kKvs = 1, kSbs = 2, kImage = 3 };

  std::string name;  // the file name; an image's may hold folders below "Graphics"
  std::string data;  // the whole file
  std::int32_t kind = kOther;
  std::int32_t timestamp = 0;  // seconds since 1970, UTC

  // The timestamp takes no part.
  friend bool operator==(const SchemeComponent& a, const SchemeComponent& b) {
    return a.name == b.name && a.kind == b.kind && a.data == b.data;
  }
  friend bool operator!=(const SchemeComponent& a, const SchemeComponent& b) { return !(a == b); }
};

// Images are unique by name, ordered byte-wise.
struct ComponentNameLess {
  bool operator()(const SchemeComponent& a, const SchemeComponent& b) const { return a.name < b.name; }
};
using SchemeImages = std::set<SchemeComponent, ComponentNameLess>;

class Scheme {
 public:
  class Exception : public skins::Error {
   public:
    explicit Exception(const std::string& text) : Error("Scheme", text) {}
  };

  enum Type : std::int32_t { kUnknownType = 0, kDropDown = 1, kTree = 2 };
  enum Style : std::int32_t { kSimple = 0, kBitmap = 1 };
  enum Orientation : std::int32_t { kNoOrientation = 0, kHorizontal = 1, kVertical = 2 };

  std::string name;  // the .kvs file name without its extension
  std::int32_t type = kUnknownType;
  std::int32_t style = kSimple;
  std::int32_t orientation = kNoOrientation;
  SchemeComponent kvs;
  SchemeComponent sbs;  // empty for a simple scheme
  SchemeImages images;  // empty for a simple scheme

  // True when there is style data.
  bool IsValid() const { return !kvs.data.empty(); }

  // Merges `other` into this scheme, newer differing files winning; true
  // when this scheme changed. Exception "cannot update ..." when both have
  // style data under .kvs names that differ other than in letter case.
  bool Update(const Scheme& other);

  // Simple schemes compare without their bitmap parts.
  friend bool operator==(const Scheme& a, const Scheme& b);
  friend bool operator!=(const Scheme& a, const Scheme& b) { return !(a == b); }
};
