// The application controller: parses the command line, creates and owns the
// engine objects, decides between a batch run and an interactive run, and
// takes everything down again in reverse order.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/Frontend.h"
#include "app/ProgramOptions.h"
#include "platform/fs/EditLock.h"

namespace Menu {
class Document;
}
class OutputDriver;
class SchemeImporter;
class SkinApplier;
class SkinRepository;
class UserInterface;

class Registry {
 public:
  // "Error: " + text; the cause's text follows on the next line.
  class Exception : public std::runtime_error {
   public:
    explicit Exception(const std::string& text, const std::string& causeText = std::string());
    Exception(const std::string& text, const std::string& causeText, std::string file, std::string reason);
    // A batch action's failure: its own text as it is, with no start-up
    // failure before it, since the program did start.
    static Exception ActionFailure(const std::string& text, std::string file = std::string(),
                                   std::string reason = std::string());

    // The file a batch step failed on and the reason alone, which a batch
    // run tells first on the terminal as "Velliard: FILE: reason"; empty
    // when the failure concerns no one file.
    const std::string& File() const { return file_; }
    const std::string& Reason() const { return reason_; }

   private:
    struct AsIs {};
    Exception(AsIs, const std::string& text) : std::runtime_error(text) {}

    std::string file_;
    std::string reason_;
  };

  // The arguments the controller parses (without the program's own path);
  // set once at start, before the first Instance().
  static void SetArguments(std::vector<std::string> arguments);
  // Where the windows come from: by default the module beside the program,
  // loaded only for an interactive run or a snapshot. Set before Instance().
  static void SetFrontendFactory(FrontendFactory factory);
  // The single controller, created on first use; throws ProgramOptions'
  // exception for a command line it cannot parse.
  static Registry& Instance();
  // Cancels and waits for the background comparison pass, keeping the
  // windows' loop running meanwhile, then deletes the controller and
  // everything it owns, in reverse order (the windows first). GUI thread.
  static void Stop();

  // True for an interactive run, false when a batch action ran. Throws
  // Registry::Exception with the chain of what failed.
  bool Start();

  SkinRepository& GetSkinRepository() { return *repository_; }
  SchemeImporter& GetImporter() { return *importer_; }
  Menu::Document& GetDocument() { return *document_; }
  SkinApplier& GetApplier() { return *applier_; }
  OutputDriver& GetOutputDriver() { return *outputDriver_; }
  // Interactive runs only.
  UserInterface& GetUserInterface() { return frontend_->GetUserInterface(); }
  Frontend& GetFrontend() { return *frontend_; }
  std::string GetDocumentPath() const { return options_.DocumentPath; }
  // The document's own file from now on (a "Save as..." in place of a
  // file that changed on disk); its edit lock moves along.
  void SetDocumentPath(const std::string& path);
  std::string GetIniPath() const { return options_.IniPath; }

  // Writes the document's output; throws with the generator's reason when
  // it failed, or with the reason the place it names is refused (nothing
  // is written then). A batch run says the folder it wrote into. What went
  // wrong in a run that still wrote the output is told: on standard error in
  // a batch run, else in one message box.
  void Generate();

  // The folder of the document's own file; empty when it has none.
  std::string DocumentFolder() const;
  // Whether the document itself names where its output goes: not when a
  // hand-over file names it, nor when the user chose the page in this run.
  bool DocumentNamesOutput() const;
  // The user chose the output page in this run.
  void SetOutputChosen() { outputChosen_ = true; }
  // Why the output the document names may not be written; nothing when it
  // may.
  std::optional<std::string> OutputRefusal() const;

  // The exit code of a batch run that ended without an error: 0,
  // kExitSkinMissing when the menu was generated in the default skin because
  // its own could not be used, or kExitIncomplete when the output was
  // written but not all of it as asked (a gallery line whose scheme cannot
  // be loaded, a template page used as stored); standard error says what.
  static constexpr int kExitSkinMissing = 3;  // 2 is a command line that cannot be read
  static constexpr int kExitIncomplete = 4;
  int BatchExitCode() const { return batchExitCode_; }

  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;
  ~Registry();

 private:
  Registry(std::vector<std::string> arguments, FrontendFactory factory);

  void InitializeEngine();
  // The --kvs action: writes the scheme and says where.
  void SaveScheme(const std::string& name);
  // A new user's gallery gets the skins that come with the program.
  void StoreShippedSkins();
  void InitializeUserInterface(bool batch);
  // The frontend, loaded on first need; null when there is no display to
  // load it for.
  Frontend* SnapshotFrontend();
  void StartComparison();
  void WaitForComparison();
  void CheckDocument(bool batch);
  // Takes the edit lock beside the document, or says whose designer has it.
  void LockDocument(const std::string& path);
  bool RunCommandLineActions();
  void BuildGallery(const std::string& galleryName);

  std::vector<std::string> arguments_;
  ProgramOptions options_;
  FrontendFactory frontendFactory_;
  std::mutex frontendLock_;
  std::unique_ptr<Frontend> frontend_;
  std::unique_ptr<SkinRepository> repository_;
  std::unique_ptr<SchemeImporter> importer_;
  std::unique_ptr<Menu::Document> document_;
  std::unique_ptr<SkinApplier> applier_;
  std::unique_ptr<OutputDriver> outputDriver_;
  // What opening the skin gallery met that the user should know.
  std::vector<std::string> galleryNotices_;
  // Set by Start for a run of a batch action.
  bool batch_ = false;
  int batchExitCode_ = 0;
  bool outputChosen_ = false;
  // Held while the window run has its document open.
  std::optional<platform::fs::EditLock> documentLock_;
  std::thread comparison_;
  std::shared_ptr<std::atomic<bool>> comparisonEnded_;
};
