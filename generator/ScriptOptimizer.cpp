// The feature defines of a menu and the script optimiser that keeps only the
// runtime script code for the features the menu uses.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

namespace {

// The runs remembered on this thread while a scope is open: the inputs, each
// length-prefixed so that no two differ only in where one ends, what the
// tool wrote, and whether a later run used it. Bounded: a page's own script
// seldom repeats, and such runs go first when the list is full.
struct RememberedRun {
  std::string inputs;
  std::string written;
  bool used = false;
};
constexpr std::size_t kRememberedRuns = 32;
thread_local int t_reuseScopes = 0;
thread_local std::vector<RememberedRun>* t_runs = nullptr;
thread_local int t_toolRuns = 0;

// Everything the tool's output depends on, and the source's bytes; false
// when a file it reads cannot be read here (the tool then runs and says so).
bool RunInputs(const CommandLine& command, std::string& inputs, std::string& source) {
  const auto add = [&inputs](const std::string& bytes) {
    inputs.append(std::to_string(bytes.size())).append(1, ':').append(bytes);
  };
  add(command.arguments[0]);
  // The destination's earlier bytes, or that it has none.
  std::string earlier;
  add(platform::fs::ReadFile(platform::fs::ToNative(command.arguments[2]), earlier) ? "+" + earlier : "-");
  for (std::size_t i = 3; i < command.arguments.size(); ++i) {
    std::string bytes;
    if (!command.arguments[i].empty() && !platform::fs::ReadFile(platform::fs::ToNative(command.arguments[i]), bytes)) {
      return false;
    }
    add(command.arguments[i].empty() ? "-" : "+" + bytes);
    if (i + 1 == command.arguments.size()) source = std::move(bytes);
  }
  return true;
}

void Remember(std::string inputs, std::string written) {
  if (t_runs->size() >= kRememberedRuns) {
    t_runs->erase(std::remove_if(t_runs->begin(), t_runs->end(), [](const RememberedRun& run) { return !run.used; }),
                  t_runs->end());
    if (t_runs->size() >= kRememberedRuns) t_runs->clear();
  }
  t_runs->push_back({std::move(inputs), std::move(written)});
}

// Writes as the tool does: replaced whole, not flushed.
bool WriteAsTheTool(const std::string& destination, const std::string& bytes) {
  try {
    const platform::fs::GeneratedFiles generated;
    platform::fs::WriteFileAtomic(platform::fs::ToNative(destination), bytes);
    return true;
  } catch (const platform::fs::Error&) {
    return false;
  }
}

}  // namespace

OptimizerRunsReused::OptimizerRunsReused() {
  if (t_reuseScopes++ == 0) t_runs = new std::vector<RememberedRun>;
}

OptimizerRunsReused::~OptimizerRunsReused() {
  if (--t_reuseScopes == 0) {
    delete t_runs;
    t_runs = nullptr;
  }
}

int OptimizerRunsReused::ToolRuns() { return t_toolRuns; }

bool RunScriptOptimizer(const std::string& source, const std::string& featureDefineFile,
                        const std::string& destination) {
  WriteGenerationLog("Optimizing JavaScript file: " + destination);
  const CommandLine command = GetOptimizerCommandLine(source, featureDefineFile, destination);
  std::string inputs;
  std::string script;
  const bool reuse = t_runs != nullptr && RunInputs(command, inputs, script);
  if (reuse) {
    // Without a directive the tool keeps every line as it is and adds none.
    if (script.find("//#") == std::string::npos) return WriteAsTheTool(destination, script);
    for (RememberedRun& run : *t_runs) {
      if (run.inputs != inputs) continue;
      run.used = true;
      return WriteAsTheTool(destination, run.written);
    }
  }
  ++t_toolRuns;
  std::string output;
  if (RunCommand(command, true, output, false, true, 0) != 0) return false;
  std::string written;
  if (reuse && platform::fs::ReadFile(platform::fs::ToNative(destination), written)) {
    Remember(std::move(inputs), std::move(written));
  }
  return true;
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
