// The item templates of dynamic menus: the cell HTML of an item whose every
// property is a token, as a script string that the runtime fills for each
// item it creates; and the copying of the runtime files.
#include <locale>
#include <ostream>
#include <sstream>
#include <string>

#include "document/MenuSettings.h"
#include "generator/DropDownMenu.h"
#include "generator/GenerationLog.h"
#include "generator/GeneratorUtilities.h"
#include "generator/OutputCreator.h"
#include "generator/ScriptText.h"

namespace OutputCreator {
namespace {

// The item index and sub-menu number as the cell writers write them; they
// become the tokens afterwards.
constexpr int kIndexMark = 1002;
constexpr int kFolderMark = 1005;

}  // namespace

std::string BuildItemTemplate(int kind, const MenuSettings& s, OutputContext& context, const std::string& name) {
  OutputMenu tokens;
  tokens.link = "(menuurl)";
  tokens.linkCopy = "(menuurl)";
  tokens.caption = "(menutxt)";
  tokens.targetFrame = "(trgframe)";
  if (context.scanFlag && s.iconColumnWidth > 0) tokens.leftIcon = "(icon)";
  tokens.bgColor = "(bgcol)";
  tokens.textColor = "(textcol)";
  tokens.popupBgColor = "(popbg)";
  tokens.statusText = "(status)";
  tokens.popupWidth = "(popw)";
  tokens.textStyle = "(fontst)";

  // Written in memory: the text the cell writers produce is the template,
  // whatever line ends a file would have.
  std::ostringstream html;
  html.imbue(std::locale::classic());
  const char* kindName = "Sep";
  if (kind == kTemplateSeparator) {
    WriteTopLevelSeparator(html, s, context, name, TopLevelSeparatorWidth(s));
  } else {
    const bool folder = kind == kTemplateFolder;
    kindName = folder ? "Fold" : "File";
    WriteTopLevelCellStart(html, s, context, name, kIndexMark, kFolderMark, folder, tokens);
    WriteTopLevelCellContent(html, s, context, name, kIndexMark, kFolderMark, folder, tokens);
    html << "</td>\n";
    if (s.orientation != 0) html << "</tr>";
  }
  std::string text = html.str();
  ReplaceAll(text, std::to_string(kIndexMark), "(menuind)");
  ReplaceAll(text, std::to_string(kFolderMark), "(foldind)");
  ReplaceAll(text, "\n", "\\n");
  ReplaceAll(text, "\"", "\\\"");
  return "window." + name + "templ" + kindName + " = \"" + EscapeItemText(text) + "\";\n";
}

void WriteDynamicTemplates(std::ostream& out, const MenuSettings& s, OutputContext& context,
                           const std::string& name) {
  for (int kind : {kTemplateFolder, kTemplateFile, kTemplateSeparator}) {
    out << BuildItemTemplate(kind, s, context, name);
  }
  out << GetBarPartScript(true, s, context, name) << GetBarPartScript(false, s, context, name);
}

void CopyMenuRuntime(const std::string& programFolder, bool bitmapPopups, const MenuSettings& s,
                     OutputContext& context) {
  const bool copied = CopyRuntimeScript(s, context, "menu_dom.js", bitmapPopups);
  if (s.forceKeepOnTop != 0) {
    // The program's own page, never one that the program folder holds.
    const std::string source = FindProgramFileIn(programFolder, "scripts/twsblank.htm");
    // The pop-ups lay their frames over this page: without it they show an
    // error page, so a failed copy fails the run like the script's.
    const std::string destination = JoinPath(GetScriptFolder(context, s), "twsblank.htm", PathSeparator::Slash);
    std::string error;
    if (!CopyFileOver(source, destination, error)) {
      WriteGenerationLog("Error: could not create " + destination + ": " + error);
      context.writeError = true;
    }
  }
  // Without its runtime script the menu is dead: the run fails.
  if (!copied) context.writeError = true;
  if (!copied && !context.noMessage) {
    context.copyError = true;
    ShowMessageBox("Error: could not copy script file(s): menu_dom.js", "Corvanel", platform::ui::Buttons::Ok,
                   platform::ui::Icon::Error, platform::ui::Answer::Ok);
  }
}

}  // namespace OutputCreator
