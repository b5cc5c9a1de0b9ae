#include "skins/SchemeImporter.h"

#include <algorithm>
#include <future>
#include <system_error>

#include "skins/SkinRepository.h"

namespace {

// The gallery's own values that remember what the older installation's
// folders looked like: one for the folders as a whole, one per scheme file.
// A value ending in kBlank was stored while a skin's snapshot stayed blank,
// to be rendered once snapshots can be.
const char kFolderKey[] = "OlderSchemes:";
const char kOlderSchemeKey[] = "OlderScheme:";
// The folders' stamp when the person last answered "Later".
const char kPostponedKey[] = "OlderSchemesLater:";
const char kBlank[] = "#blank";

bool EndsWithBlank(const std::string& value) {
  const std::size_t n = sizeof kBlank - 1;
  return value.size() >= n && value.compare(value.size() - n, n, kBlank) == 0;
}

std::string WithoutBlank(const std::string& value) {
  return EndsWithBlank(value) ? value.substr(0, value.size() - (sizeof kBlank - 1)) : value;
}

}  // namespace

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

std::string SchemeImporter::Key(const char* prefix, const std::string& name) const {
  return prefix + source_.GetBaseFolder() + (name.empty() ? std::string() : "/" + name);
}

bool SchemeImporter::IsSettled(const std::string& stored, const std::string& now) {
  if (stored.empty() || WithoutBlank(stored) != now) return false;
  return !EndsWithBlank(stored) || !CanRenderBlankSnapshots();
}

bool SchemeImporter::IsUnchanged(const std::string& kvsName) {
  const std::string stored = repository_.GetDatabaseValue(Key(kOlderSchemeKey, kvsName));
  return !stored.empty() && IsSettled(stored, source_.Restamp(WithoutBlank(stored)));
}

void SchemeImporter::Remember(const std::string& key, const std::string& value) {
  if (repository_.IsReadOnly()) return;
  try {
    repository_.SetDatabaseValue(key, value);
  } catch (const std::exception&) {
    // Without the note the next run only looks again.
  }
}

void SchemeImporter::Store(const Scheme& scheme, const std::string& stamp) {
  Put(scheme, converter_.ToSkin(scheme), stamp);
}

void SchemeImporter::Put(const Scheme& scheme, const Skin& skin, const std::string& stamp) {
  repository_.PutSkin(skin, scheme.kvs.name);
  if (!stamp.empty()) Remember(Key(kOlderSchemeKey, scheme.kvs.name), stamp + (skin.HasBlankSnapshot() ? kBlank : ""));
}

bool SchemeImporter::FindUpdates() {
  SetCancelled(false);
  // A second scan starts afresh rather than collecting everything twice.
  pending_.clear();
  pendingStamps_.clear();
  // One look at the folders as a whole, when nothing changed since the last
  // scan that left nothing to do.
  const std::string folders = source_.FolderStamp();
  if (IsSettled(repository_.GetDatabaseValue(Key(kFolderKey, "")), folders)) return false;
  if (repository_.GetDatabaseValue(Key(kPostponedKey, "")) == folders) return false;
  int found = 0;
  int updated = 0;
  bool blankLeft = false;
  source_.Reset();
  while (source_.Next()) {
    if (IsCancelled()) {
      ScanCancelled();
      return false;
    }
    const std::string stored = repository_.GetDatabaseValue(Key(kOlderSchemeKey, source_.CurrentName()));
    if (!stored.empty() && IsSettled(stored, source_.Restamp(WithoutBlank(stored)))) {
      blankLeft = blankLeft || EndsWithBlank(stored);
      continue;
    }
    Scheme scheme;
    try {
      scheme = source_.Current();
    } catch (const std::exception& e) {
      SchemeSkipped(source_.CurrentName(), e.what());
      continue;
    }
    const std::string stamp = source_.Stamp(scheme);
    switch (Compare(scheme, pending_)) {
      case Change::kNew: ++found; break;
      case Change::kUpdated: ++updated; break;
      case Change::kNone: {
        // Stored as it is: the next scan need not read it again.
        const std::string guid = repository_.FindGuidByComponentOrKnownScheme(scheme.kvs.name);
        const bool blank = repository_.Get(guid).HasBlankSnapshot();
        blankLeft = blankLeft || blank;
        Remember(Key(kOlderSchemeKey, scheme.kvs.name), stamp + (blank ? kBlank : ""));
        continue;
      }
    }
    pendingStamps_.push_back(stamp);
  }
  if (IsCancelled()) return !pending_.empty();
  if (pending_.empty()) {
    Remember(Key(kFolderKey, ""), folders + (blankLeft ? kBlank : ""));
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    scannedFolders_ = folders;
  }
  UpdatesFound(found, updated);
  return true;
}

void SchemeImporter::Postpone() {
  std::string folders;
  {
    std::lock_guard<std::mutex> hold(lock_);
    folders = scannedFolders_;
  }
  if (!folders.empty()) Remember(Key(kPostponedKey, ""), folders);
}

void SchemeImporter::Import() {
  SetCancelled(false);
  const std::size_t total = pending_.size();
  // The snapshots of a few schemes are rendered side by side, and the next
  // few are rendered on a thread of their own while these are stored; each
  // scheme is still told and stored in order, and a cancel stops after the
  // schemes being rendered. The gallery is read and written on this thread
  // only.
  const std::size_t batch = converter_.BatchSize();
  const bool renderAhead = batch > 1 && converter_.CanRenderAside();
  const auto schemesFrom = [&](std::size_t first) {
    std::vector<const Scheme*> schemes;
    for (std::size_t i = first; i < std::min(total, first + batch); ++i) schemes.push_back(&pending_[i]);
    return schemes;
  };
  // A scheme is told once: before its batch is rendered on this thread,
  // else before it is stored.
  std::size_t told = 0;
  const auto tell = [&](std::size_t i) {
    if (i < told) return;
    told = i + 1;
    ImportProgress(pending_[i].name, static_cast<int>(i) + 1, static_cast<int>(total));
  };
  if (total == 0) {
    ImportFinished();
    return;
  }
  if (IsCancelled()) return;
  tell(0);
  std::vector<SchemeConverter::Converted> skins = converter_.ToSkins(schemesFrom(0));
  for (std::size_t first = 0; first < total;) {
    const std::size_t end = std::min(total, first + batch);
    std::vector<const Scheme*> next;
    std::vector<SchemeConverter::Converted> nextSkins;
    // Declared after what it uses: should a store fail, the future waits
    // for the rendering ahead as it goes.
    std::future<void> rendering;
    if (end < total && renderAhead && !IsCancelled()) {
      next = schemesFrom(end);
      nextSkins = converter_.WithoutSnapshots(next);
      try {
        rendering = std::async(std::launch::async, [&] { converter_.AddSnapshots(next, nextSkins); });
      } catch (const std::system_error&) {
        // No thread to spare: the batch is rendered here, after this one.
      }
    }
    for (std::size_t i = first; i < end; ++i) {
      tell(i);
      SchemeConverter::Converted& converted = skins[i - first];
      if (converted.error) std::rethrow_exception(converted.error);
      Put(pending_[i], *converted.skin, i < pendingStamps_.size() ? pendingStamps_[i] : std::string());
    }
    first = end;
    if (first >= total) break;
    if (IsCancelled()) return;
    if (rendering.valid()) {
      rendering.get();
      skins = std::move(nextSkins);
    } else {
      tell(first);
      skins = converter_.ToSkins(schemesFrom(first));
    }
  }
  ImportFinished();
}

int SchemeImporter::ImportSchemes(const std::vector<Scheme>& schemes) {
  std::vector<Scheme> list;
  for (const Scheme& scheme : schemes) Compare(scheme, list);
  for (const Scheme& scheme : list) repository_.PutSkin(converter_.ToSkin(scheme), scheme.kvs.name);
  return static_cast<int>(list.size());
}

int SchemeImporter::ImportFiles(const std::vector<std::string>& kvsNames) {
  int stored = 0;
  for (const std::string& name : kvsNames) {
    if (IsUnchanged(name)) continue;
    Scheme scheme;
    try {
      scheme = source_.Load(name);
    } catch (const std::exception& e) {
      SchemeSkipped(name, e.what());
      continue;
    }
    const std::string stamp = source_.Stamp(scheme);
    std::vector<Scheme> list;
    if (Compare(scheme, list) == Change::kNone) {
      const bool blank = repository_.Get(repository_.FindGuidByComponentOrKnownScheme(scheme.kvs.name)).HasBlankSnapshot();
      Remember(Key(kOlderSchemeKey, scheme.kvs.name), stamp + (blank ? kBlank : ""));
      continue;
    }
    Store(list.front(), stamp);
    ++stored;
  }
  return stored;
}
