/*
 * Fakes the designer program and its surroundings for tests. WriteFakeDesigner turns a
 * FakeDesignerRun into a shell script that logs its arguments, reads its settings from the file
 * given by --ini= and writes its results where those settings point. FakeDesignerArguments reads
 * that log back, and AddinSandbox redirects TMPDIR while it lives.
 */
#include "addin/testing/FakeDesigner.h"

#include <sys/stat.h>

#include <cstdlib>
#include <regex>
#include <stdexcept>

#include "addin/PathUtilities.h"
#include "document/RegistryKey.h"
#include "platform/fs/Files.h"
#include "platform/fs/Locations.h"

namespace addin::testing {
namespace {

// Single quotes keep the shell from expanding the text; a quote inside closes, escapes and reopens
// them, so it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

}  // namespace

FakeDesignerRun DesignerRun(int exitCode, bool writeResult, std::string savedAs, std::string body) {
  FakeDesignerRun run;
  run.exitCode = exitCode;
  run.writeResult = writeResult;
  run.savedAs = std::move(savedAs);
  run.body = std::move(body);
  return run;
}

// Page and exit code are independent, so a run can fail yet leave a page; Saved As is appended
// only for exit code 0. A non-empty gate holds the script until that path exists, for roughly 2400
// × 0.05 = 120 seconds, after which it carries on anyway.
void WriteFakeDesigner(const std::filesystem::path& path, const FakeDesignerRun& run) {
  const std::string script =
      "#!/bin/sh\n"
      "args=\"$0.args\"\n"
      ": > \"$args\"\n"
      "ini=\n"
      "for a in \"$@\"; do\n"
      "  printf '%s\\n' \"$a\" >> \"$args\"\n"
      "  case \"$a\" in --ini=*) ini=\"${a#--ini=}\";; esac\n"
      "done\n"
      "value() { sed -n \"s/^$1=//p\" \"$ini\" | tr -d '\\r' | head -n 1; }\n"
      "sleep " + std::to_string(run.seconds) + "\n"
      "gate=" + ShellQuote(run.gate) + "\n"
      "i=0\n"
      "while [ -n \"$gate\" ] && [ ! -e \"$gate\" ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i + 1)); done\n"
      "dir=$(value OutputDir); name=$(value OutputName); n=$(value ObjectNumber); "
      "scripts=$(value ScriptFolderUpload)\n"
      "if [ " + std::string(run.writeResult ? "1" : "0") + " = 1 ]; then\n"
      "  printf '<html>\\n<head>\\n</head>\\n<body>\\n%s\\n</body>\\n</html>\\n' " + ShellQuote(run.body) +
      " > \"$dir/$name\"\n"
      "  mkdir -p \"$scripts\" && : > \"$scripts/menu${n}_m${n}_scr.js\"\n"
      "fi\n"
      "if [ " + std::to_string(run.exitCode) + " = 0 ]; then\n"
      "  printf '\\r\\n[Web Menu]\\r\\nSaved As=%s\\r\\n' " + ShellQuote(run.savedAs) + " >> \"$ini\"\n"
      "fi\n"
      "exit " + std::to_string(run.exitCode) + "\n";
  std::filesystem::create_directories(path.parent_path());
  platform::fs::WriteFileAtomic(path, script);
  if (::chmod(path.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + path.string() + " executable");
}

// One argument per line, from the latest run alone, since the script empties the log at each
// start.
std::string FakeDesignerArguments(const std::filesystem::path& path) {
  std::string text;
  platform::fs::ReadFile(path.string() + ".args", text);
  return text;
}

std::string MaskHandOverFolders(const std::string& text) {
  static const std::regex kFolder("handover-[0-9]+");
  return std::regex_replace(text, kFolder, "handover-N");
}

void RegisterDesigner(const std::string& programPath) {
  RegistryKey key("HKEY_CURRENT_USER\\Software\\Quandor\\Tarnwick\\Plugin\\FrontPage");
  key.Create();
  RegistryKey::Value(key, "ProgramPath") = programPath;
}

AddinSandbox::AddinSandbox() : store_(platform::fs::VendorConfigFolder() / "registry") {
  std::filesystem::create_directories(tempBase());
  // Copied before setenv, which may invalidate the pointer getenv returned.
  if (const char* old = std::getenv("TMPDIR")) oldTmp_ = old;
  ::setenv("TMPDIR", tempBase().c_str(), 1);
}

// A TMPDIR that was unset before is removed again, not left empty.
AddinSandbox::~AddinSandbox() {
  if (oldTmp_) {
    ::setenv("TMPDIR", oldTmp_->c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

}  // namespace addin::testing
