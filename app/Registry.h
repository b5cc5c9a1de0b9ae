// The application controller: parses the command line, creates and owns the
// engine objects, decides between a batch run and an interactive run, and
// takes everything down again in reverse order.
#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/ProgramOptions.h"

namespace Menu {
class Document;
}
class OutputDriver;
class SchemeImporter;
class SkinApplier;
class SkinRepository;
class UserInterface;
namespace platform::window {
class WindowSystem;
}

class Registry {
 public:
  // "Error: " + text; the cause's text follows on the next line.
  class Exception : public std::runtime_error {
   public:
    explicit Exception(const std::string& text, const std::string& causeText = std::string());
  };

  // The arguments the controller parses (without the program's own path);
  // set once at start, before the first Instance().
  static void SetArguments(std::vector<std::string> arguments);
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
  UserInterface& GetUserInterface() { return *userInterface_; }
  std::string GetDocumentPath() const { return options_.DocumentPath; }
  std::string GetIniPath() const { return options_.IniPath; }

  // Writes the document's output; throws with the generator's reason when
  // it failed.
  void Generate();

  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;
  ~Registry();

 private:
  explicit Registry(std::vector<std::string> arguments);

  void InitializeEngine();
  // A new user's gallery gets the skins that come with the program.
  void StoreShippedSkins();
  void InitializeUserInterface(bool batch);
  void StartComparison();
  void WaitForComparison();
  void CheckDocument(bool batch);
  bool RunCommandLineActions();
  void BuildGallery(const std::string& galleryName);

  std::vector<std::string> arguments_;
  ProgramOptions options_;
  // The windows' system when the controller made it (none was there).
  std::unique_ptr<platform::window::WindowSystem> windowSystem_;
  std::unique_ptr<SkinRepository> repository_;
  std::unique_ptr<SchemeImporter> importer_;
  std::unique_ptr<Menu::Document> document_;
  std::unique_ptr<SkinApplier> applier_;
  std::unique_ptr<OutputDriver> outputDriver_;
  std::unique_ptr<UserInterface> userInterface_;
  std::thread comparison_;
  std::shared_ptr<std::atomic<bool>> comparisonEnded_;
};
