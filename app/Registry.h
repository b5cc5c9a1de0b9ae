// The application controller: parses the command line, creates and owns the
// engine objects, decides between a batch run and an interactive run, and
// takes everything down again in reverse order.
#pragma once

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
  // Cancels and waits for the background comparison pass, then deletes the
  // controller and everything it owns, in reverse order.
  static void Stop();

  // True for an interactive run, false when a batch action ran. Throws
  // Registry::Exception with the chain of what failed.
  bool Start();

  SkinRepository& GetSkinRepository() { return *repository_; }
  SchemeImporter& GetImporter() { return *importer_; }
  Menu::Document& GetDocument() { return *document_; }
  SkinApplier& GetApplier() { return *applier_; }
  OutputDriver& GetOutputDriver() { return *outputDriver_; }
  std::string GetDocumentPath() const { return options_.DocumentPath; }
  std::string GetIniPath() const { return options_.IniPath; }

  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;
  ~Registry();

 private:
  explicit Registry(std::vector<std::string> arguments);

  void InitializeEngine();
  void InitializeUserInterface();
  void StartComparison();
  void CheckDocument(bool batch);
  bool RunCommandLineActions();
  void Generate();
  void BuildGallery(const std::string& galleryName);

  std::vector<std::string> arguments_;
  ProgramOptions options_;
  std::unique_ptr<SkinRepository> repository_;
  std::unique_ptr<SchemeImporter> importer_;
  std::unique_ptr<Menu::Document> document_;
  std::unique_ptr<SkinApplier> applier_;
  std::unique_ptr<OutputDriver> outputDriver_;
  std::thread comparison_;
};
