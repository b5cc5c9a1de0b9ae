#include "skins/OutputDriver.h"

#include <boost/format.hpp>
#include <ctime>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "document/MenuDocument.h"
#include "document/ProgramFolder.h"
#include "generator/GenerationLog.h"
#include "generator/Generator.h"
#include "platform/fs/Files.h"
#include "platform/graphics/ImageFile.h"
#include "skins/OldTwsEnvironment.h"
#include "skins/SkinRepository.h"

namespace stdfs = std::filesystem;

OutputDriver::OutputDriver(Menu::Document& document, SkinRepository& repository, const std::string& baseFolder)
    : document_(document),
      repository_(repository),
      applier_(document, repository),
      base_(baseFolder),
      mapper_(baseFolder),
      converter_(repository, mapper_) {}

std::string OutputDriver::MissingSkinMessage(const std::string& skinName) {
  return (boost::format("The current menu project uses \"%1%\" skin which is unavailable. Default menu skin will be "
                        "applied.") %
          skinName)
      .str();
}

void OutputDriver::SaveDocumentSkin() {
  if (!document_.HasSbs()) return;  // a simple skin lives wholly in the settings
  const std::string sbsName = document_.GetSbsName();
  try {
    const std::string guid = repository_.FindGuidByComponentIgnoringCase(sbsName);
    if (!guid.empty()) {
      mapper_.Save(SchemeConverter::ToScheme(repository_.Get(guid)), true);
    } else {
      try {
        CopyFromOlderInstallation(OldTwsEnvironment::Instance().GetProgramPath(), sbsName);
      } catch (const std::exception& e) {
        throw std::runtime_error(std::string("the skin gallery does not hold it, nor can it be copied from the older "
                                             "installation: ") +
                                 e.what());
      }
    }
    CheckSkinPictures(sbsName);
  } catch (const std::exception& e) {
    // The reason goes to the log, where a batch run finds it to tell.
    WriteGenerationLog("Error: unable to use the skin \"" + GetFileTitle(sbsName) + "\", " + e.what());
    // The default skin is on the document before anyone is told, so that
    // what listens shows the settings the run goes on with.
    std::exception_ptr failure;
    try {
      applier_.ApplyDefault();
    } catch (...) {
      failure = std::current_exception();
    }
    SkinMissing(GetFileTitle(sbsName));
    if (failure) std::rethrow_exception(failure);
  }
}

void OutputDriver::CheckSkinPictures(const std::string& sbsName) const {
  std::string sbs;
  const stdfs::path file = platform::fs::ResolveNoCase(stdfs::path(mapper_.GetSchemesFolder()) / sbsName);
  if (!platform::fs::ReadFile(file, sbs)) throw std::runtime_error("unable to read \"" + file.string() + "\"");
  for (const std::string& image : SchemeDiskMapper::ReadBitmapPaths(sbs)) {
    if (image.empty()) continue;  // a part the scheme leaves out
    const std::string path = SchemeDiskMapper::ImagePath(mapper_.GetGraphicsFolder(), image);
    if (path.empty()) throw std::runtime_error("invalid image name \"" + image + "\"");
    const stdfs::path found = platform::fs::ResolveNoCase(path);
    std::error_code ec;
    if (!stdfs::is_regular_file(found, ec)) throw std::runtime_error("missing picture \"" + path + "\"");
    // The plug-in draws only what decodes, whole and within the decoding
    // budget: a sound header over cut pixels would fail the run half way.
    platform::graphics::LoadImage(found.string());
  }
}

void OutputDriver::CopyFromOlderInstallation(const std::string& olderFolder, const std::string& sbsName) {
  if (!IsPlainFileName(sbsName)) throw std::runtime_error("invalid bitmap scheme name \"" + sbsName + "\"");
  const stdfs::path older = platform::fs::ToNative(olderFolder);
  const stdfs::path from = platform::fs::ResolveNoCase(older / SchemesFolderName() / sbsName);
  const stdfs::path to = platform::fs::ResolveNoCaseForWrite(stdfs::path(mapper_.GetSchemesFolder()) / sbsName);
  // Only the older installation's own files, as when its schemes are imported.
  const auto copyOwn = [](const stdfs::path& folder, const stdfs::path& source, const stdfs::path& target) {
    const std::string foreign = SchemeDiskMapper::ForeignFileReason(folder.string(), source.string());
    if (!foreign.empty()) throw std::runtime_error("unable to copy \"" + source.string() + "\", " + foreign);
    platform::fs::CopyFileAtomic(source, target);
  };
  copyOwn(platform::fs::ResolveNoCase(older / SchemesFolderName()), from, to);

  std::string sbs;
  if (!platform::fs::ReadFile(to, sbs)) throw std::runtime_error("unable to read \"" + to.string() + "\"");
  const std::string olderGraphics = platform::fs::ResolveNoCase(older / GraphicsFolderName()).string();
  for (const std::string& image : SchemeDiskMapper::ReadBitmapPaths(sbs)) {
    if (image.empty()) continue;  // a part the scheme leaves out
    const std::string source = SchemeDiskMapper::ImagePath(olderGraphics, image);
    const std::string target = SchemeDiskMapper::ImagePath(mapper_.GetGraphicsFolder(), image);
    if (source.empty() || target.empty()) throw std::runtime_error("invalid image name \"" + image + "\"");
    // Images in folders of their own get those folders, as when the skin is
    // written from the database.
    const stdfs::path folder = platform::fs::ResolveNoCaseForWrite(stdfs::path(target).parent_path());
    stdfs::create_directories(folder);
    copyOwn(olderGraphics, platform::fs::ResolveNoCase(source),
            platform::fs::ResolveNoCaseForWrite(folder / stdfs::path(target).filename()));
  }
}

bool OutputDriver::Generate() {
  ProgramPathOverride programFolder(base_);
  SaveDocumentSkin();
  SetQuietMode(true);
  return OutputCreator::Generate(true, document_.GetModel());
}

std::string OutputDriver::GeneratePreview() {
  ProgramPathOverride programFolder(base_);
  SaveDocumentSkin();
  SetPreviewFolderName(std::to_string(static_cast<long long>(std::time(nullptr))), true);
  const std::string page = JoinPath(GetPreviewFolder(), GetPreviewPageName(), PathSeparator::Slash);
  std::error_code ec;
  stdfs::remove(platform::fs::ToNative(page), ec);
  if (!OutputCreator::GeneratePreview(document_.GetModel())) return std::string();
  return page;
}
