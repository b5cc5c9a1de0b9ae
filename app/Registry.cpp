#include "app/Registry.h"

#include <algorithm>
#include <atomic>
#include <boost/format.hpp>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <mutex>

#include "document/MenuDocument.h"
#include "document/ProgramFolder.h"
#include "document/QuietMode.h"
#include "document/SchemeFile.h"
#include "generator/GenerationLog.h"
#include "generator/OutputCreator.h"
#include "generator/OutputPlace.h"
#include "generator/SchemeGallery.h"
#include "platform/fs/Files.h"
#include "platform/registry/RegistryStore.h"
#include "platform/text/NoCase.h"
#include "platform/ui/UiService.h"
#include "skins/OldTwsEnvironment.h"
#include "skins/OutputDriver.h"
#include "skins/SchemeGallery.h"
#include "skins/SchemeImporter.h"
#include "skins/ShippedSkins.h"
#include "skins/SkinApplier.h"
#include "skins/SkinRepository.h"
#include "skins/UserGallery.h"

namespace {

std::mutex g_lock;
std::unique_ptr<Registry> g_instance;
std::vector<std::string> g_arguments;
FrontendFactory g_frontendFactory;
// Set when the program stops: a snapshot still waiting for the GUI thread
// then gives up.
std::atomic<bool> g_stopping{false};

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(platform::fs::ToNative(path), ec);
}

// Keeps the generator's error and warning lines of a run: the last error
// says why a failed run failed, and all of them what went wrong in a run
// that still wrote its output.
class ErrorLines : public GenerationLogSink {
 public:
  void Line(std::string_view text) override {
    const bool error = text.substr(0, 6) == "Error:";
    if (!error && text.substr(0, 8) != "Warning:") return;
    lines_.emplace_back(text);
    if (error) last_ = lines_.back();
  }
  std::string Last() const { return last_; }
  // The lines from `from` on, each once.
  std::vector<std::string> From(std::size_t from) const {
    std::vector<std::string> lines;
    for (std::size_t i = from; i < lines_.size(); ++i) {
      if (std::find(lines.begin(), lines.end(), lines_[i]) == lines.end()) lines.push_back(lines_[i]);
    }
    return lines;
  }
  std::size_t Count() const { return lines_.size(); }

 private:
  std::vector<std::string> lines_;
  std::string last_;
};

// The process takes the memory of a batch run's menu back at once when it
// ends; freeing a large menu item by item costs more than generating it.
void KeepUntilExit(std::unique_ptr<Menu::Document> document) {
  static std::mutex lock;
  static auto* const kept = new std::vector<std::unique_ptr<Menu::Document>>();
  std::lock_guard<std::mutex> hold(lock);
  kept->push_back(std::move(document));
}

bool HasDisplayVariable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// The generator's advice for these failures names the designer's windows; a
// batch run has none, so it says what a command line can do instead.
std::string ForCommandLine(const std::string& reason) {
  struct Advice {
    const char* failure;
    const char* instead;
  };
  static const Advice kAdvice[] = {
      {"Error: Output directory for menu files not specified.",
       " Name it as OutputDir in the [Output] section of a file given with --ini, or save it in the menu document."},
      {"Error: Insertion point for the menu is undefined.",
       " Save the menu document with its template's insertion point set."},
  };
  for (const Advice& advice : kAdvice) {
    if (reason.rfind(advice.failure, 0) == 0) return std::string(advice.failure) + advice.instead;
  }
  // An empty name leaves the line ending in its colon.
  if (reason == "Error: Invalid output file name: ") {
    return reason + "none is given. Name it as OutputName in the [Output] section of a file given with --ini, or "
                    "save it in the menu document.";
  }
  return reason;
}

// Whether a told line means that the output is not all as asked. A script
// the optimiser could not shrink is copied as it is, and works the same.
bool LeavesOutputShort(const std::string& line) {
  return line.rfind("Error: Failed to optimize JavaScript file: ", 0) != 0;
}

// A scheme file that cannot be read is left out of the gallery; the run goes
// on and says which.
void TellSkipped(const std::string& file, const std::string& reason) {
  std::cerr << "Skipped the scheme \"" << file << "\": " << reason << std::endl;
}

// A batch step's failure on one file, carried up to the start's own
// exception so that the terminal is told the file and the reason first.
class FileFailure : public std::runtime_error {
 public:
  FileFailure(std::string file, std::string reason, const std::string& chain)
      : std::runtime_error(chain), file(std::move(file)), reason(std::move(reason)) {}
  std::string file;
  std::string reason;
};

// The innermost cause of an error chain (its last line), without the
// "Error: " that opens it.
std::string InnermostReason(const std::string& chain) {
  const std::size_t lineFeed = chain.find_last_of('\n');
  std::string line = lineFeed == std::string::npos ? chain : chain.substr(lineFeed + 1);
  if (line.rfind("Error: ", 0) == 0) line.erase(0, 7);
  return line;
}

// Runs a step that works on `file`; what it throws names that file.
template <typename Step>
void OnFile(const std::string& file, Step step) {
  try {
    step();
  } catch (const FileFailure&) {
    throw;
  } catch (const std::exception& e) {
    throw FileFailure(file, InnermostReason(e.what()), e.what());
  }
}

// Why nothing usable stands at `path`, in the system's words.
std::string WhyMissing(const std::string& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(platform::fs::ToNative(path), ec);
  return ec ? ec.message() : std::filesystem::exists(status) ? std::string("not usable") : std::string("not found");
}

}  // namespace

Registry::Exception::Exception(const std::string& text, const std::string& causeText)
    : std::runtime_error("Error: " + text + (causeText.empty() ? std::string() : "\n" + causeText)) {}

Registry::Exception::Exception(const std::string& text, const std::string& causeText, std::string file,
                               std::string reason)
    : Exception(text, causeText) {
  file_ = std::move(file);
  reason_ = std::move(reason);
}

Registry::Exception Registry::Exception::ActionFailure(const std::string& text, std::string file, std::string reason) {
  Exception failure(AsIs{}, text);
  failure.file_ = std::move(file);
  failure.reason_ = std::move(reason);
  return failure;
}

void Registry::SetArguments(std::vector<std::string> arguments) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_arguments = std::move(arguments);
}

void Registry::SetFrontendFactory(FrontendFactory factory) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_frontendFactory = std::move(factory);
}

Registry& Registry::Instance() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_instance) {
    g_stopping = false;
    FrontendFactory factory = g_frontendFactory ? g_frontendFactory : FrontendFactory(LoadFrontendModule);
    g_instance.reset(new Registry(g_arguments, std::move(factory)));
  }
  return *g_instance;
}

void Registry::Stop() {
  Registry* running = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    running = g_instance.get();
  }
  if (running == nullptr) return;
  g_stopping = true;
  // The comparison pass stops between two schemes; nothing is deleted while
  // it still runs. The controller stays in place meanwhile, for what the
  // windows do while the loop runs.
  if (running->importer_) running->importer_->Cancel();
  running->WaitForComparison();
  std::unique_ptr<Registry> instance;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    instance = std::move(g_instance);
  }
  instance.reset();
  // A run that died just before this one started left folders too fresh
  // to tell from a live run's then (a preview folder among them); by now
  // they may be old enough to go.
  RemoveLeftoverTemporaries();
}

void Registry::WaitForComparison() {
  if (!comparison_.joinable()) return;
  // What the pass hands to the GUI thread is done while it ends.
  if (frontend_) frontend_->WaitUntil([ended = comparisonEnded_] { return ended->load(); });
  comparison_.join();
}

Registry::Registry(std::vector<std::string> arguments, FrontendFactory factory)
    : arguments_(std::move(arguments)), options_(arguments_), frontendFactory_(std::move(factory)) {}

// Owned objects go in reverse order of creation; the windows' system after
// the last window.
Registry::~Registry() {
  if (comparison_.joinable()) {
    if (importer_) importer_->Cancel();
    comparison_.join();
  }
  if (frontend_) frontend_->TearDown();
  outputDriver_.reset();
  applier_.reset();
  if (batch_ && document_) KeepUntilExit(std::move(document_));
  document_.reset();
  importer_.reset();
  repository_.reset();
  frontend_.reset();
}

bool Registry::Start() {
  try {
    InitializeEngine();
    const ProgramOptions actions(arguments_);
    const bool batch = actions.Has("generate") || actions.Has("gallery") || actions.Has("kvs");
    batch_ = batch;
    document_->KeepBaseline(!batch);
    InitializeUserInterface(batch);
    // On the screen once there is one; a batch run writes to stderr. The
    // settings' own notices come first: they tell why settings look reset.
    // Told now, not at the first change that would be lost.
    platform::registry::EnsureWritable(platform::registry::Root::CurrentUser);
    std::vector<std::string> notices = platform::registry::TakeNotices();
    notices.insert(notices.end(), galleryNotices_.begin(), galleryNotices_.end());
    for (const std::string& notice : notices) {
      platform::ui::Show({notice, "Velliard", platform::ui::Buttons::Ok, platform::ui::Icon::Warning,
                          platform::ui::Answer::Ok});
    }
    CheckDocument(batch);
    if (!RunCommandLineActions()) return false;
    frontend_->Show();
    StartComparison();
    return true;
  } catch (const Exception& e) {
    // The engine or the windows: the program could not start.
    throw Exception("unable to initialize application", e.what());
  } catch (const FileFailure& e) {
    // A batch action that failed is told as itself: the program did start.
    if (batch_) throw Exception::ActionFailure(e.what(), e.file, e.reason);
    throw Exception("unable to initialize application", e.what(), e.file, e.reason);
  } catch (const std::exception& e) {
    if (batch_) throw Exception::ActionFailure(e.what());
    throw Exception("unable to initialize application", e.what());
  }
}

void Registry::InitializeEngine() {
  try {
    // What killed runs left behind goes now, whatever this run does later.
    RemoveLeftoverTemporaries();
    // What this user's runs write about skins goes to the user's own folder
    // beside the skin database, never into the program's folder, which other
    // users share even when this one owns it; files are looked for there
    // first.
    SetUserProgramFolder(
        (std::filesystem::path(SkinRepository::GetDefaultDatabasePath()).parent_path() / "Program").string());
    UserGallery gallery = UserGallery::Open(SkinRepository::GetDefaultDatabasePath(), GetModuleDirectory());
    repository_ = std::move(gallery.repository);
    galleryNotices_ = std::move(gallery.notices);
    StoreShippedSkins();
    const std::string skinFolder = GetUserProgramFolder();
    // Snapshots are rendered in a browser, which needs a display; without
    // one skins keep their blank snapshot, and the run says so once.
    SnapshotRendererFactory snapshots = [this](SchemeDiskMapper& mapper) -> std::unique_ptr<SnapshotRenderer> {
      if (Frontend* frontend = SnapshotFrontend()) {
        if (auto renderer = frontend->MakeSnapshotRenderer(mapper, [] { return g_stopping.load(); })) return renderer;
      }
      static std::once_flag told;
      std::call_once(told, [] { std::cerr << "No display: skins keep a blank snapshot." << std::endl; });
      return nullptr;
    };
    importer_ = std::make_unique<SchemeImporter>(*repository_, OldTwsEnvironment::Instance().GetProgramPath(),
                                                 skinFolder, std::move(snapshots));
    importer_->SchemeSkipped.connect(TellSkipped);
    document_ = std::make_unique<Menu::Document>();
    applier_ = std::make_unique<SkinApplier>(*document_, *repository_);
    outputDriver_ = std::make_unique<OutputDriver>(*document_, *repository_, skinFolder);
  } catch (const std::exception& e) {
    throw Exception("unable to initialize engine", e.what());
  }
}

void Registry::StoreShippedSkins() {
  try {
    ShippedSkins(*repository_, GetModuleDirectory()).Import(TellSkipped);
  } catch (const std::exception& e) {
    // The gallery then lacks skins, but the program works.
    std::cerr << "The skins that come with the program could not be stored: " << e.what() << std::endl;
  }
}

void Registry::InitializeUserInterface(bool batch) {
  // A batch run shows no window, so it makes none and loads nothing of the
  // windows' libraries.
  if (batch) return;
  try {
    {
      std::lock_guard<std::mutex> hold(frontendLock_);
      if (!frontend_) frontend_ = frontendFactory_();
    }
    if (!frontend_) throw std::runtime_error("Error: the windows could not be made");
    frontend_->SetUp(GetModuleDirectory() + "/Resource");
  } catch (const std::exception& e) {
    throw Exception("unable to initialize user interface", e.what());
  }
}

Frontend* Registry::SnapshotFrontend() {
  std::lock_guard<std::mutex> hold(frontendLock_);
  // Without a display there is no browser, and no reason to load one.
  if (!frontend_ && HasDisplayVariable()) {
    try {
      frontend_ = frontendFactory_();
    } catch (const std::exception& e) {
      std::cerr << e.what() << std::endl;
    }
  }
  return frontend_.get();
}

void Registry::CheckDocument(bool batch) {
  std::string path = options_.DocumentPath;
  if (!path.empty() && !FileExists(path)) {
    const std::string message =
        (boost::format("The menu document cannot be found under \"%1%\". Please, select a new document location.") %
         path)
            .str();
    // A batch run cannot ask for another location, and generating an empty
    // menu over real output would do harm: it fails instead.
    if (batch) throw FileFailure(path, WhyMissing(path), message);
    platform::ui::Show({message, "Velliard", platform::ui::Buttons::Ok, platform::ui::Icon::None,
                        platform::ui::Answer::Ok});
    path = frontend_->AskOpenFile();
  }
  if (FileExists(path)) {
    try {
      if (batch) {
        OnFile(path, [&] { document_->Open(path); });
      } else {
        document_->Open(path);
      }
      options_.DocumentPath = path;
      if (!batch) LockDocument(path);
      return;
    } catch (const std::exception& e) {
      if (batch) throw;
      // The user may still build a menu; the damaged file is told, kept as it
      // is and not named as this document, so a save cannot overwrite it.
      platform::ui::Show({e.what(), "Tarnwick Studio", platform::ui::Buttons::Ok, platform::ui::Icon::Error,
                          platform::ui::Answer::Ok});
      options_.DocumentPath.clear();
    }
  }
  document_->Clear();
  try {
    applier_->Apply(repository_->GetDefault());
    document_->SetModified();
  } catch (...) {
    // Without the default skin the new document simply stays empty.
  }
}

void Registry::LockDocument(const std::string& path) {
  documentLock_.reset();
  platform::fs::LockHolder holder;
  documentLock_ = platform::fs::EditLock::Take(platform::fs::ToNative(path), holder);
  if (documentLock_ || holder.pid == 0) return;
  char since[32] = "an unknown time";
  const std::time_t when = static_cast<std::time_t>(holder.since);
  std::tm local{};
  if (localtime_r(&when, &local) != nullptr) std::strftime(since, sizeof since, "%Y-%m-%d %H:%M", &local);
  platform::ui::Show({(boost::format("The menu \"%1%\" is open in another designer (user %2%, process %3% on %4%, "
                                     "since %5%). What either of you saves can replace what the other saved.") %
                       path % holder.user % holder.pid % holder.host % since)
                          .str(),
                      "Velliard", platform::ui::Buttons::Ok, platform::ui::Icon::Warning, platform::ui::Answer::Ok});
}

void Registry::SetDocumentPath(const std::string& path) {
  options_.DocumentPath = path;
  if (!batch_) LockDocument(path);
}

void Registry::StartComparison() {
  SchemeImporter& importer = *importer_;
  comparisonEnded_ = std::make_shared<std::atomic<bool>>(false);
  Frontend* frontend = frontend_.get();
  comparison_ = std::thread([&importer, ended = comparisonEnded_, frontend] {
    try {
      importer.FindUpdates();
    } catch (...) {
      // The pass is a background offer; a failure ends it without a word.
    }
    ended->store(true);
    // Wakes a wait of the GUI thread.
    frontend->Wake();
  });
}

bool Registry::RunCommandLineActions() {
  const ProgramOptions actions(arguments_);
  // What a batch failure names when it concerns the menu as a whole.
  const std::string menuFile = !options_.DocumentPath.empty() ? options_.DocumentPath : actions.Get("xml");
  if (actions.Has("xml")) {
    const std::string xml = actions.Get("xml");
    OnFile(xml, [&] { document_->ImportXml(xml); });
  }
  if (actions.Has("ini")) {
    const std::string ini = actions.Get("ini");
    // Without it the run would go on with the document's own output folder,
    // or none, and say only that.
    if (!FileExists(ini)) {
      throw FileFailure(ini, WhyMissing(ini),
                        (boost::format("The INI file cannot be found under \"%1%\".") % ini).str());
    }
    OnFile(ini, [&] { document_->ImportSettings(ini); });
  }
  if (actions.Has("fix")) OnFile(menuFile, [&] { document_->Fix(1); });
  if (actions.Has("generate")) {
    OnFile(menuFile, [&] { Generate(); });
    return false;
  }
  if (actions.Has("gallery")) {
    const std::string gallery = actions.Get("gallery") + ".gal";
    OnFile(gallery, [&] { BuildGallery(gallery); });
    return false;
  }
  if (actions.Has("kvs")) {
    SaveScheme(actions.Get("kvs"));
    return false;
  }
  return true;
}

void Registry::SaveScheme(const std::string& name) {
  // A bare name is a scheme of the user's schemes folder, to which the
  // extension is added; one given with it keeps it as it is.
  std::string path = name;
  if (name.find('/') == std::string::npos) {
    std::string bare = name;
    if (bare.size() > 4 && platform::text::CompareNoCase(bare.substr(bare.size() - 4), ".kvs") == 0) {
      bare.resize(bare.size() - 4);
    }
    OnFile(name, [&] { path = SchemeFile::GetWritePath(bare); });
  }
  // A scheme in a bitmap skin is of use only with the skin's .sbs file and
  // pictures: in a "Schemes" folder they go beside it, where a gallery
  // loads them from. A skin that cannot be had gives way to the default
  // one, as in a generation.
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  bool skinMissing = false;
  if (!folder.empty() && platform::text::CompareNoCase(folder.filename().string(), SchemesFolderName()) == 0 &&
      FileExists(folder.string())) {
    ErrorLines errors;
    ScopedGenerationLog log(errors);
    OnFile(path, [&] {
      OutputDriver beside(*document_, *repository_, folder.parent_path().string());
      const boost::signals2::scoped_connection missing = beside.SkinMissing.connect([&](const std::string& skin) {
        skinMissing = true;
        std::cerr << OutputDriver::MissingSkinMessage(skin) << "\n" << errors.Last() << std::endl;
      });
      beside.SaveDocumentSkin();
    });
  }
  // The file named on the command line is replaced: a batch run has no one
  // to ask.
  bool written = false;
  OnFile(path, [&] { written = document_->SaveScheme(path, true); });
  if (!written) {
    const std::string reason =
        folder.empty() || FileExists(folder.string()) ? "could not be written" : WhyMissing(folder.string());
    throw FileFailure(path, reason, "Error: could not create the scheme \"" + path + "\"");
  }
  std::cout << "The scheme is written to \"" << path << "\"." << std::endl;
  if (skinMissing) batchExitCode_ = kExitSkinMissing;
}

void Registry::BuildGallery(const std::string& galleryName) {
  ErrorLines errors;
  ScopedGenerationLog log(errors);
  SetQuietMode(true);
  const OldTwsEnvironment& older = OldTwsEnvironment::Instance();
  const SchemeGallery gallery(older.GetProgramPath(), galleryName);
  if (!FileExists(gallery.GetPath()) && !IsPersonalGallery(galleryName)) {
    throw std::runtime_error(
        (boost::format("The gallery \"%1%\" cannot be found under \"%2%\".") % galleryName % gallery.GetPath()).str());
  }
  // Only the schemes that changed since they were last stored are read; one
  // that cannot be read is named (by the importer's own report), and the
  // others go on. A line may name the scheme's file.
  std::vector<std::string> files;
  for (std::string entry : SchemeGallery::ReadEntries(gallery.GetPath())) {
    if (entry.size() > 4 && platform::text::CompareNoCase(entry.substr(entry.size() - 4), ".kvs") == 0) {
      entry.resize(entry.size() - 4);
    }
    files.push_back(entry + ".kvs");
  }
  std::vector<std::string> skipped;
  {
    const boost::signals2::scoped_connection told = importer_->SchemeSkipped.connect(
        [&skipped](const std::string& file, const std::string&) { skipped.push_back(file); });
    importer_->ImportFiles(files);
  }
  // The pages are built also when the older installation is the program's
  // own legacy folder: they go where this user may write.
  GalleryBuild build;
  const bool ok = BuildSchemeGallery(
      galleryName,
      [](const std::string& name, MenuModel& model) { return SchemeFile::LoadByName(true, name, &model, nullptr); },
      &build);
  if (!ok && !build.everyPageWritten) {
    const std::string reason = errors.Last();
    throw std::runtime_error(reason.empty() ? "Error: could not build the gallery \"" + galleryName + "\"" : reason);
  }
  // A line whose scheme cannot be loaded is left out of the pages, which
  // are written all the same; each such line is told once. A scheme that
  // only the older installation lacks is still shown from the program's own.
  bool incomplete = !ok;
  for (const std::string& line : errors.From(0)) {
    const std::string unloaded = "Error: could not load scheme ";
    if (line.rfind(unloaded, 0) == 0 &&
        std::find(skipped.begin(), skipped.end(), line.substr(unloaded.size()) + ".kvs") != skipped.end()) {
      continue;
    }
    incomplete = incomplete || LeavesOutputShort(line);
    std::cerr << line << std::endl;
  }
  if (incomplete) batchExitCode_ = kExitIncomplete;
  std::cout << "The gallery pages are written to \"" << build.folder << "\"." << std::endl;
}

std::string Registry::DocumentFolder() const {
  if (options_.DocumentPath.empty()) return std::string();
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(platform::fs::ToNative(options_.DocumentPath), ec);
  return ec ? std::string() : absolute.parent_path().lexically_normal().string();
}

bool Registry::DocumentNamesOutput() const { return options_.IniPath.empty() && !outputChosen_; }

std::optional<std::string> Registry::OutputRefusal() const {
  // A hand-over file names every output folder and the page itself.
  if (!options_.IniPath.empty()) return std::nullopt;
  MenuSettings settings = document_->GetModel().settings;
  const std::string folder = DocumentFolder();
  settings.outputDir = OutputPlace::FromDocumentFolder(settings.outputDir, folder);
  settings.scriptFolderUpload = OutputPlace::FromDocumentFolder(settings.scriptFolderUpload, folder);
  return OutputPlace::Refusal(settings,
                              outputChosen_ ? OutputPlace::NamedBy::User : OutputPlace::NamedBy::Document);
}

void Registry::Generate() {
  if (const std::optional<std::string> refused = OutputRefusal()) throw std::runtime_error(*refused);
  // Relative folders that the document names are the document's folder's.
  std::optional<OutputPlace::DocumentFolders> folders;
  if (options_.IniPath.empty()) folders.emplace(document_->GetModel(), DocumentFolder());
  ErrorLines errors;
  ScopedGenerationLog log(errors);
  // A batch run has no window to say that the menu's skin could not be used:
  // it says so on stderr, with the reason, and ends with exit code 3 once the
  // menu is generated in the default skin. The windows have their own say.
  bool skinMissing = false;
  std::size_t told = 0;
  const boost::signals2::scoped_connection missing =
      outputDriver_->SkinMissing.connect([&](const std::string& name) {
        skinMissing = true;
        told = errors.Count();
        if (batch_) std::cerr << OutputDriver::MissingSkinMessage(name) << "\n" << errors.Last() << std::endl;
      });
  if (!outputDriver_->Generate()) {
    const std::string reason = errors.Last();
    throw std::runtime_error(reason.empty() ? std::string("Errors encountered") : ForCommandLine(reason));
  }
  // The output is written, but what went wrong on the way (a template page
  // that could not be read again, or changed since it was imported, so that
  // the stored one served) is told.
  const std::vector<std::string> notices = errors.From(told);
  if (batch_) {
    for (const std::string& line : notices) std::cerr << line << std::endl;
    if (skinMissing) {
      batchExitCode_ = kExitSkinMissing;
    } else if (std::any_of(notices.begin(), notices.end(), LeavesOutputShort)) {
      batchExitCode_ = kExitIncomplete;
    }
    const std::string written = OutputPlace::WrittenFolder(document_->GetModel().settings, std::string());
    if (!written.empty()) std::cout << "The menu is written into \"" << written << "\"." << std::endl;
  } else {
    // The designer asks for attention only where the output falls short.
    std::string text;
    for (const std::string& line : notices) {
      if (LeavesOutputShort(line)) text += (text.empty() ? "" : "\n") + line;
    }
    if (!text.empty()) {
      platform::ui::Show({text, "Velliard", platform::ui::Buttons::Ok, platform::ui::Icon::Warning,
                          platform::ui::Answer::Ok});
    }
  }
}
