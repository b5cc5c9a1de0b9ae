// What one per-menu output hands to every writer of the menu.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "document/OutputFileMap.h"
#include "platform/text/NoCase.h"

namespace OutputCreator {
struct SiteFileKind;
}

struct OutputContext {
  // The folder for the menu's files: the preview folder in a preview, else
  // the site output folder.
  std::string outputFolder;
  bool preview = false;
  // Set: a failed copy of the runtime files or button images shows no box.
  bool noMessage = false;
  // Set when the runtime files or the last button image could not be copied.
  bool copyError = false;
  // Every file the writers reference (icons, sounds, images), copied at the end.
  OutputFileMap fileMap;
  // The name prefix of the menu's script objects and files ("index_m1_").
  std::string scriptPrefix;
  // Some exported item has a left icon (or a tree menu has folder images).
  bool scanFlag = false;
  // Set by a writer whose file could not be written (a script, the pictures
  // of a bitmap bar); the menu output then reports failure.
  bool writeError = false;

  // Icon sizes as the image plug-in measured them, by source path: an icon
  // shown by many items loads the plug-in once per output.
  struct IconSize {
    bool measured = false;
    int width = 0;
    int height = 0;
  };
  std::map<std::string, IconSize> iconSizes;

  // What each source of the file map was registered as (AddSiteFile): the
  // copy takes a file only when it is of every kind, and names the option
  // of the first kind it is not. Keyed as the file map is, ignoring case.
  struct SiteFileUse {
    const OutputCreator::SiteFileKind* kind;
    std::string option;
  };
  std::map<std::string, std::vector<SiteFileUse>, platform::text::NoCaseLess> siteFileUses;
};
