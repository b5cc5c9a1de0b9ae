/*
 * Compares and merges the disk forms of menu looks. Equality goes by content and leaves file times
 * out, while Update uses those times to choose between differing files. Update first settles
 * whether the two belong together and whether their styles agree, and merges file by file only
 * after that.
 */
#include "skins/Scheme.h"

#include <algorithm>
#include <boost/format.hpp>

#include "platform/text/NoCase.h"

using platform::text::EqualsNoCase;

bool operator==(const Scheme& a, const Scheme& b) {
  if (a.name != b.name || a.type != b.type || a.style != b.style || a.orientation != b.orientation ||
      a.kvs != b.kvs) {
    return false;
  }
  // A simple scheme is equal even if one side still holds bitmap files.
  if (a.style == Scheme::kSimple) return true;
  return a.sbs == b.sbs && a.images.size() == b.images.size() &&
         std::equal(a.images.begin(), a.images.end(), b.images.begin());
}

bool Scheme::Update(const Scheme& other) {
  if (other.kvs.data.empty()) return false;
  if (!kvs.data.empty() && !EqualsNoCase(kvs.name, other.kvs.name)) {
    throw Exception((boost::format("cannot update \"%1%\" scheme with \"%2%\"") % kvs.name % other.kvs.name).str());
  }
  // The whole scheme is replaced here without comparing times, so an older bitmap scheme still
  // replaces a simple one.
  if (kvs.data.empty() || (style == kSimple && other.style == kBitmap)) {
    *this = other;
    return true;
  }
  if (style == kBitmap && other.style == kSimple) {
    // The scheme became simple: it takes the simple style too, so that it
    // never stands as a bitmap scheme without its bitmap-scheme file.
    kvs = other.kvs;
    sbs = SchemeComponent();
    images.clear();
    style = kSimple;
    return true;
  }

  bool changed = false;
  // Both tests must pass: with times 5 and 9 but equal content, the held file and its time 5 stay.
  if (kvs.timestamp < other.kvs.timestamp && kvs != other.kvs) {
    kvs = other.kvs;
    changed = true;
  }
  if (style == kBitmap && other.style == kBitmap) {
    if (sbs.timestamp < other.sbs.timestamp && sbs != other.sbs) {
      sbs = other.sbs;
      changed = true;
    }
    for (const SchemeComponent& image : other.images) {
      // The set orders names byte-wise, so its own lookup would miss "A.GIF" when asked for
      // "a.gif"; hence the linear search.
      auto held = images.begin();
      while (held != images.end() && !EqualsNoCase(held->name, image.name)) ++held;
      if (held == images.end()) {
        images.insert(image);
        changed = true;
      } else if (held->timestamp < image.timestamp && held->data != image.data) {
        // Set elements cannot be changed in place, and the new name may differ in case and so sort
        // elsewhere.
        images.erase(held);
        images.insert(image);
        changed = true;
      }
    }
  }
  return changed;
}
