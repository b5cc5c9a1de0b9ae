// The files a menu's items and sounds refer to (icons, sounds), copied into
// the menu's image folder under the names the output file map gave them,
// each only when it is of the kind it was named as.
#include <optional>
#include <string>
#include <vector>

#include "generator/GenerationLog.h"
#include "generator/GeneratorUtilities.h"
#include "generator/OutputCreator.h"
#include "generator/SiteFiles.h"
#include "platform/graphics/ImageFile.h"

namespace OutputCreator {

void CopyReferencedFiles(OutputContext& context, const std::string& folder) {
  for (const StringPair& pair : context.fileMap.pairs) {
    const std::string& source = pair.first;
    const std::string destination = JoinPath(folder, pair.second, PathSeparator::Slash);
    // A source no writer registered is an item's picture all the same.
    static const std::vector<OutputContext::SiteFileUse> kPicture = {{&kPictureFile, std::string()}};
    const auto registered = context.siteFileUses.find(source);
    const std::vector<OutputContext::SiteFileUse>& uses =
        registered == context.siteFileUses.end() ? kPicture : registered->second;
    std::string bytes;
    bool refused = false;
    for (const OutputContext::SiteFileUse& use : uses) {
      const std::string reason = ReadSiteFile(*use.kind, source, bytes);
      if (reason.empty()) continue;
      // A document must not put any file of the user's onto the site.
      const std::string of = use.option.empty() ? std::string() : " of the option \"" + use.option + "\"";
      WriteGenerationLog("Error: the " + std::string(use.kind->noun) + of + " is not copied into the site: " + reason);
      context.writeError = true;
      refused = true;
      break;
    }
    if (refused) continue;
    // A picture whose header claims more pixels than any picture may have
    // is not put on the site: the page's visitors would load it too.
    try {
      platform::graphics::ReadPictureSize(bytes, source);
    } catch (const platform::graphics::PictureTooLarge& e) {
      WriteGenerationLog(std::string("Error: ") + e.what());
      context.writeError = true;
      continue;
    } catch (const platform::graphics::Error&) {
      // A sound, or a picture whose size the header check does not read.
    }
    try {
      platform::fs::WriteFileAtomic(platform::fs::ToNative(destination), bytes);
    } catch (const platform::fs::Error& e) {
      WriteGenerationLog("Error: Could not copy " + source + " to " + destination + ": " + e.what());
      context.writeError = true;
    }
  }
}

}  // namespace OutputCreator
