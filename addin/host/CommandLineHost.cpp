/*
 * Runs the add-in from the command line in place of the page editor. Arguments are parsed into one
 * Options record, which leads either to registration, where the module is loaded and its exported
 * function called, or to a run of the registered add-in. Such a run loads the module, connects the
 * add-in to an in-memory host, prints the bars or clicks the button that belongs to the command,
 * disconnects, and saves the page if it changed. Objects that hold code of the module must be gone
 * before its library is, which fixes the order of declarations and of the closing steps.
 */
#include "addin/host/CommandLineHost.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "addin/ComServer.h"
#include "addin/HandOver.h"
#include "addin/host/HtmlFileHost.h"
#include "document/RegistryKey.h"
#include "platform/dl/DynamicLibrary.h"
#include "platform/fs/Files.h"
#include "platform/registry/RegistryStore.h"
#include "platform/ui/UiService.h"
#include "platform/xml/HtmlPage.h"

namespace addin::host {
namespace {

// Plain text that Parse knows nothing about: a new command or option has to be added in both
// places.
constexpr char kUsage[] =
    "Usage: Skellbridge COMMAND [PAGE] [OPTION]...\n"
    "\n"
    "The page editor's command line: it loads the add-in registered for it\n"
    "and clicks one of the add-in's buttons.\n"
    "\n"
    "Commands:\n"
    "  register [--module PATH] [--designer PATH]\n"
    "                              register the add-in module (by default\n"
    "                              Skellbridge.so beside this program) and\n"
    "                              record the menu designer that the add-in\n"
    "                              starts (by default the one recorded before,\n"
    "                              else Velliard beside this program)\n"
    "  unregister [--module PATH]  remove the add-in's registration\n"
    "  insert PAGE                 insert a menu into PAGE\n"
    "  edit PAGE                   edit the menu at the active element of PAGE\n"
    "  remove PAGE                 remove the menu at the active element of PAGE\n"
    "  help                        open the add-in's help page\n"
    "  bar                         show the add-in's command bar\n"
    "\n"
    "Options of insert, edit and remove:\n"
    "  --web DIR        the web's folder (by default the page's folder)\n"
    "  --active XPATH   the active element (by default the element holding a\n"
    "                   <!--caret--> comment, else the body)\n"
    "  --view-mode N    the page window's view mode; 1, the default, is the\n"
    "                   design view\n"
    "  --yes            answer Yes to questions (by default No)\n"
    "  -o OUT           write the changed page to OUT rather than to PAGE\n"
    "\n"
    "  --NAME=VALUE stands for --NAME VALUE; after -- every argument is the\n"
    "  page, even one that begins with a dash.\n"
    "\n"
    "  -h, --help       display this help\n"
    "  --version        display the program's version\n"
    "\n"
    "Exit status: 0 when the command was done (insert, edit and remove: the\n"
    "page was changed and saved), 1 when it failed or did nothing (cancelled\n"
    "in the designer, declined, nothing selected), 2 for a usage error.\n";

// Ends in a backslash because FindRegisteredModule appends the ProgID directly.
constexpr char kAddinKey[] = "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\FrontPage\\Addins\\";
constexpr int kConnectAtStartup = 1;
constexpr int kDisconnectAtShutdown = 0;

// An empty string means that the option was not given. The defaults are filled in where they are
// used: the module and designer in Register, the output in RunAddin, where it falls back to the
// page.
struct Options {
  std::string command;
  std::string page;
  std::string module;
  std::string designer;
  std::string output;
  PageOptions pageOptions;
  bool yes = false;
};

// Message boxes through the program's UI service (headless: to stderr);
// questions take the answer of --yes.
class ConsoleUi final : public UiServices {
 public:
  ConsoleUi(bool yes, std::ostream& out) : yes_(yes), out_(out) {}

  // Both counters matter after the run: an error box turns the exit status into 1, and any box at
  // all suppresses the closing line that says the page was not changed.
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override {
    platform::ui::MessageBox box;
    box.text = text;
    box.caption = caption;
    box.icon = icon == MessageIcon::Error ? platform::ui::Icon::Error : platform::ui::Icon::Information;
    platform::ui::Show(box);
    ++messagesShown_;
    if (icon == MessageIcon::Error) errorShown_ = true;
  }
  // A question does not count as a message shown, so a run that ends with a declined question
  // still gets that closing line.
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    platform::ui::MessageBox box;
    box.text = text;
    box.caption = caption;
    box.buttons = platform::ui::Buttons::YesNo;
    box.defaultAnswer = yes_ ? platform::ui::Answer::Yes : platform::ui::Answer::No;
    return platform::ui::Show(box) == platform::ui::Answer::Yes;
  }
  // Prints the path instead of opening a viewer, so the help command's result lands on the output
  // stream.
  void OpenDocument(const std::string& path) override { out_ << path << '\n'; }
  Rgb ButtonFaceColour() override { return {236, 233, 216}; }
  bool DispatchOneMessage() override { return false; }

  bool ErrorShown() const { return errorShown_; }
  int MessagesShown() const { return messagesShown_; }

 private:
  bool yes_;
  std::ostream& out_;
  bool errorShown_ = false;
  int messagesShown_ = 0;
};

// The buffer needs 11 characters: "0x", eight digits and the terminating zero. E_FAIL, for
// instance, comes out as 0x80004005.
std::string Hex(HResult hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(hr));
  return buf;
}

// The whole text has to be the number: for "12x" the parse stops at the x and ptr differs from
// end. Empty text, a leading space or plus sign and values beyond an int are refused as well,
// while "-1" is accepted.
bool ParseInt(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// Returns 0 when the arguments are usable, else 2 after saying why.
int Parse(const std::vector<std::string>& arguments, Options& options, std::ostream& err) {
  // Returns the exit status 2 itself, so that a caller can report and leave in one statement.
  auto usage = [&](const std::string& why) {
    err << "Skellbridge: " << why << "\n" << "Try 'Skellbridge --help' for more information.\n";
    return 2;
  };
  if (arguments.empty()) return usage("no command given");
  options.command = arguments[0];
  // These two groups decide which options are accepted further down. Help and bar belong to
  // neither, so an option or page given to them is an unexpected argument.
  const bool pageCommand = options.command == "insert" || options.command == "edit" || options.command == "remove";
  const bool registration = options.command == "register" || options.command == "unregister";
  if (!pageCommand && !registration && options.command != "help" && options.command != "bar") {
    return usage("unknown command \"" + options.command + "\"");
  }
  bool optionsEnded = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    // "--name=value" stands for "--name value", as in the designer's options.
    std::string a = arguments[i];
    // Holds the text behind the equals sign until an option takes it. If it is still there after
    // the option was handled, the option was one that takes no value, such as "--yes=1".
    std::optional<std::string> attached;
    if (!optionsEnded && a.rfind("--", 0) == 0) {
      // Splits at the first equals sign only, so "--active=//div[@id='m']" gives the name
      // "--active" and the value "//div[@id='m']" with its own equals sign intact.
      if (const std::size_t equals = a.find('='); equals != std::string::npos) {
        attached = a.substr(equals + 1);
        a.erase(equals);
      }
    }
    // Prefers the attached text, which may be empty, and otherwise consumes the next argument by
    // moving i on. That argument is taken as it stands, even with a leading dash: "-o --yes" names
    // an output of "--yes". It fails only when there is nothing left to take.
    auto value = [&](std::string& into) {
      if (attached) {
        into = *attached;
        attached.reset();
        return true;
      }
      if (i + 1 >= arguments.size()) return false;
      into = arguments[++i];
      return true;
    };
    bool ok = true;
    if (optionsEnded) {
      // After "--" every argument is the page, even one that begins with "-".
      if (!pageCommand || !options.page.empty()) return usage("unexpected argument \"" + a + "\"");
      options.page = a;
    } else if (a == "--") {
      optionsEnded = true;
    } else if (registration && a == "--module") {
      ok = value(options.module);
    } else if (options.command == "register" && a == "--designer") {
      ok = value(options.designer);
    } else if (pageCommand && a == "--web") {
      ok = value(options.pageOptions.webFolder);
    } else if (pageCommand && a == "--active") {
      ok = value(options.pageOptions.activeXPath);
    } else if (pageCommand && a == "--view-mode") {
      std::string text;
      // Text that ParseInt refuses leaves ok false too, so a bad number ends in the same message
      // as a missing one.
      ok = value(text) && ParseInt(text, options.pageOptions.viewMode);
    } else if (pageCommand && a == "--yes") {
      options.yes = true;
    } else if (pageCommand && a == "-o") {
      ok = value(options.output);
    } else if (pageCommand && options.page.empty() && !a.empty() && a[0] != '-') {
      // Reached for the first argument without a leading dash. A second page or an empty argument
      // falls through to the error below.
      options.page = a;
    } else {
      // Quotes the argument as it was typed, since a may have lost its attached value by now.
      return usage("unexpected argument \"" + arguments[i] + "\"");
    }
    if (!ok) return usage("option \"" + a + "\" needs a value");
    if (attached) return usage("option \"" + a + "\" takes no value");
  }
  if (pageCommand && options.page.empty()) return usage("no page given");
  return 0;
}

// Falls back to the current folder when the program's own path cannot be found out.
std::filesystem::path OwnFolder() {
  const std::optional<std::string> self = platform::fs::ModulePath();
  return self ? std::filesystem::path(*self).parent_path() : std::filesystem::path(".");
}

std::string DefaultModule() { return (OwnFolder() / "Skellbridge.so").string(); }

// The error_code form reports trouble such as a missing folder as false instead of throwing. A
// link to a regular file passes, a folder does not, and the execute permission is not looked at.
bool IsProgram(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The designer that a registration without --designer records: one recorded
// earlier that is still there stays (it was chosen on purpose), else the
// designer installed beside this program. Empty when there is neither.
std::string DefaultDesigner() {
  try {
    const std::string recorded = GetPlugInProgramPath(kFrontPage);
    if (IsProgram(recorded)) return recorded;
  } catch (const std::exception&) {
    // An unreadable record is replaced.
  }
  const std::string beside = (OwnFolder() / "Velliard").string();
  return IsProgram(beside) ? beside : std::string();
}

// What an installation of the designer records: where the add-in finds the
// program that it starts for this page editor.
int RecordDesigner(const std::string& designer, std::ostream& err) {
  std::error_code ec;
  // The link's target, not the link: the add-in looks for the designer's
  // help beside it, and installed launchers are links into the program folder.
  const std::filesystem::path path = std::filesystem::canonical(designer, ec);
  // The first test must come first: is_regular_file reuses ec and would overwrite the error that
  // canonical left there. The path from canonical is absolute, so the record holds whatever folder
  // the add-in is later started from.
  if (ec || !std::filesystem::is_regular_file(path, ec)) {
    err << "Skellbridge: no program stands at \"" << designer << "\"\n";
    return 1;
  }
  try {
    const RegistryKey key("HKEY_CURRENT_USER\\Software\\Quandor\\Tarnwick\\Plugin\\FrontPage");
    key.Create();
    RegistryKey::Value(key, "ProgramPath") = path.string();
  } catch (const std::exception& e) {
    err << "Skellbridge: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// Serves register and unregister alike; the command picks the exported function and the wording.
// The steps run from the settings store to the module and then, for register alone, to the
// designer's record, and the first that fails gives status 1.
int Register(const Options& options, std::ostream& err) {
  const std::string module = options.module.empty() ? DefaultModule() : options.module;
  // The module keeps its own copy of the settings store; touched here first,
  // a damaged file is set aside and told by this program, and a store that
  // cannot be written is found before anything is claimed as registered.
  namespace reg = platform::registry;
  for (const reg::Root root : {reg::Root::CurrentUser, reg::Root::ClassesRoot}) reg::KeyExists(root, {"Software"});
  const bool writable = reg::EnsureWritable(reg::Root::CurrentUser) && reg::EnsureWritable(reg::Root::ClassesRoot);
  // Told before the check of writable, so that the notices appear even when the command stops
  // there.
  for (const std::string& notice : reg::TakeNotices()) err << "Skellbridge: " << notice << "\n";
  if (!writable) {
    err << "Skellbridge: the add-in cannot be " << (options.command == "register" ? "registered" : "unregistered")
        << " while the settings cannot be written\n";
    return 1;
  }
  try {
    platform::dl::DynamicLibrary library(module);
    const char* name = options.command == "register" ? "DllRegisterServer" : "DllUnregisterServer";
    // Both exports are called through the same function type, so the name alone decides which one
    // runs.
    const auto run = library.Find<DllRegisterServerFunction>(name);
    if (run == nullptr) {
      err << "Skellbridge: \"" << module << "\" has no " << name << "\n";
      return 1;
    }
    if (const HResult hr = run(); Failed(hr)) {
      err << "Skellbridge: " << name << " of \"" << module << "\" failed with " << Hex(hr) << "\n";
      return 1;
    }
  } catch (const platform::dl::DynamicLibrary::Exception& e) {
    err << "Skellbridge: " << e.what() << "\n";
    return 1;
  }
  // The recorded designer is left in place, so a later register without --designer finds it again
  // through DefaultDesigner.
  if (options.command == "unregister") return 0;
  std::string designer = options.designer;
  // The module is registered by this point. A failure from here on does not take that back, and
  // running register again with --designer adds the missing record.
  if (designer.empty()) {
    designer = DefaultDesigner();
    if (designer.empty()) {
      err << "Skellbridge: no designer stands beside this program at \"" << (OwnFolder() / "Velliard").string()
          << "\"; name it with --designer\n";
      return 1;
    }
  }
  return RecordDesigner(designer, err);
}

// A bar at position 1 that is temporary and visible is printed as its name followed by "(top,
// temporary, visible)"; at position 4 the first word becomes "position 4". The face's size appears
// just for buttons that had a picture pasted.
void PrintBars(CommandBarSet& bars, std::ostream& out) {
  for (const auto& bar : bars.Bars()) {
    out << bar->name << " (" << (bar->position == 1 ? "top" : "position " + std::to_string(bar->position))
        << (bar->temporary ? ", temporary" : "") << (bar->visible ? ", visible" : ", hidden") << ")\n";
    for (const auto& button : bar->buttons) {
      out << "  " << button->caption << " \"" << button->tooltip << "\" "
          << (button->style == 1 ? "icon only" : button->style == 2 ? "caption only" : "default style")
          << (button->visible ? ", visible" : ", hidden") << (button->enabled ? ", enabled" : ", disabled");
      if (button->face) out << ", face " << button->face->width << "x" << button->face->height;
      out << "\n";
    }
  }
}

// The texts must equal the captions that the add-in gives its buttons, because FindButton compares
// captions exactly. Null, as for bar, means that no button is clicked.
const char* CaptionOf(const std::string& command) {
  if (command == "insert") return "Insert";
  if (command == "edit") return "Edit";
  if (command == "remove") return "Remove";
  if (command == "help") return "Help";
  return nullptr;
}

// Does whatever can be refused early, such as the registration lookup, reading the page and
// checking the target, before the module is loaded. Help and bar come here with an empty page and
// skip the steps that deal with one.
int RunAddin(const Options& options, std::ostream& out, std::ostream& err) {
  std::string modulePath;
  std::string clsid;
  if (!FindRegisteredModule(modulePath, clsid)) {
    err << "Skellbridge: the add-in is not registered; run \"Skellbridge register\" first\n";
    return 1;
  }
  std::string bytes;
  if (!options.page.empty()) {
    // A page larger than the parser takes is refused before it is read.
    try {
      bytes = platform::fs::ReadRegularFile(options.page, platform::xml::HtmlPage::kMaxPageBytes);
    } catch (const platform::fs::Error& e) {
      err << "Skellbridge: cannot read the page \"" << options.page << "\"";
      if (!e.reason().empty()) err << ": " << e.reason();
      err << "\n";
      return 1;
    }
  }
  // Stays empty for help and bar, which take neither a page nor -o, so nothing is checked or saved
  // for them.
  const std::string target = options.output.empty() ? options.page : options.output;
  if (!target.empty()) {
    // Refused before the designer starts: a menu designed for a page that
    // cannot be saved would leave its files behind in the web for nothing.
    try {
      platform::fs::CheckReplaceable(target);
    } catch (const platform::fs::Error& e) {
      err << "Skellbridge: " << e.what() << "\n";
      return 1;
    }
  }

  // The library outlives every object of the host, which hold handlers that
  // are its code.
  std::optional<platform::dl::DynamicLibrary> library;
  try {
    library.emplace(modulePath);
  } catch (const platform::dl::DynamicLibrary::Exception& e) {
    err << "Skellbridge: " << e.what() << "\n";
    return 1;
  }
  const auto getClassObject = library->Find<DllGetClassObjectFunction>("DllGetClassObject");
  const auto canUnloadNow = library->Find<DllCanUnloadNowFunction>("DllCanUnloadNow");
  // Both exports are demanded before any object is made, so a library of another kind is turned
  // away while there is nothing to take down.
  if (getClassObject == nullptr || canUnloadNow == nullptr) {
    err << "Skellbridge: \"" << modulePath << "\" is not an add-in module\n";
    return 1;
  }

  // The user interface, the host and the add-in are declared after the library, and locals are
  // destroyed in reverse order, so an early return also drops them before the library.
  auto ui = std::make_shared<ConsoleUi>(options.yes, out);
  HtmlFileHost host;
  if (!options.page.empty()) {
    try {
      host.OpenPage(options.page, bytes, options.pageOptions);
    } catch (const HtmlFileHost::Error& e) {
      err << "Skellbridge: " << e.what() << "\n";
      return 1;
    }
  }

  void* object = nullptr;
  std::shared_ptr<AddinObject> addin;
  HResult hr = getClassObject(clsid.c_str(), kIidIClassFactory, &object);
  if (!Failed(hr)) hr = static_cast<ClassFactory*>(object)->CreateInstance(kIidIDTExtensibility2, ui, addin);
  // A factory that reports success but hands out no add-in is treated as a failure too.
  if (Failed(hr) || addin == nullptr) {
    err << "Skellbridge: the add-in cannot be created (" << Hex(hr) << ")\n";
    return 1;
  }

  // A failed connection does not end the run: the button is still looked for and the disconnection
  // still made, but done stays false and so the status is 1.
  bool done = addin->OnConnection(host.Application(), kConnectAtStartup, nullptr) == S_OK;
  if (options.command == "bar") PrintBars(host.Bars(), out);
  if (const char* caption = CaptionOf(options.command)) {
    const auto button = host.Bars().FindButton("Tarnwick Add-in", caption);
    // Click returns nothing. What came of it is read later from the host's changed state and from
    // the messages counted by the user interface.
    if (button != nullptr) button->Click();
    done = done && button != nullptr;
  }
  // The call stands to the left of && on purpose: with done first, a run that had already failed
  // would skip the disconnection.
  done = addin->OnDisconnection(kDisconnectAtShutdown) == S_OK && done;
  addin.reset();

  const bool changed = host.Changed();
  // Taken while the page is still open and kept as a string, since the save below happens after
  // the host is closed.
  const std::string page = changed ? host.Serialize() : std::string();
  host.Close();
  canUnloadNow();

  // With no change nothing is written at all, so -o then leaves no copy of the page behind.
  if (changed) {
    try {
      platform::fs::SaveOwnFileAtomic(target, page);
    } catch (const platform::fs::Error& e) {
      err << "Skellbridge: " << e.what() << "\n";
      return 1;
    }
  } else if (!options.page.empty() && ui->MessagesShown() == 0) {
    // A designer that was cancelled or made nothing ends the command
    // without a word from the add-in.
    err << "Skellbridge: the page \"" << options.page << "\" was not changed\n";
  }
  // A page command that left the page as it was did nothing, whatever the
  // reason: the caller learns so from the status.
  return done && !ui->ErrorShown() && (options.page.empty() || changed) ? 0 : 1;
}

}  // namespace

// The results count only when this returns true: if the class is found but its server entry cannot
// be read, clsid is already filled in. The add-in key is merely tested for existence, so a user
// without it is told that the add-in is not registered even when the class is.
bool FindRegisteredModule(std::string& modulePath, std::string& clsid) {
  // The page editor's add-in key names the ProgID, the ProgID the class, and
  // the class its in-process server.
  if (!RegistryKey(std::string(kAddinKey) + kVersionIndependentProgIdAddin).Exists()) return false;
  try {
    const RegistryKey progId(std::string("HKEY_CLASSES_ROOT\\") + kVersionIndependentProgIdAddin + "\\CLSID");
    clsid = RegistryKey::Value(progId, "").GetString();
    const RegistryKey server("HKEY_CLASSES_ROOT\\CLSID\\" + clsid + "\\InprocServer32");
    modulePath = RegistryKey::Value(server, "").GetString();
  } catch (const std::exception&) {
    return false;
  }
  // Values that exist but are empty count as not registered, which spares the caller an attempt to
  // load a library without a name.
  return !clsid.empty() && !modulePath.empty();
}

// The help and version switches count only as the sole argument. In "--help insert" the first word
// goes to Parse as a command and ends as a usage error with status 2.
int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    out << "Skellbridge " << SKELLBRIDGE_VERSION << "\n";
    return 0;
  }
  Options options;
  if (const int status = Parse(arguments, options, err); status != 0) return status;
  const int code = options.command == "register" || options.command == "unregister" ? Register(options, err)
                                                                                       : RunAddin(options, out, err);
  // A settings file set aside on the way is told, whatever the outcome.
  for (const std::string& notice : platform::registry::TakeNotices()) err << "Skellbridge: " << notice << "\n";
  return code;
}

}  // namespace addin::host
