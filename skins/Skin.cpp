#include "skins/Skin.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

Skin::Skin() : snapshot(16, 16, gfx::kPixelFormat32bppARGB) {}

bool Skin::HasBlankSnapshot() const {
  static const gfx::Image blank(16, 16, gfx::kPixelFormat32bppARGB);
  return snapshot == blank;
}

void Skin::GenerateGuid() {
  static const char kHex[] = "0123456789ABCDEF";
  // A version 4 identifier from the system's random source; its sixteen bytes
  // in order give the same text as its fields written one after the other.
  const boost::uuids::uuid id = boost::uuids::random_generator()();
  std::string text;
  text.reserve(32);
  for (const std::uint8_t byte : id) {
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 15]);
  }
  guid = std::move(text);
}

bool operator==(const Skin& a, const Skin& b) {
  if (a.guid != b.guid || a.name != b.name || a.components.size() != b.components.size()) return false;
  for (std::size_t i = 0; i < a.components.size(); ++i) {
    const SkinComponent& x = a.components[i];
    const SkinComponent& y = b.components[i];
    if (x.name != y.name || x.data != y.data || x.mimeType != y.mimeType) return false;
  }
  return a.meta == b.meta && a.tags == b.tags && a.snapshot == b.snapshot;
}
