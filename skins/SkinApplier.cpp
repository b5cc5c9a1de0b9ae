#include "skins/SkinApplier.h"

#include "document/MenuDocument.h"
#include "document/SchemeFile.h"
#include "platform/archive/Archive.h"
#include "skins/SchemeDiskMapper.h"
#include "skins/SkinRepository.h"

SkinApplier::SkinApplier(Menu::Document& document, SkinRepository& repository)
    : document_(document), repository_(repository) {}

void SkinApplier::Apply(const Skin& skin) {
  if (!skin.IsValid()) throw Exception("invalid skin");
  const std::string data = SchemeAdapter(skin).GetKvs().data;
  platform::archive::ArchiveReader reader(data);
  document_.GetOptions().BuildCatalogue();
  document_.SyncOptions(0);
  // A damaged style file leaves the settings as the two steps above made
  // them; the reader says nothing about it, as with any quiet read.
  SchemeFile::ReadIntoMenu(reader, document_.GetModel(), SchemeAdapter(skin).GetKvs().name);
  document_.Fix(0);
  document_.SyncOptions(1);
}

void SkinApplier::ApplyDefault() { Apply(repository_.GetDefault()); }

bool SkinApplier::Rotate() {
  if (!document_.HasSbs()) {
    document_.SetOrientation(0);
    return true;
  }
  const Skin pair = repository_.FindPair(document_.GetSbsName());
  if (pair.IsValid()) {
    document_.SetSbsName(SchemeAdapter(pair).GetSbs().name);
    document_.SetOrientation(0);
    return true;
  }
  const boost::optional<bool> answer = ConfirmDefault();
  if (!answer || !*answer) return false;
  const std::int32_t orientation = document_.GetOrientation();
  ApplyDefault();
  // GetOrientation's 1 (horizontal) asks SetOrientation for vertical, and 2
  // for horizontal: the menu ends turned.
  document_.SetOrientation(orientation);
  return true;
}
