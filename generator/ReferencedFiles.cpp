// The files a menu's items and sounds refer to (icons, sounds), copied into
// the menu's image folder under the names the output file map gave them,
// each only when it is of the kind it was named as.
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/MenuSettings.h"
#include "generator/GenerationLog.h"
#include "generator/GeneratorUtilities.h"
#include "generator/OutputCreator.h"
#include "generator/MenuSounds.h"
#include "generator/OutputTree.h"
#include "generator/SiteFiles.h"
#include "platform/graphics/ImageFile.h"

namespace OutputCreator {
namespace {

// Why `source` may not go onto the site as a file of `kind` that the option
// `option` names; empty when it may, `bytes` then holding it.
std::string Refusal(const SiteFileKind& kind, const std::string& option, const std::string& source,
                    std::string& bytes) {
  const std::string reason = ReadSiteFile(kind, source, bytes);
  if (!reason.empty()) {
    // A document must not put any file of the user's onto the site.
    const std::string of = option.empty() ? std::string() : " of the option \"" + option + "\"";
    return "the " + std::string(kind.noun) + of + " is not copied into the site: " + reason;
  }
  // A picture whose header claims more pixels than any picture may have
  // is not put on the site: the page's visitors would load it too.
  try {
    platform::graphics::ReadPictureSize(bytes, source);
  } catch (const platform::graphics::PictureTooLarge& e) {
    return e.what();
  } catch (const platform::graphics::Error&) {
    // A sound, or a picture whose size the header check does not read.
  }
  return std::string();
}

bool IsBitmapBar(const MenuSettings& s) { return s.topGenerationMethod != 0 && s.hasBitmapScheme != 0; }

// The files the writers of the menu register for the copy, each with its
// kind and option, in the order they meet them. It follows the writers: a
// file the menu names but does not show is not copied, so not checked.
class ReferencedFileWalk {
 public:
  ReferencedFileWalk(const MenuSettings& s, const OutputContext& context) : s_(s), context_(context) {}

  std::string Refused(const OutputMenu& root) {
    MenuSound sounds[3];
    GetMenuSounds(s_, sounds);
    for (const MenuSound& sound : sounds) Check(kSoundFile, sound.option, *sound.path);
    if (s_.verticalNoPopups != 0) {
      // Folder pictures that the document names by a path of its own.
      for (std::size_t i = 0; i <= 4 && refused_.empty(); ++i) {
        const std::string& picture = s_.field2596[i];
        if (picture.find_first_of("\\/") != std::string::npos) {
          Check(kPictureFile, "'Expand/collapse folder' images", picture);
        }
      }
    }
    Walk(root);
    return refused_;
  }

 private:
  void Walk(const OutputMenu& menu) {
    OutputMenuCursor cursor(&menu);
    bool isMenu = false;
    while (const OutputItem* item = cursor.Next(false, &isMenu)) {
      if (!refused_.empty()) return;
      Item(*item, isMenu);
      if (isMenu) Walk(static_cast<const OutputMenu&>(*item));
    }
  }

  void Item(const OutputItem& item, bool isMenu) {
    const std::string left = item.leftIcon.str();
    const std::string right = item.rightIcon.str();
    if (s_.verticalNoPopups != 0) {
      // A tree shows both icons of a folder and the left icon of an item;
      // a white-space separator shows none.
      if (!isMenu && item.caption == "-") return;
      Icon(ItemIcon::Left, left);
      if (isMenu) Icon(ItemIcon::Right, right);
    } else if (item.level > 0) {
      Icon(ItemIcon::Left, left);
      DrawnIcon(ItemIcon::Right, right);
    } else if (!IsBitmapBar(s_)) {
      // A bitmap bar draws its icons into its pictures, which its own check
      // decodes. A text bar's cell shows the left icon in its icon column
      // or before the text, the right one after the text of an item that
      // opens a pop-up.
      const bool vertical = s_.orientation != 0;
      const bool leftColumn = context_.scanFlag && vertical && s_.iconColumnWidth >= 1;
      if (!ShowsIcons(s_, context_) || leftColumn) DrawnIcon(ItemIcon::Left, left);
      if (isMenu) DrawnIcon(ItemIcon::Right, right);
    }
  }

  // Most items have no icon: their walk makes no text.
  void Icon(ItemIcon which, const std::string& path) {
    if (!path.empty()) Check(kPictureFile, ItemIconOption(which), path);
  }
  // The icons of the cells and the pop-ups' item texts, where "(icon)" is
  // the template's place holder.
  void DrawnIcon(ItemIcon which, const std::string& path) {
    if (path != "(icon)") Icon(which, path);
  }

  void Check(const SiteFileKind& kind, const std::string& option, const std::string& path) {
    if (path.empty() || !refused_.empty() || !checked_.insert({&kind, path}).second) return;
    std::string bytes;
    refused_ = Refusal(kind, option, path, bytes);
  }

  const MenuSettings& s_;
  const OutputContext& context_;
  std::set<std::pair<const SiteFileKind*, std::string>> checked_;
  std::string refused_;
};

}  // namespace

std::string RefusedReferencedFile(const MenuSettings& settings, const OutputMenu& root,
                                  const OutputContext& context) {
  return ReferencedFileWalk(settings, context).Refused(root);
}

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
      const std::string reason = Refusal(*use.kind, use.option, source, bytes);
      if (reason.empty()) continue;
      WriteGenerationLog("Error: " + reason);
      context.writeError = true;
      refused = true;
      break;
    }
    if (refused) continue;
    try {
      platform::fs::WriteFileAtomic(platform::fs::ToNative(destination), bytes);
    } catch (const platform::fs::Error& e) {
      WriteGenerationLog("Error: Could not copy " + source + " to " + destination + ": " + e.what());
      context.writeError = true;
    }
  }
}

}  // namespace OutputCreator
