// The fixed files a drop-down menu needs beside its page: the spacer, arrow
// and scroll pictures, under names that carry the menu's prefix so that the
// menus of one site keep their own, and the runtime script, passed through
// the optimiser with the menu's feature defines.
#include <filesystem>
#include <string>

#include "document/MenuSettings.h"
#include "generator/DropDownMenu.h"
#include "generator/GenerationLog.h"
#include "generator/GeneratorUtilities.h"
#include "generator/OutputCreator.h"
#include "platform/fs/Files.h"

namespace OutputCreator {
namespace {

void RemoveCopiedFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(platform::fs::ToNative(path), ec);
}

}  // namespace

void CopyButtonImages(const MenuSettings& s, OutputContext& context) {
  const bool vertical = s.orientation != 0;
  const std::string prefix = GetFileTitle(s.outputFileName) + "_m" + std::to_string(s.objectNumber);
  const std::string scroll = s.arrowVariant == 1 ? "w" : "";
  const std::string sources[5] = {"empty.gif", GetExpandImageName(s.arrowStyle, true),
                                  GetExpandImageName(s.arrowStyle, false), "scrollup" + scroll + ".gif",
                                  "scrolldown" + scroll + ".gif"};
  const std::string destinations[5] = {"empty.gif", prefix + "ia.gif", prefix + "iad.gif", prefix + "sup.gif",
                                       prefix + "sdown.gif"};
  // A horizontal bar without path tracking needs no spacer.
  const int first = vertical || s.trackPath != 0 ? 0 : 1;
  const std::string folder = GetImageFolder(context, s);
  CreateFolderPath(folder);
  std::string errors;
  for (int i = first; i < 5; ++i) {
    const std::string source = GetProgramFilePath(JoinPath(GraphicsFolderName(), sources[i], PathSeparator::Slash));
    const std::string destination = JoinPath(folder, destinations[i], PathSeparator::Slash);
    WriteGenerationLog("Saving image: " + destination);
    std::string error;
    if (CopyFileOver(source, destination, error)) {
      // A picture kept as it was keeps its time too.
      if (!platform::fs::UnchangedFilesKept::Active()) TouchFile(destination);
    } else {
      WriteGenerationLog("Error: Could not copy image from " + source + " to " + destination + ": " + error);
      errors += "\n" + sources[i];
    }
  }
  // Every failed picture is reported, not only a failure of the last one:
  // each leaves a broken image in the menu, so the run fails.
  if (!errors.empty()) context.writeError = true;
  if (!errors.empty() && !context.noMessage) {
    context.copyError = true;
    ShowMessageBox("Error: could not copy button images" + errors, "Corvanel", platform::ui::Buttons::Ok,
                   platform::ui::Icon::Error, platform::ui::Answer::Ok);
  }
}

bool CopyRuntimeScript(const MenuSettings& s, OutputContext& context, const std::string& fileName,
                       bool bitmapPopups) {
  const std::string source = GetProgramFilePath(JoinPath("scripts", fileName, PathSeparator::Slash));
  const std::string folder = GetScriptFolder(context, s);
  CreateFolderPath(folder);
  const std::string destination = JoinPath(folder, fileName, PathSeparator::Slash);
  WriteGenerationLog("Saving JavaScript file: " + destination);
  std::string defines;
  WriteFeatureDefines(s.optimizeScript != 0, bitmapPopups, s, context, defines);
  const std::string defineFile = GetTempFileName();
  if (defineFile.empty() || !WriteTextFile(defineFile, defines)) {
    WriteGenerationLog("Error: could not copy script file(s): " + fileName);
    if (!defineFile.empty()) RemoveCopiedFile(defineFile);
    return false;
  }
  const bool delivered = OptimizeOrCopyScript(source, defineFile, destination, fileName);
  RemoveCopiedFile(defineFile);
  return delivered;
}

}  // namespace OutputCreator
