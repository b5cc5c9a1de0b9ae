// Test support for the generator's tests: an isolated temporary folder and
// program folder per test, golden-file comparison, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <locale>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "generator/DropDownMenu.h"
#include "generator/GenerationLog.h"
#include "generator/MenuBackEnd.h"
#include "generator/OutputCreator.h"
#include "platform/ui/UiService.h"

#include "document/ProgramFolder.h"
#include "document/QuietMode.h"
#include "platform/fs/Files.h"
#include "platform/graphics/Png.h"
#include "platform/graphics/Surface.h"
#include "platform/testing/Sandbox.h"

namespace generator_testing {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
  std::string bytes;
  platform::fs::ReadFile(path, bytes);
  return bytes;
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  platform::fs::WriteFileAtomic(path, bytes);
}

// Control characters made visible, one output line per line of the text.
inline std::string Visible(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

inline fs::path GoldenPath(const std::string& name) {
  return fs::path(VELLIARD_SOURCE_DIR) / "testdata" / "generator" / name;
}

// Byte-for-byte comparison with a golden file, showing both texts and the
// first differing offset on failure.
inline ::testing::AssertionResult MatchesGolden(const std::string& actual, const std::string& name) {
  std::string golden;
  if (!platform::fs::ReadFile(GoldenPath(name), golden)) {
    return ::testing::AssertionFailure() << "golden file missing: " << GoldenPath(name);
  }
  if (actual == golden) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < golden.size() && actual[at] == golden[at]) ++at;
  return ::testing::AssertionFailure() << "differs from " << name << " at byte " << at << "\n--- golden\n"
                                       << Visible(golden) << "\n--- actual\n"
                                       << Visible(actual);
}

// A sandbox whose folder is also the system temporary folder, with quiet mode
// off and the program folder pointed at `program` inside it.
class GeneratorSandbox {
 public:
  GeneratorSandbox() : program_(sandbox_.path() / "program") {
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) oldTmp_ = old;
    fs::create_directories(temp());
    ::setenv("TMPDIR", temp().c_str(), 1);
    fs::create_directories(program_);
    SetQuietMode(false);
    SetProgramPathOverride(program_.string());
  }
  ~GeneratorSandbox() {
    SetProgramPathOverride(std::string());
    SetQuietMode(false);
    if (oldTmp_) {
      ::setenv("TMPDIR", oldTmp_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  GeneratorSandbox(const GeneratorSandbox&) = delete;
  GeneratorSandbox& operator=(const GeneratorSandbox&) = delete;

  const fs::path& path() const { return sandbox_.path(); }
  fs::path temp() const { return sandbox_.path() / "tmp"; }
  const fs::path& program() const { return program_; }

  // Makes `library` the image plug-in of the program folder.
  void InstallPlugIn(const fs::path& library) const {
    const fs::path target = program_ / "extensions" / "Dunmarrow.so";
    fs::create_directories(target.parent_path());
    fs::remove(target);
    fs::create_symlink(library, target);
  }

 private:
  platform::testing::Sandbox sandbox_;
  fs::path program_;
  std::optional<std::string> oldTmp_;
};

// A bitmap scheme "Sample" of the program folder `program`: "Schemes/Sample.sbs"
// with a simple hover effect, naming part pictures drawn here into "Graphics".
inline void WriteSampleBitmapScheme(const fs::path& program) {
  const fs::path graphics = program / "Graphics";
  fs::create_directories(graphics);
  auto picture = [&](const char* name, int width, platform::graphics::Argb colour) {
    platform::graphics::SavePng(platform::graphics::Surface(width, 24, colour), (graphics / name).string());
  };
  using platform::graphics::MakeArgb;
  picture("open.png", 6, MakeArgb(255, 40, 40, 120));
  picture("item.png", 2, MakeArgb(255, 60, 60, 160));
  picture("item-hover.png", 2, MakeArgb(255, 200, 120, 40));
  picture("separator.png", 3, MakeArgb(255, 20, 20, 80));
  picture("close.png", 6, MakeArgb(255, 40, 40, 120));
  picture("popup.png", 4, MakeArgb(255, 230, 230, 250));
  WriteBytes(program / "Schemes" / "Sample.sbs",
             "[BitmapSchemeFileSettings]\r\nHoverType=Simple\r\nTopLevelItemHeight=24\r\n"
             "[BitmapPaths]\r\nTopLevelOpen=open.png\r\nTopLevelItem=item.png\r\nTopLevelItemHover=item-hover.png\r\n"
             "TopLevelSeparator=separator.png\r\nTopLevelClose=close.png\r\nPopupOpen=popup.png\r\n"
             "PopupItem=popup.png\r\nPopupClose=popup.png\r\n");
}

// Gives `program` the runtime files the build makes: the scripts and the
// runtime pictures, without which a menu's output is incomplete.
inline void UseBuiltRuntimeFiles(const fs::path& program) {
  fs::create_directory_symlink(fs::path(VELLIARD_BIN_DIR) / "scripts", program / "scripts");
  fs::create_directories(program / "Graphics");
  // The runtime pictures only; the shipped bitmap schemes keep theirs in folders.
  for (const auto& entry : fs::directory_iterator(fs::path(VELLIARD_BIN_DIR) / "Graphics")) {
    if (!entry.is_regular_file()) continue;
    fs::copy_file(entry.path(), program / "Graphics" / entry.path().filename());
  }
}

// Gives `program`, which holds the sample scheme, the parts of the program
// folder the build makes: extensions, scripts and runtime pictures.
inline void UseBuiltProgramParts(const fs::path& program) {
  fs::remove_all(program / "extensions");
  fs::create_directory_symlink(fs::path(VELLIARD_BIN_DIR) / "extensions", program / "extensions");
  UseBuiltRuntimeFiles(program);
}

// Writers that write fixed code and record what they were given.
class FakeBackEnd : public MenuBackEnd {
 public:
  void WriteTreeMenu(std::ostream& out, const OutputMenu&, const std::string&, OutputContext& context,
                     MenuSettings&, std::string&) override {
    lastContext = context;
    out << "<div>tree</div>\n";
  }
  void WriteMenuScript(std::ostream& out, MenuSettings& settings, const SiteToolsSettings&, OutputContext& context,
                       const OutputMenu&, const std::string&, std::string&, bool) override {
    seenIncludeKind = settings.includeKind;
    if (during) during();
    if (failWrite) context.writeError = true;
    out << "<script>menu</script>\n";
  }
  void WriteTopLevelMenu(std::ostream& out, MenuSettings&, const SiteToolsSettings&, OutputContext& context,
                         const OutputMenu&, const std::string&) override {
    lastContext = context;
    out << "<table>bar</table>\n";
  }
  bool InsertIntoTemplate(bool, const std::string& pagePath, const std::string&, const std::string& bodyCode,
                          const std::string& markerId, MenuModel&) override {
    insertedPage = pagePath;
    insertedBody = bodyCode;
    insertedMarker = markerId;
    return true;
  }

  std::function<void()> during;  // runs inside the menu script writer
  bool failWrite = false;
  int seenIncludeKind = -1;
  OutputContext lastContext;
  std::string insertedPage;
  std::string insertedBody;
  std::string insertedMarker;
};

inline ItemId Add(MenuModel& model, ItemId parent, const std::string& text, const std::string& url = "") {
  MenuItemData data;
  data.text = text;
  if (!url.empty()) data.properties.emplace("URL", url);
  return MenuTree::InsertItem(false, 0, std::move(data), parent, -1, model, nullptr);
}

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline void SetProperty(MenuModel& model, ItemId id, const std::string& key, const std::string& value) {
  MenuTree::GetItem(id, model.items)->data.SetProperty(key, value);
}

// A menu whose output goes into `site`, with the log recorded, message boxes
// scripted and the program folder a folder of the sandbox that holds only the
// image plug-in.
struct DropDown {
  GeneratorSandbox box;
  RecordingGenerationLog log;
  ScopedGenerationLog scopedLog{log};
  platform::ui::ScriptedUi ui;
  platform::ui::ScopedUi scopedUi{ui};
  MenuModel model;
  MenuSettings& s = model.settings;
  fs::path site = box.path() / "site";
  OutputMenu root;
  OutputContext context;

  explicit DropDown(bool sample = true) {
    // Icons are measured through the image plug-in.
    box.InstallPlugIn(fs::path(VELLIARD_BIN_DIR) / "extensions" / "Dunmarrow.so");
    model.Reset();
    if (sample) model.AddSampleItems(true, nullptr, nullptr);
    s.outputFileName = "index.html";
    s.outputDir = site.string();
    s.separateScript = 0;
  }
  // Validates and exports as the per-menu output does.
  void Export() {
    model.ValidateSettings();
    root.subMenus.clear();
    root.leaves.clear();
    root.itemLeaves.clear();
    root.texts.clear();
    int budget = -1;
    bool truncated = false;
    OutputCreator::ExportItems(model.items, kRootId, 0, budget, root, truncated);
    context = OutputContext();
    context.outputFolder = site.string();
    context.noMessage = true;
    context.scriptPrefix = "index_m" + std::to_string(s.objectNumber) + "_";
    context.fileMap.prefix = context.scriptPrefix;
    context.scanFlag = OutputMenu::HasLeftIcons(&root);
  }
  std::string Script(bool fullScript = false) {
    Export();
    std::ostringstream out;
    out.imbue(std::locale::classic());
    std::string fileList;
    OutputCreator::WriteMenuScript(out, s, model.siteTools, context, root, box.program().string(), fileList,
                                   fullScript);
    return out.str();
  }
  std::string Bar() {
    Export();
    std::ostringstream out;
    out.imbue(std::locale::classic());
    OutputCreator::WriteTopLevelMenu(out, s, model.siteTools, context, root, box.program().string());
    return out.str();
  }
  // The program folder the build makes, with the optimiser and the runtime files.
  void UseBuiltProgramFolder() { SetProgramPathOverride(VELLIARD_BIN_DIR); }
};

// The code FakeBackEnd writes for a drop-down menu.
inline const char* FakeMenuCode() { return "<script>menu</script>\n<table>bar</table>\n"; }

// A new menu without frames whose output goes to the folder `site`, written
// by FakeBackEnd, with the log recorded and message boxes scripted.
struct GeneratorRun {
  GeneratorSandbox box;
  FakeBackEnd backEnd;
  ScopedMenuBackEnd scopedBackEnd{backEnd};
  RecordingGenerationLog log;
  ScopedGenerationLog scopedLog{log};
  platform::ui::ScriptedUi ui;
  platform::ui::ScopedUi scopedUi{ui};
  MenuModel model;
  fs::path site = box.path() / "site";

  GeneratorRun() {
    fs::create_directories(site);
    model.settings.outputDir = site.string();
    model.settings.outputFileName = "sitemap.html";
    model.settings.topFrame.clear();
    model.settings.popupFrame.clear();
  }
  fs::path Page() const { return site / "sitemap.html"; }
};

}  // namespace generator_testing
