#include "app/DesignerApp.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/ProgramOptions.h"
#include "app/Registry.h"
#include "app/StructureFileModule.h"
#include "document/QuietMode.h"
#include "document/StructureFile.h"
#include "platform/memory/Pages.h"
#include "platform/ui/UiService.h"
#include "skins/GdiPlusManager.h"
#include "skins/OldTwsEnvironment.h"

namespace {

void ShowError(const std::string& text) {
  platform::ui::Show({text, "Velliard", platform::ui::Buttons::Ok, platform::ui::Icon::Error, platform::ui::Answer::Ok});
}


// The interactive run: the windows' loop until the main frame is gone. The
// code is the one the quit request stored (0 when the frame was closed
// some other way); an exception that escapes the loop is shown and gives 1.
int RunMessageLoop() {
  try {
    return Registry::Instance().GetFrontend().Run();
  } catch (const std::exception& e) {
    ShowError(e.what());
    return 1;
  }
}

// A batch generation of a large menu fills a heap of about four times its
// file at once. Taken in one step with huge pages, that costs a fault per
// huge page rather than per page; past a point the huge pages' rounding
// costs more memory than the faults cost time, and the heap grows as usual.
void ReserveHeapFor(const std::string& document) {
  constexpr std::uintmax_t kPerFileByte = 4;
  constexpr std::uintmax_t kMost = std::uintmax_t{64} << 20;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(document, error);
  if (error || size > kMost / kPerFileByte) return;
  platform::memory::ReserveHeap(static_cast<std::size_t>(size * kPerFileByte));
}

}  // namespace

int RunDesigner(const std::vector<std::string>& arguments) {
  SetCommandLineArguments(arguments);
  // The document reads and writes XML structure files through the
  // generator's reader and writer, loaded when first needed.
  InstallStructureFileIo(&ModuleStructureFileIo());
  // A command line that cannot be read, help and the version are answered
  // on the terminal before anything starts.
  std::optional<ProgramOptions> options;
  try {
    options.emplace(arguments);
  } catch (const ProgramOptions::Exception& e) {
    std::fprintf(stderr, "Velliard: %s\nTry 'Velliard --help' for more information.\n", e.what());
    return 2;
  }
  if (options->Has("help") || options->Has("version")) {
    const std::string text =
        options->Has("help") ? ProgramOptions::HelpText() : std::string("Velliard ") + VELLIARD_VERSION + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  // Generating a new, empty menu over a site is never what was meant.
  if (options->Has("generate") && options->DocumentPath.empty() && !options->Has("xml")) {
    std::fprintf(stderr,
                 "Velliard: --generate needs a menu document (or an XML structure given with --xml)\n"
                 "Try 'Velliard --help' for more information.\n");
    return 2;
  }
  if (options->Has("generate")) ReserveHeapFor(options->DocumentPath);
  int exitCode = 0;
  try {
    gfx::GdiPlusManager::Instance();
    // Gives the rest of the program an older installation's folder to read
    // schemes from, the program's own when there is none.
    OldTwsEnvironment::Instance().SetUpLegacy();
    Registry::SetArguments(arguments);
    Registry& registry = Registry::Instance();
    exitCode = registry.Start() ? RunMessageLoop() : registry.BatchExitCode();
  } catch (const Registry::Exception& e) {
    // The terminal hears the file and the reason first, as other programs
    // say it; the whole chain follows.
    if (!e.File().empty()) std::fprintf(stderr, "Velliard: %s: %s\n", e.File().c_str(), e.Reason().c_str());
    ShowError(e.what());
    exitCode = 1;
  } catch (const std::exception& e) {
    ShowError(e.what());
    exitCode = 1;
  }
  try {
    Registry::Stop();
    gfx::GdiPlusManager::Release();
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
  return exitCode;
}
