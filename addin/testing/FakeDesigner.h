// Test stand-ins for the designer and its surroundings: a small shell script
// that acts as the designer does at the end of a hand-over, and a sandbox in
// which the registry, the settings folders and the temporary folder are the
// test's own, for this process and for the processes it starts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/registry/RegistryStore.h"
#include "platform/testing/Sandbox.h"

namespace addin::testing {

struct FakeDesignerRun {
  int exitCode = 0;
  bool writeResult = true;  // the result page and the menu's script file
  std::string savedAs;      // written as "Saved As" under "Web Menu" when the run ends with 0
  std::string body = "<a href=\"<root>/index.htm\">Home</a>";
  double seconds = 0;  // how long it runs before it acts
  std::string gate;    // when set, it waits for something to stand here before it acts
};

FakeDesignerRun DesignerRun(int exitCode, bool writeResult, std::string savedAs = std::string(),
                            std::string body = FakeDesignerRun().body);

// Writes an executable script at `path`. It records its arguments, one per
// line, in `path` + ".args"; reads OutputDir, OutputName, ObjectNumber and
// ScriptFolderUpload from the hand-over file (CR LF allowed); writes the
// result page with the body between "<body>" and "</body>" and the script
// file "menu<N>_m<N>_scr.js"; appends the "Saved As" key; and exits.
void WriteFakeDesigner(const std::filesystem::path& path, const FakeDesignerRun& run);
// The arguments of the script's last run.
std::string FakeDesignerArguments(const std::filesystem::path& path);
// `text` with the name of every hand-over folder in it made "handover-N":
// each hand-over has a folder of its own with a name chosen at random.
std::string MaskHandOverFolders(const std::string& text);
// Sets "ProgramPath" of the designer's plug-in key for the page editor.
void RegisterDesigner(const std::string& programPath);

class AddinSandbox {
 public:
  AddinSandbox();
  ~AddinSandbox();
  AddinSandbox(const AddinSandbox&) = delete;
  AddinSandbox& operator=(const AddinSandbox&) = delete;

  const std::filesystem::path& path() const { return sandbox_.path(); }
  // The temporary folder the add-in uses: the private one it makes in $TMPDIR.
  std::filesystem::path temp() const { return platform::fs::PrivateTempRoot(); }
  // What $TMPDIR points at while the sandbox lives.
  std::filesystem::path tempBase() const { return sandbox_.path() / "tmp"; }

 private:
  platform::testing::Sandbox sandbox_;
  // Where a started process finds the registry too.
  platform::registry::ScopedStoreFolder store_;
  std::optional<std::string> oldTmp_;
};

}  // namespace addin::testing
