// Test support for the generator's tests: an isolated temporary folder and
// program folder per test, golden-file comparison, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "document/MenuModel.h"
#include "generator/GenerationLog.h"
#include "generator/MenuBackEnd.h"
#include "platform/ui/UiService.h"

#include "document/ProgramFolder.h"
#include "document/QuietMode.h"
#include "platform/fs/Files.h"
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

 private:
  platform::testing::Sandbox sandbox_;
  fs::path program_;
  std::optional<std::string> oldTmp_;
};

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
