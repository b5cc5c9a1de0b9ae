// The files a menu's items and sounds refer to (icons, sounds), copied into
// the menu's image folder under the names the output file map gave them.
#include <optional>
#include <string>

#include "generator/GenerationLog.h"
#include "generator/GeneratorUtilities.h"
#include "generator/MenuSounds.h"
#include "generator/OutputCreator.h"
#include "platform/graphics/ImageFile.h"

namespace OutputCreator {

void CopyReferencedFiles(OutputContext& context, const std::string& folder) {
  for (const StringPair& pair : context.fileMap.pairs) {
    const std::string& source = pair.first;
    const std::string destination = JoinPath(folder, pair.second, PathSeparator::Slash);
    // Each file is read once: checked, then written.
    std::string bytes;
    const std::string soundOption = PairListLookup(context.soundOptions, source);
    if (!soundOption.empty()) {
      const std::string refused = ReadSoundFile(source, bytes);
      if (!refused.empty()) {
        // A document must not put any file of the user's onto the site.
        WriteGenerationLog("Error: the sound of the option \"" + soundOption + "\" is not copied into the site: " +
                           refused);
        context.writeError = true;
        continue;
      }
    } else if (!platform::fs::ReadFile(platform::fs::ResolveNoCase(platform::fs::ToNative(source)), bytes)) {
      // The page would show a broken picture or play nothing.
      WriteGenerationLog("Error: Could not copy " + source + " to " + destination + ": cannot read \"" + source +
                         "\"");
      context.writeError = true;
      continue;
    }
    // A picture whose header claims more pixels than any picture may have
    // is not put on the site: the page's visitors would load it too.
    try {
      platform::graphics::ReadPictureSize(bytes, source);
    } catch (const platform::graphics::PictureTooLarge& e) {
      WriteGenerationLog(std::string("Error: ") + e.what());
      context.writeError = true;
      continue;
    } catch (const platform::graphics::Error&) {
      // A sound, or an icon in a format of its own: copied as it is.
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
