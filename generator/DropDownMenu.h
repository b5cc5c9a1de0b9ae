// The drop-down menu back-end: the menu's script object and item data, the
// item templates of dynamic menus, the top-level bar with its cells, the
// server-side creation calls, and the copying of the runtime script and the
// button images that the page needs beside it.
#pragma once

#include <iosfwd>
#include <string>

#include "generator/OutputContext.h"
#include "generator/OutputTree.h"
#include "generator/SiteFiles.h"

struct MenuSettings;
struct SiteToolsSettings;

namespace OutputCreator {

// ---- the menu script ------------------------------------------------------------------

// The script of one menu: the object "m<N>" with its variables, the item
// arrays (or, for a dynamic menu, the templates and the client library),
// preloading, the top-level style sheet and the runtime script. It goes
// inline into `page` or, with `separateScript`, into "<base>[_m<N>]_scr.js"
// in the script folder. Stores the arrow style and the bitmap scheme's
// orientation and pop-up width back into `settings`.
void WriteMenuScript(std::ostream& page, MenuSettings& settings, const SiteToolsSettings& siteTools,
                     OutputContext& context, const OutputMenu& root, const std::string& programFolder,
                     std::string& fileList, bool fullScript);
// The largest depth below `menu`, counting from `depth`.
int GetTreeDepth(const OutputMenu& menu, int depth);
// The ".attr" line of the first pop-up level and the top level.
void WriteAttributeArray(std::ostream& out, const MenuSettings& settings, const std::string& name);
// One hidden picture that the page loads ahead; the runtime builds its source
// from `stq` and `file`.
void WritePreloadImage(std::ostream& out, const std::string& id, const std::string& file);

// ---- item templates and runtime files -----------------------------------------------

enum TemplateKind { kTemplateFile = 0, kTemplateFolder = 1, kTemplateSeparator = 2 };

// window.<name>templ<Fold|File|Sep> = "...";  the cell HTML of a token item.
std::string BuildItemTemplate(int kind, const MenuSettings& settings, OutputContext& context,
                              const std::string& name);
// The three item templates, then the bar's opening and closing parts.
void WriteDynamicTemplates(std::ostream& out, const MenuSettings& settings, OutputContext& context,
                           const std::string& name);
// "menu_dom.js" through the optimiser, and "twsblank.htm" when the menu keeps
// on top. A failed copy of the script is reported unless the context says no
// messages.
void CopyMenuRuntime(const std::string& programFolder, bool bitmapPopups, const MenuSettings& settings,
                     OutputContext& context);

// ---- server-side menus --------------------------------------------------------------------

// The opening of the server code (and its library for the first menu of a page).
void WriteServerScriptHeader(const MenuSettings& settings, std::ostream& out);
void WriteServerScriptFooter(const MenuSettings& settings, std::ostream& out);
// The base of the creation calls' variables: "$e" for PHP, else "e"; menus
// after the first of a page in languages that declare their variables get
// their number in it, so that no variable is declared twice.
std::string GetCreationVariableBase(const MenuSettings& settings);

// ---- the top-level bar ----------------------------------------------------------------------

void WriteTopLevelMenu(std::ostream& out, MenuSettings& settings, const SiteToolsSettings& siteTools,
                       OutputContext& context, const OutputMenu& root, const std::string& programFolder);
void WriteTopLevelBar(std::ostream& out, const MenuSettings& settings, OutputContext& context,
                      const OutputMenu& root, const std::string& name);
void WriteTopLevelBarOpen(std::ostream& out, const MenuSettings& settings, const OutputContext& context,
                          const std::string& name);
void WriteTopLevelBarClose(std::ostream& out, const MenuSettings& settings, const OutputContext& context,
                           const std::string& name);
void WriteTopLevelItems(std::ostream& out, const MenuSettings& settings, OutputContext& context,
                        const OutputMenu& menu, const std::string& name);
// `width`: TopLevelSeparatorWidth, read once for all the separators of a bar.
void WriteTopLevelSeparator(std::ostream& out, const MenuSettings& settings, const OutputContext& context,
                            const std::string& name, int width);
// The width the bitmap scheme gives its separator picture; 0 without one.
int TopLevelSeparatorWidth(const MenuSettings& settings);
// window.<name>tbl1 (opening) or tbl2 (closing) = "...";
std::string GetBarPartScript(bool opening, const MenuSettings& settings, const OutputContext& context,
                             const std::string& name);
void WriteMenuSounds(const MenuSettings& settings, OutputContext& context, std::ostream& out);
// The links of `menu` and, depth first, of its sub-menus, for browsers without
// scripting.
void WriteNoscriptLinks(const OutputMenu& menu, std::ostream& out);

// ---- top-level cells ------------------------------------------------------------------------

void WriteTopLevelCellStart(std::ostream& out, const MenuSettings& settings, const OutputContext& context,
                            const std::string& name, int index, int subMenuNumber, bool hasSubMenu,
                            const OutputItem& item);
void WriteTopLevelCellContent(std::ostream& out, const MenuSettings& settings, OutputContext& context,
                              const std::string& name, int index, int subMenuNumber, bool hasSubMenu,
                              const OutputItem& item);
// An icon picture; `className` may be null. The file is registered for
// copying into the image folder as the picture of the item property `icon`.
void WriteItemIcon(const std::string& path, ItemIcon icon, OutputContext& context, const MenuSettings& settings,
                   std::ostream& out, const char* className, bool trailingBlank, int columnWidth);
void WriteTopLevelArrow(std::ostream& out, const MenuSettings& settings, const std::string& name,
                        const OutputContext& context);
// A script statement that writes the style element of the top-level cells.
void WriteTopLevelStyleSheet(std::ostream& out, const MenuSettings& settings, bool keepWidth,
                             bool verticalPadding);
// The extra background (or highlight) colour for `position`, cycling through
// the list; empty for an empty list.
std::string GetExtraColor(const MenuSettings& settings, int position, bool highlight);

// ---- creation calls and item arrays ---------------------------------------------------

// "text","link" of an item call or array entry.
void WriteItemCallArguments(std::ostream& out, const MenuSettings& settings, OutputContext& context,
                            const OutputItem& item);
// The calls for the children of `node` and, recursively, their sub-menus.
// `skip` levels are only walked; `depthLimit` -1 means no limit; with
// `fetchExisting` the menus are fetched, not made, and items are not written.
void WriteMenuCreationCalls(std::ostream& out, const MenuSettings& settings, OutputContext& context,
                            const OutputMenu& node, const std::string& name, int skip, int depthLimit,
                            const std::string& parentVariable, bool fetchExisting);
// The array "<name>mn<namePart><number>" of `node`'s children, then the
// arrays of its sub-menus.
void WriteItemArrays(std::ostream& out, const MenuSettings& settings, OutputContext& context,
                     const OutputMenu& node, const std::string& name, int number, const std::string& namePart);

// ---- copying ------------------------------------------------------------------------------------

// The spacer, arrow and scroll pictures into the image folder under the menu's names.
void CopyButtonImages(const MenuSettings& settings, OutputContext& context);
// One runtime script from the program's scripts folder into the script
// folder through the optimiser; false when it could not be delivered.
bool CopyRuntimeScript(const MenuSettings& settings, OutputContext& context, const std::string& fileName,
                       bool bitmapPopups);

}  // namespace OutputCreator
