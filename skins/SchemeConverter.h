// Turns a scheme (the disk form) into a skin (the gallery form) and back; a
// scheme converted to a skin and back equals itself.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "skins/Scheme.h"
#include "skins/Skin.h"
#include "skins/SnapshotRenderer.h"

class SchemeDiskMapper;
class SkinRepository;

class SchemeConverter {
 public:
  // Holds both by reference. The renderer is made from `snapshots` on the
  // first conversion into a skin and kept.
  SchemeConverter(SkinRepository& repository, SchemeDiskMapper& mapper, SnapshotRendererFactory snapshots = {});
  ~SchemeConverter();
  SchemeConverter(const SchemeConverter&) = delete;
  SchemeConverter& operator=(const SchemeConverter&) = delete;

  // The skin of a scheme: the repository's guid for its .kvs file (else a
  // fresh one), its files as components (.kvs, then for a bitmap scheme the
  // .sbs and the images), its type, style and orientation as meta values,
  // the catalogue's tags with the words of its name and, with a renderer,
  // its snapshot. Files without a name or without bytes are left out.
  Skin ToSkin(const Scheme& scheme);
  // The same for several schemes, their snapshots rendered side by side; a
  // scheme whose conversion failed has its error instead of a skin, and the
  // others are made all the same. As many as BatchSize are worth handing over
  // at once.
  struct Converted {
    std::optional<Skin> skin;
    std::exception_ptr error;
  };
  std::vector<Converted> ToSkins(const std::vector<const Scheme*>& schemes);
  // ToSkins in two halves, so that one batch's snapshots can be rendered
  // while the caller stores the batch before it. The first reads the
  // repository; the second uses only the renderer, and may run on another
  // thread as long as no other conversion runs meanwhile.
  std::vector<Converted> WithoutSnapshots(const std::vector<const Scheme*>& schemes);
  void AddSnapshots(const std::vector<const Scheme*>& schemes, std::vector<Converted>& converted);
  // Whether AddSnapshots may run on another thread while this one waits.
  bool CanRenderAside() const { return renderer_ && renderer_->CanRenderAside(); }
  std::size_t BatchSize();
  // Makes the renderer when there is none yet; false when snapshots cannot
  // be rendered (no display).
  bool CanRenderSnapshots();
  // The scheme of a skin; never fails on content, dropping what it does not
  // know. Guid, tags and snapshot are not carried over.
  static Scheme ToScheme(const Skin& skin);
  // By kind, and for images by the lower-cased extension.
  static std::string MimeTypeOf(const SchemeComponent& component);

 private:
  // Everything of the skin but its snapshot.
  Skin WithoutSnapshot(const Scheme& scheme);

  SkinRepository& repository_;
  SchemeDiskMapper& mapper_;
  SnapshotRendererFactory snapshots_;
  std::unique_ptr<SnapshotRenderer> renderer_;
};
