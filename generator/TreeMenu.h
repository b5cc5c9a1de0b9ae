// The tree menu: a vertical menu without pop-ups whose folders expand and
// collapse in place. The writer copies the tree's script and pictures next to
// the output, writes a script block with the tree's variables and style
// sheet, and the tree itself as nested divisions; with dynamic updates every
// folder below the top level gets a small page of its own that the runtime
// script loads on demand.
//
// The runtime script "tree_dom.js" reads what is written here:
//   - variables ver, n03 (dynamic updates), dynPref (the output file title),
//     n04 (the level from which folders start collapsed), document.n05
//     (clicking a folder name toggles it), imf and imf0..imf3 (the toggle and
//     folder pictures), syncEl, singleFolder, autoSync, syncBgColor,
//     syncTxColor, n02 (folder pictures present), nDays (cookie days);
//   - folder divisions "I<level>KVE<n>KVP" (class "KVP<level>") with their
//     toggle picture "MI<level>KVE<n>KVP" and link "I<level>KVE<n>KVPA" (class
//     "KVLP<level>"); folder containers "I<level>KVE<n>KVC" (or, with dynamic
//     updates, "...KVCPH" placeholders, loaded from dynPref + "I<level>KVE<n>KVC"
//     + ".htm" through the hidden frame "dyntree_frame"); the root container
//     "KVR<n>"; item divisions of class "KVR" (top level) or "KVC<level - 1>"
//     with links of class "KVLR" or "KVLC<level - 1>";
// and provides p06(event, level, n), itemHL(element, status[, colour]),
// itemHL(element), synchronize(location) and f55(soundId).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "generator/OutputContext.h"
#include "generator/OutputTree.h"

class MenuModel;
struct MenuSettings;

// Choices of the tree that the settings record does not hold.
struct TreeMenuOptions {
  // Folders below the top level load their content on demand.
  bool dynamicUpdate = false;
  // Alternative texts on the toggle and item pictures.
  bool alternativeTexts = false;
  // 2: toggle pictures without the "im" class and bottom alignment.
  int folderImageLayout = 0;
  // The left margin of the tree's pictures, in pixels.
  int iconMargin = 0;
  // Dynamic placeholders get no left margin.
  bool suppressOffset = false;
  // The colours of the item that synchronisation marks.
  std::string syncBgColor;
  std::string syncTextColor;
};

// The tree options of a menu: the synchronisation colours are the top
// level's highlight colours; everything else is off.
TreeMenuOptions DefaultTreeMenuOptions(const MenuSettings& settings);

namespace OutputCreator {

// Writes the whole tree menu for `root` into `out`: copies the tree pictures
// into the image folder and "tree_dom.js" (through the optimiser) into the
// script folder, appends "tree_dom.js\r\n" to `fileList`, and writes the
// script block, the tree and, with dynamic updates, the folders' pages. A copy
// that fails is logged and sets the context's copy error (a missing script
// also its write error); the tree is written all the same.
void WriteTreeMenu(std::ostream& out, const OutputMenu& root, const std::string& programFolder,
                   OutputContext& context, MenuSettings& settings, std::string& fileList);
void WriteTreeMenu(std::ostream& out, const OutputMenu& root, const std::string& programFolder,
                   OutputContext& context, MenuSettings& settings, std::string& fileList,
                   const TreeMenuOptions& options);

// The optimiser's feature defines for the tree script; `full` turns on every
// tree feature.
std::string WriteTreeDefines(const MenuSettings& settings, const TreeMenuOptions& options, bool full);

// The spacer picture "empty.gif" of the image folder, `width` pixels wide,
// with `cssClass` when given and "<br />" after it when asked.
void WriteTreeSpacer(std::ostream& out, const OutputContext& context, const MenuSettings& settings, int width,
                     std::string_view cssClass, bool lineBreak);

}  // namespace OutputCreator

// Generates `model` as a tree menu into `folder`: the page named by the
// model's output file name, with the tree script and pictures beside it.
// Asks before replacing files unless quiet mode is on. True when the run
// succeeded.
bool GenerateTreeMenu(MenuModel& model, const std::string& folder);
