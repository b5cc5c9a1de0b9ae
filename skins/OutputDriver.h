// Stands in front of the web output generator: before each generation or
// preview it writes the document's bitmap skin (its .kvs, .sbs and images)
// into the "Schemes" and "Graphics" folders below the base folder (the
// executable's), from which the generator and the image plug-in read them,
// and points the program folder there for the run.
#pragma once

#include <boost/signals2/signal.hpp>
#include <string>

#include "skins/SchemeConverter.h"
#include "skins/SchemeDiskMapper.h"
#include "skins/SkinApplier.h"

class SkinRepository;
namespace Menu {
class Document;
}

class OutputDriver {
 public:
  // Fired with the skin's name when its files could not be written, once
  // the document has the default skin in its place.
  boost::signals2::signal<void(const std::string&)> SkinMissing;

  // What the user is told when SkinMissing fires for `skinName`.
  static std::string MissingSkinMessage(const std::string& skinName);

  // Holds document and repository by reference; creates the base folder
  // with "Schemes" and "Graphics" when missing.
  OutputDriver(Menu::Document& document, SkinRepository& repository, const std::string& baseFolder);

  // Writes the files of a bitmap skin: from the skin database, else copied
  // from the older installation. When neither works, or a picture its .sbs
  // names is missing or refused for the size it claims, the reason goes to
  // the generation log, SkinMissing fires and the default skin is applied
  // (only a failure of that propagates).
  void SaveDocumentSkin();
  // The skin, then the document's output, in quiet mode, with the program
  // folder pointed at the base folder for the whole run. True when the
  // generator succeeded.
  bool Generate();
  // The preview page, in a fresh folder named by the current time; empty
  // when the generator did not write it.
  std::string GeneratePreview();
  // Copies the .sbs file `sbsName` and the images it names from the older
  // installation's folder `olderFolder` over those below the base folder.
  // Throws when a file is missing or a name would leave its folder.
  void CopyFromOlderInstallation(const std::string& olderFolder, const std::string& sbsName);

 private:
  // Throws when a picture that the written .sbs file names is missing or
  // claims a size beyond what any picture may have.
  void CheckSkinPictures(const std::string& sbsName) const;

  Menu::Document& document_;
  SkinRepository& repository_;
  SkinApplier applier_;
  std::string base_;
  SchemeDiskMapper mapper_;
  SchemeConverter converter_;
};
