// The feature defines of a menu and the script optimiser that keeps only the
// runtime script code for the features the menu uses.
#include <filesystem>

#include "document/MenuSettings.h"
#include "generator/BitmapScheme.h"
#include "generator/GenerationLog.h"
#include "generator/GeneratorUtilities.h"
#include "generator/OutputCreator.h"
#include "platform/fs/Files.h"

namespace OutputCreator {

void WriteFeatureDefines(bool optimize, bool bitmapPopups, const MenuSettings& s, const OutputContext& context,
                         std::string& defines) {
  defines.clear();
  if (!optimize) {
    defines = "#alldef\n";
    return;
  }
  const auto add = [&defines](bool condition, const char* name) {
    if (condition) defines.append("#define ").append(name).append("\n");
  };
  add(s.popupOpacity != 100, "MENU_TRANSPARENCY_EFFECT");
  add(s.scrollOutTime > 0, "MENU_SCROLL_EFFECT");
  add(s.fadeTime > 0, "MENU_DELAY_EFFECT");
  add(s.popupScrollbar != 0, "MENU_SCROLL");
  add(s.shadowOn != 0 || s.glowOn != 0, "MENU_FILTERS");
  add(true, bitmapPopups ? "MENU_BITMAP_POPUPS" : "MENU_NO_BITMAP_POPUPS");
  add(s.reverseExpand != 0, "MENU_ENABLE_REVERSED_POPUPS");
  add(true, s.orientation != 0 ? "MENU_VERTICAL" : "MENU_HORIZONTAL");
  add(s.generateFrameset != 0 && s.popupsInMenuFrame == 0, "MENU_SEPARATE_FRAME");
  const bool bitmapBar = s.topGenerationMethod != 0 && s.hasBitmapScheme != 0;
  add(s.scriptLanguage != 0 && !bitmapBar, "MENU_TOP_DYNAMIC_CREATION");
  add(s.treeSyncWithUrl != 0, "MENU_SYNCHRONIZATION");
  add(s.scriptLanguage != 0, "MENU_POPUP_DYNAMIC_CREATION");
  add(s.popupUnderlineLinks != 0, "MENU_POPUP_UNDERLINE_ITEMS");
  add(!s.extraBgColors.empty() || !s.extraHighlightColors.empty(), "MENU_MULTIPLE_BACKGROUNDS");
  add(s.boldOnHover != 0, "MENU_BOLD_ON_HOVER");
  // The scheme file is read only when the settings ask for bitmap items.
  const int hoverType =
      s.hasBitmapScheme != 0 && !s.skinName.empty() && s.topGenerationMethod != 0 ? GetBitmapHoverType(s) : 0;
  if (hoverType != 0) {
    add(true, "MENU_BITMAP_TOP_LEVEL_ITEMS");
    add(hoverType == 2, "MENU_EX_BITMAP_TOP_LEVEL_ITEMS");
  } else {
    add(true, "MENU_NO_BITMAP_TOP_LEVEL_ITEMS");
  }
  add(s.keepOnTopWhenScrolling != 0, "MENU_KEEP_VISIBLE");
  add(s.forceKeepOnTop != 0, "FIX_IE_SELECT_BUG");
  add(context.scanFlag && s.iconColumnWidth > 0, "SHOW_ICONS");
  add(HasSounds(s), "PLAY_SOUNDS");
}

CommandLine GetOptimizerCommandLine(const std::string& source, const std::string& featureDefineFile,
                                    const std::string& destination) {
  const std::string tool = GetProgramFilePath("extensions/Quellix");
  const std::string globalDefines = GetProgramFilePath("defines.txt");
  const std::string globals = FileExists(globalDefines) ? globalDefines : std::string();
  CommandLine command;
  command.arguments = {tool, "-x", destination, featureDefineFile, globals, source};
  command.text = tool + " -x \"" + destination + "\" \"" + featureDefineFile + "\" \"" + globals + "\" \"" + source +
                 "\"";
  return command;
}

bool RunScriptOptimizer(const std::string& source, const std::string& featureDefineFile,
                        const std::string& destination) {
  WriteGenerationLog("Optimizing JavaScript file: " + destination);
  std::string output;
  return RunCommand(GetOptimizerCommandLine(source, featureDefineFile, destination), true, output, false, true, 0) ==
         0;
}

namespace {

// The optimizer writes its output anew; where unchanged files are kept, it
// writes beside and only a script that changed replaces the site's.
bool OptimizeKeepingUnchanged(const std::string& source, const std::string& featureDefineFile,
                              const std::string& destination) {
  if (!platform::fs::UnchangedFilesKept::Active()) return RunScriptOptimizer(source, featureDefineFile, destination);
  const std::string written = GetTempFileName();
  if (written.empty()) return false;
  bool ok = RunScriptOptimizer(source, featureDefineFile, written);
  if (ok) {
    try {
      platform::fs::WriteFileAtomic(platform::fs::ToNative(destination),
                                    platform::fs::ReadRegularFile(platform::fs::ToNative(written)));
    } catch (const platform::fs::Error&) {
      ok = false;
    }
  }
  std::error_code ec;
  std::filesystem::remove(platform::fs::ToNative(written), ec);
  return ok;
}

}  // namespace

bool OptimizeOrCopyScript(const std::string& source, const std::string& featureDefineFile,
                          const std::string& destination, const std::string& shownName) {
  if (OptimizeKeepingUnchanged(source, featureDefineFile, destination)) return true;
  WriteGenerationLog("Error: Failed to optimize JavaScript file: " + shownName);
  WriteGenerationLog("Copying JavaScript file without optimization: " + destination);
  std::string error;
  if (CopyFileOver(source, destination, error)) return true;
  WriteGenerationLog("Error: could not create " + destination + ": " + error);
  return false;
}

}  // namespace OutputCreator
