// Brings the schemes of an older installation into the skin database. The
// scan compares every scheme of the older installation's schemes folder with
// the gallery and collects the new and the changed ones; the import converts
// each collected scheme into a skin and stores it. Both run on worker
// threads, report through the signals (fired on the thread that runs the
// pass) and stop early when cancelled.
#pragma once

#include <boost/signals2/signal.hpp>
#include <mutex>
#include <string>
#include <vector>

#include "skins/Scheme.h"
#include "skins/SchemeConverter.h"
#include "skins/SchemeDiskMapper.h"

class SkinRepository;

class SchemeImporter {
 public:
  boost::signals2::signal<void(int newCount, int updatedCount)> UpdatesFound;
  boost::signals2::signal<void(const std::string& name, int current, int total)> ImportProgress;
  boost::signals2::signal<void()> ImportFinished;
  boost::signals2::signal<void()> ScanCancelled;
  // A scheme file that cannot be read (a bitmap scheme without its .sbs, a
  // damaged file) is left out with the reason, and the pass goes on.
  boost::signals2::signal<void(const std::string& file, const std::string& reason)> SchemeSkipped;

  // Reads schemes below `olderProgramPath`; snapshots are rendered through
  // schemes written below `baseFolder`.
  SchemeImporter(SkinRepository& repository, const std::string& olderProgramPath, const std::string& baseFolder,
                 SnapshotRendererFactory snapshots = {});

  // The scan: collects what is new or changed (a stored skin whose snapshot
  // is still blank counts as changed once snapshots can be rendered). Files
  // that did not change since they were last compared or stored are not
  // read again, and when the folders as a whole did not change since a scan
  // that left nothing to do, nothing is. UpdatesFound when it found
  // something and was not cancelled, ScanCancelled when it met the cancel
  // flag (then false). True when something is waiting to be imported.
  bool FindUpdates();
  // Stores what the scan collected: ImportProgress before each scheme is
  // stored (the first also before its snapshot is rendered), ImportFinished
  // after the last; nothing more once cancelled.
  void Import();
  // Compares and stores the given schemes at once on the calling thread,
  // without signals and without looking at the cancel flag; the number of
  // skins stored.
  int ImportSchemes(const std::vector<Scheme>& schemes);
  // The same for the scheme files of those names in the older installation's
  // schemes folder, read only when they changed since they were last
  // compared or stored; one that cannot be read is reported by SchemeSkipped.
  // The number of skins stored.
  int ImportFiles(const std::vector<std::string>& kvsNames);

  // "Later" to what the last scan found: the scans after it find nothing
  // until the older installation's folders change.
  void Postpone();

  void Cancel() { SetCancelled(true); }
  void SetCancelled(bool cancelled);

 private:
  enum class Change { kNone, kNew, kUpdated };
  // Appends `scheme` (or the stored skin's scheme updated from it) to `list`
  // when it is new or carries changes.
  Change Compare(const Scheme& scheme, std::vector<Scheme>& list);
  bool IsCancelled() const;
  // The gallery value of `prefix` for this source folder and file.
  std::string Key(const char* prefix, const std::string& name) const;
  // Whether a remembered stamp still holds for `now` (a blank snapshot's
  // only while snapshots cannot be rendered).
  bool IsSettled(const std::string& stored, const std::string& now);
  bool IsUnchanged(const std::string& kvsName);
  void Remember(const std::string& key, const std::string& value);
  // Stores the scheme's skin and remembers its files' stamp.
  void Store(const Scheme& scheme, const std::string& stamp);
  void Put(const Scheme& scheme, const Skin& skin, const std::string& stamp);
  // Whether a stored skin's blank snapshot can be rendered now; asked once.
  bool CanRenderBlankSnapshots();

  SkinRepository& repository_;
  SchemeDiskMapper source_;
  SchemeDiskMapper target_;
  SchemeConverter converter_;
  std::vector<Scheme> pending_;
  std::vector<std::string> pendingStamps_;  // the source files' stamps, by pending_'s index
  mutable std::mutex lock_;
  bool cancelled_ = false;
  std::string scannedFolders_;  // the folders' stamp at the last scan that found something
  int canRender_ = -1;  // unknown until a blank snapshot is met
};
