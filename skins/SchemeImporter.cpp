#include "skins/SchemeImporter.h"

#include "skins/SkinRepository.h"

SchemeImporter::SchemeImporter(SkinRepository& repository, const std::string& olderProgramPath,
                               const std::string& baseFolder, SnapshotRendererFactory snapshots)
    : repository_(repository),
      source_(olderProgramPath),
      target_(baseFolder),
      converter_(repository, target_, std::move(snapshots)) {}

void SchemeImporter::SetCancelled(bool cancelled) {
  std::lock_guard<std::mutex> hold(lock_);
  cancelled_ = cancelled;
}

bool SchemeImporter::IsCancelled() const {
  std::lock_guard<std::mutex> hold(lock_);
  return cancelled_;
}

SchemeImporter::Change SchemeImporter::Compare(const Scheme& scheme, std::vector<Scheme>& list) {
  const std::string guid = repository_.FindGuidByComponentOrKnownScheme(scheme.kvs.name);
  if (!repository_.Has(guid)) {
    list.push_back(scheme);
    return Change::kNew;
  }
  const Skin skin = repository_.Get(guid);
  Scheme stored = SchemeConverter::ToScheme(skin);
  const bool changed = stored.Update(scheme);
  if (!changed && !(skin.HasBlankSnapshot() && CanRenderBlankSnapshots())) return Change::kNone;
  list.push_back(std::move(stored));
  return Change::kUpdated;
}

bool SchemeImporter::CanRenderBlankSnapshots() {
  if (canRender_ < 0) canRender_ = converter_.CanRenderSnapshots() ? 1 : 0;
  return canRender_ == 1;
}

bool SchemeImporter::FindUpdates() {
  SetCancelled(false);
  // A second scan starts afresh rather than collecting everything twice.
  pending_.clear();
  int found = 0;
  int updated = 0;
  source_.Reset();
  while (source_.Next()) {
    if (IsCancelled()) {
      ScanCancelled();
      return false;
    }
    Scheme scheme;
    try {
      scheme = source_.Current();
    } catch (const std::exception& e) {
      SchemeSkipped(source_.CurrentName(), e.what());
      continue;
    }
    switch (Compare(scheme, pending_)) {
      case Change::kNew: ++found; break;
      case Change::kUpdated: ++updated; break;
      case Change::kNone: break;
    }
  }
  if (!IsCancelled() && !pending_.empty()) UpdatesFound(found, updated);
  return !pending_.empty();
}

void SchemeImporter::Import() {
  SetCancelled(false);
  const int total = static_cast<int>(pending_.size());
  int current = 1;
  for (const Scheme& scheme : pending_) {
    if (IsCancelled()) return;
    ImportProgress(scheme.name, current, total);
    repository_.PutSkin(converter_.ToSkin(scheme), scheme.kvs.name);
    ++current;
  }
  ImportFinished();
}

int SchemeImporter::ImportSchemes(const std::vector<Scheme>& schemes) {
  std::vector<Scheme> list;
  for (const Scheme& scheme : schemes) Compare(scheme, list);
  for (const Scheme& scheme : list) repository_.PutSkin(converter_.ToSkin(scheme), scheme.kvs.name);
  return static_cast<int>(list.size());
}
