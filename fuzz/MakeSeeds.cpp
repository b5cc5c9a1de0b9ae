// Writes the seed corpora of the fuzz targets with the program's own writers:
//   fuzz_seeds <corpus folder>
// Each target's seeds go to <corpus folder>/<target>/.
#include <cstdio>
#include <filesystem>
#include <string>

#include "document/MenuArchive.h"
#include "document/MenuFile.h"
#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "document/SchemeFile.h"
#include "document/XCompFile.h"
#include "platform/archive/Archive.h"
#include "platform/fs/Files.h"

namespace fs = std::filesystem;
using platform::archive::ArchiveWriter;

namespace {

void Put(const fs::path& folder, const std::string& name, const std::string& bytes) {
  fs::create_directories(folder);
  platform::fs::WriteFileAtomic(folder / name, bytes);
}

MenuModel Sample() {
  MenuModel model;
  model.undo.recording = 0;
  model.Reset();
  model.AddSampleItems(true, nullptr, nullptr);
  MenuTree::EnsurePlaceholders(kRootId, model, nullptr);
  ExtensionRecord rec;
  rec.text1 = "carried";
  rec.pairs = {StringPair("key", "value")};
  rec.ids = {1, 2};
  model.extensionTableName = "table";
  model.extensionRecords[1] = rec;
  return model;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
    return 2;
  }
  const fs::path corpus = argv[1];
  try {
    MenuModel sample = Sample();
    MenuModel empty;
    empty.undo.recording = 0;
    empty.Reset();
    empty.siteTools.archiveKind = 2;  // with the marked leading block

    // settings.kv
    ArchiveWriter kv;
    MenuArchive::WriteSettings(kv, sample);
    Put(corpus / "settings_kv", "sample", kv.bytes());
    ArchiveWriter kvEmpty;
    MenuArchive::WriteSettings(kvEmpty, empty);
    Put(corpus / "settings_kv", "empty-marked", kvEmpty.bytes());

    // settings.TWS
    ArchiveWriter tws;
    MenuArchive::WriteExtension(tws, sample);
    Put(corpus / "settings_tws", "sample", tws.bytes());
    ArchiveWriter twsEmpty;
    MenuArchive::WriteExtension(twsEmpty, empty);
    Put(corpus / "settings_tws", "empty", twsEmpty.bytes());

    // Containers: a whole menu file, an empty one, two small entries.
    const platform::fs::TempFolder work(platform::fs::TempRoot(), "velliard-seeds");
    const std::string menu = (work.path() / "menu.tws").string();
    MenuFile::Write(menu, sample);
    std::string bytes;
    platform::fs::ReadFile(menu, bytes);
    Put(corpus / "xcompfile", "menu", bytes);
    const std::string container = (work.path() / "c").string();
    XCompFile::Create(container);
    platform::fs::ReadFile(container, bytes);
    Put(corpus / "xcompfile", "empty", bytes);
    platform::fs::WriteFileAtomic(work.path() / "a.txt", "first");
    platform::fs::WriteFileAtomic(work.path() / "b", "");
    XCompFile::Append(container, (work.path() / "a.txt").string());
    XCompFile::Append(container, (work.path() / "b").string());
    platform::fs::ReadFile(container, bytes);
    Put(corpus / "xcompfile", "two-entries", bytes);

    // Scheme files with one block and with two.
    for (int kind : {1, 2}) {
      MenuSettings s = sample.settings;
      s.schemeBlockKind = kind;
      ArchiveWriter kvs;
      SchemeFile::WriteBlock1(kvs, s);
      if (kind == 2) SchemeFile::WriteBlock2(kvs, s);
      Put(corpus / "schemefile", "blocks-" + std::to_string(kind), kvs.bytes());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
