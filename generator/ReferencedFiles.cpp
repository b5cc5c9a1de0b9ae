// The files a menu's items and sounds refer to (icons, sounds), copied into
// the menu's image folder under the names the output file map gave them.
#include <string>

#include "generator/GenerationLog.h"
#include "generator/GeneratorUtilities.h"
#include "generator/OutputCreator.h"
#include "platform/graphics/ImageFile.h"

namespace OutputCreator {

void CopyReferencedFiles(OutputContext& context, const std::string& folder) {
  for (const StringPair& pair : context.fileMap.pairs) {
    const std::string& source = pair.first;
    // A picture whose header claims more pixels than any picture may have
    // is not put on the site: the page's visitors would load it too.
    try {
      platform::graphics::ReadPictureFileSize(source);
    } catch (const platform::graphics::PictureTooLarge& e) {
      WriteGenerationLog(std::string("Error: ") + e.what());
      context.writeError = true;
      continue;
    } catch (const platform::graphics::Error&) {
      // No picture of ours (a sound, an icon in another format), or one
      // that cannot be read: the copy below tells.
    }
    const std::string destination = JoinPath(folder, pair.second, PathSeparator::Slash);
    std::string error;
    if (!CopyFileOver(source, destination, error)) {
      // The page would show a broken picture or play nothing.
      WriteGenerationLog("Error: Could not copy " + source + " to " + destination + ": " + error);
      context.writeError = true;
    }
  }
}

}  // namespace OutputCreator
