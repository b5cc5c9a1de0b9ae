/*
 * Converts between schemes, the disk form of a look, and skins, the form the repository stores.
 * Towards a skin, the components, metadata and tags are built first and the picture is added
 * afterwards by an optional renderer, one at a time or in batches. A batch keeps one result per
 * scheme at the scheme's own index, so one failure leaves the others usable. The way back needs
 * neither repository nor renderer, and drops the guid, tags and picture.
 */
#include "skins/SchemeConverter.h"

#include <algorithm>

#include "platform/text/NoCase.h"
#include "skins/SchemeDiskMapper.h"
#include "skins/SkinRepository.h"

using platform::text::EqualsNoCase;

namespace {

const char kKvsType[] = "application/x-kvs";
const char kSbsType[] = "application/x-sbs";

SkinComponent ToSkinComponent(const SchemeComponent& c) {
  return {c.name, c.data, SchemeConverter::MimeTypeOf(c), c.timestamp};
}

}  // namespace

SchemeConverter::SchemeConverter(SkinRepository& repository, SchemeDiskMapper& mapper,
                                 SnapshotRendererFactory snapshots)
    : repository_(repository), mapper_(mapper), snapshots_(std::move(snapshots)) {}

SchemeConverter::~SchemeConverter() = default;

// Images are typed by the extension of their name, not by their bytes: "sub\a.JPG" gives ".JPG"
// and so "image/jpeg". The result for other kinds is empty.
std::string SchemeConverter::MimeTypeOf(const SchemeComponent& component) {
  switch (component.kind) {
    case SchemeComponent::kKvs:
      return kKvsType;
    case SchemeComponent::kSbs:
      return kSbsType;
    case SchemeComponent::kImage: {
      const std::size_t dot = component.name.rfind('.');
      const std::string extension =
          dot == std::string::npos ? std::string() : platform::text::ToUpperAscii(component.name.substr(dot));
      if (extension == ".GIF") return "image/gif";
      if (extension == ".PNG") return "image/png";
      if (extension == ".JPG" || extension == ".JPEG") return "image/jpeg";
      return "application/x-unknown";
    }
    default:
      return std::string();
  }
}

Skin SchemeConverter::ToSkin(const Scheme& scheme) {
  // The renderer is made on first need and then kept. Without a factory it stays null and skins
  // get no picture.
  if (!renderer_ && snapshots_) renderer_ = snapshots_(mapper_);
  Skin skin = WithoutSnapshot(scheme);
  if (renderer_) {
    try {
      // Errors other than a timeout leave ToSkin, unlike in the batch path, which stores them with
      // the scheme they belong to.
      skin.snapshot = renderer_->TakeSnapshot(scheme);
    } catch (const SnapshotRenderer::TimedOut&) {
      // One slow page does not stop an import; the blank picture marks the
      // skin for another try.
    }
  }
  return skin;
}

std::size_t SchemeConverter::BatchSize() {
  if (!renderer_ && snapshots_) renderer_ = snapshots_(mapper_);
  // A renderer that reports 0 still yields 1, so a caller stepping by this size moves forward.
  return renderer_ ? std::max<std::size_t>(renderer_->BatchSize(), 1) : 1;
}

std::vector<SchemeConverter::Converted> SchemeConverter::ToSkins(const std::vector<const Scheme*>& schemes) {
  std::vector<Converted> out = WithoutSnapshots(schemes);
  AddSnapshots(schemes, out);
  return out;
}

// First half of ToSkins. It also creates the renderer, which AddSnapshots relies on but does not
// make itself.
std::vector<SchemeConverter::Converted> SchemeConverter::WithoutSnapshots(const std::vector<const Scheme*>& schemes) {
  if (!renderer_ && snapshots_) renderer_ = snapshots_(mapper_);
  std::vector<Converted> out(schemes.size());
  for (std::size_t i = 0; i < schemes.size(); ++i) {
    try {
      out[i].skin = WithoutSnapshot(*schemes[i]);
    } catch (...) {
      // The exception is kept in the scheme's own slot, whose skin stays unset; AddSnapshots skips
      // such slots.
      out[i].error = std::current_exception();
    }
  }
  return out;
}

// Second half of ToSkins. `converted` must come from the same list in the same order, since
// entries are matched by index.
void SchemeConverter::AddSnapshots(const std::vector<const Scheme*>& schemes, std::vector<Converted>& converted) {
  if (!renderer_) return;
  std::vector<const Scheme*> rendered;
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < schemes.size() && i < converted.size(); ++i) {
    if (!converted[i].skin) continue;
    rendered.push_back(schemes[i]);
    // Remembers where each rendered scheme came from. If the second of three failed earlier, `at`
    // is {0, 2}, and the second snapshot goes to converted[2].
    at.push_back(i);
  }
  if (rendered.empty()) return;
  std::vector<SnapshotRenderer::Result> snapshots = renderer_->TakeSnapshots(rendered);
  // Should fewer snapshots than schemes come back, the remaining skins keep their blank pictures.
  for (std::size_t k = 0; k < at.size() && k < snapshots.size(); ++k) {
    Converted& one = converted[at[k]];
    if (snapshots[k].image) {
      one.skin->snapshot = std::move(*snapshots[k].image);
      continue;
    }
    try {
      // Rethrowing is the way to learn the stored exception's type. With neither image nor error
      // nothing is thrown, and the skin stays without a picture.
      if (snapshots[k].error) std::rethrow_exception(snapshots[k].error);
    } catch (const SnapshotRenderer::TimedOut&) {
      // As in ToSkin: kept with its blank picture, for another try.
    } catch (...) {
      // Any other failure takes the skin away, so the entry holds an error in its place.
      one.skin.reset();
      one.error = std::current_exception();
    }
  }
}

Skin SchemeConverter::WithoutSnapshot(const Scheme& scheme) {
  Skin skin;
  // The .kvs file name decides identity: a guid found for it is reused, and a new one is generated
  // only when there is none.
  skin.guid = repository_.FindGuidByComponentOrKnownScheme(scheme.kvs.name);
  if (skin.guid.empty()) skin.GenerateGuid();
  skin.name = scheme.name;
  // A component without a name or bytes could never be stored, and would
  // stop every later import at this scheme.
  auto add = [&](const SchemeComponent& c) {
    if (!c.name.empty() && !c.data.empty()) skin.components.push_back(ToSkinComponent(c));
  };
  add(scheme.kvs);
  // Bitmap files left in a simple scheme are not carried into the skin.
  if (scheme.style == Scheme::kBitmap) {
    add(scheme.sbs);
    for (const SchemeComponent& image : scheme.images) add(image);
  }
  switch (scheme.type) {
    case Scheme::kDropDown: skin.meta["Type"] = "dropdown"; break;
    case Scheme::kTree: skin.meta["Type"] = "tree"; break;
    default: skin.meta["Type"] = "unknown";
  }
  if (scheme.style == Scheme::kSimple) skin.meta["Style"] = "simple";
  if (scheme.style == Scheme::kBitmap) skin.meta["Style"] = "bitmap";
  switch (scheme.orientation) {
    case Scheme::kHorizontal: skin.meta["Orientation"] = "horizontal"; break;
    case Scheme::kVertical: skin.meta["Orientation"] = "vertical"; break;
    default: skin.meta["Orientation"] = "none";
  }
  skin.tags = repository_.GetKnownSchemeTags(scheme.kvs.name);
  // A scheme the catalogue does not know is found by the words of its name.
  const std::set<std::string> words = TagParser::WordsOf(scheme.name);
  skin.tags.insert(words.begin(), words.end());
  return skin;
}

// May create the renderer to find out, since having a factory does not prove that it yields one.
bool SchemeConverter::CanRenderSnapshots() {
  if (!renderer_ && snapshots_) renderer_ = snapshots_(mapper_);
  return renderer_ != nullptr;
}

// Builds a scheme from the skin's components by MIME type. Metadata that is absent or not
// recognised leaves the scheme's defaults: unknown type, simple style, no orientation.
Scheme SchemeConverter::ToScheme(const Skin& skin) {
  Scheme scheme;
  scheme.name = skin.name;
  for (const SkinComponent& c : skin.components) {
    SchemeComponent component{c.name, c.data, SchemeComponent::kOther, c.timestamp};
    if (c.mimeType == kKvsType) {
      component.kind = SchemeComponent::kKvs;
    } else if (c.mimeType == kSbsType) {
      component.kind = SchemeComponent::kSbs;
    } else if (c.mimeType.size() >= 6 && EqualsNoCase(std::string_view(c.mimeType).substr(0, 6), "image/")) {
      component.kind = SchemeComponent::kImage;
    }
    // Only named, non-empty files of a known kind have a place in a scheme; the rest are dropped
    // silently.
    if (component.name.empty() || component.data.empty() || component.kind == SchemeComponent::kOther) continue;
    if (component.kind == SchemeComponent::kKvs) {
      scheme.kvs = std::move(component);
    } else if (component.kind == SchemeComponent::kSbs) {
      scheme.sbs = std::move(component);
    } else {
      // Of images with the same name the first stays, as a set insert does not overwrite; a
      // repeated .kvs or .sbs replaces the earlier one.
      scheme.images.insert(std::move(component));
    }
  }
  auto meta = [&](const char* key) {
    const auto it = skin.meta.find(key);
    return it == skin.meta.end() ? std::string() : it->second;
  };
  const std::string type = meta("Type");
  if (EqualsNoCase(type, "dropdown")) scheme.type = Scheme::kDropDown;
  if (EqualsNoCase(type, "tree")) scheme.type = Scheme::kTree;
  const std::string style = meta("Style");
  // The style comes from the metadata alone: a skin with an .sbs component but no "Style" entry
  // becomes a simple scheme that still holds those bytes.
  if (EqualsNoCase(style, "bitmap")) scheme.style = Scheme::kBitmap;
  const std::string orientation = meta("Orientation");
  if (EqualsNoCase(orientation, "horizontal")) scheme.orientation = Scheme::kHorizontal;
  if (EqualsNoCase(orientation, "vertical")) scheme.orientation = Scheme::kVertical;
  return scheme;
}
