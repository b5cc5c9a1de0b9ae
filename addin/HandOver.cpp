/*
 * Passes one menu to the designer, a separate program, and waits until it ends. RunMainProgram is
 * the path through the code: it writes the INI file, looks up the program, deletes an old result,
 * starts the process and pumps messages until it exits, then judges the exit code and the result
 * file. It does not take the lock of LockWebForInsertion itself, so a caller that inserts a menu
 * has to take that first and hold it until the run is over.
 */
#include "addin/HandOver.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

#include "addin/AddinErrors.h"
#include "addin/MenuCode.h"
#include "addin/PageAccess.h"
#include "addin/PathUtilities.h"
#include "document/RegistryKey.h"

namespace addin {
namespace {

// Indexed by PlugInHost, so the order must match the enum: kFrontPage is 1 and selects
// "FrontPage".
const char* const kHostNames[] = {"Dreamweaver", "FrontPage", "GoLive"};

}  // namespace

std::string GetPlugInProgramPath(int hostIndex) {
  const std::string host = hostIndex >= 0 && hostIndex <= 2 ? kHostNames[hostIndex] : "";
  RegistryKey key("HKEY_CURRENT_USER\\Software\\Quandor\\Tarnwick\\Plugin\\" + host);
  // The machine's key is tried only when the user's key is missing altogether; a user key without
  // a ProgramPath value still keeps the machine's from being read.
  if (!key.Exists()) {
    key.SetRootName("HKEY_LOCAL_MACHINE");
    if (!key.Exists()) return std::string();
  }
  return RegistryKey::Value(key, "ProgramPath").GetString();
}

platform::fs::FileLock LockWebForInsertion(const std::string& webRoot) {
  std::error_code ec;
  // Different spellings of one existing folder, through a symbolic link or "..", must give the
  // same lock, so the resolved path is hashed. If it cannot be resolved, the path is hashed as
  // given.
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(webRoot, ec);
  const std::string key = ec ? webRoot : canonical.string();
  // FNV-1a: a short, stable file name for any folder name.
  std::uint64_t hash = 14695981039346656037ull;
  // The cast keeps bytes above 127 from being sign-extended into the upper bits. The product wraps
  // modulo 2^64, which the hash relies on.
  for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char name[40];
  // The name takes 7 + 16 + 5 characters and the terminator, 29 of the 40 bytes.
  std::snprintf(name, sizeof name, "insert-%016llx.lock", static_cast<unsigned long long>(hash));
  std::optional<platform::fs::FileLock> lock;
  try {
    lock = platform::fs::FileLock::TryAcquire(JoinPath(GetTempFolder(), name, kPathSeparator));
  } catch (const platform::fs::Error& e) {
    throw AddinException(e.what());
  }
  // An empty optional means that another holder has the lock; a failure to work with the lock file
  // arrives as the exception above and keeps its own text.
  if (!lock) throw AddinException(kWebBusyText);
  return std::move(*lock);
}

std::string FormatHandOverText(const std::string& menuFilesFolder, int menuNumber, const std::string& outputDir,
                               const std::string& outputName, const std::string& scriptFolderHtml) {
  const std::string empty;
  return "[Output]\nScriptFolderUpload=" + menuFilesFolder + "\nSeparateJS=True\nObjectNumber=" +
         std::to_string(menuNumber) + "\nOutputDir=" + outputDir + "\nOutputName=" + outputName +
         "\nScriptFolderHtml=" + scriptFolderHtml + "\nRelativePathPrefix=" + kRootMarker +
         "\nModifyRelativePaths=True\n\n[General]\nOptimizeJS=False\nTrackPath=True\n\n[ProjectManager]\nOutputObject=" +
         empty + "\nDataSources=" + empty;
}

void WriteHandOverFile(const std::shared_ptr<Application>& application, const HandOverFolder& folder,
                       int menuNumber) {
  const std::string webRoot = GetWebRootPath(application);
  const std::shared_ptr<PageDocument> document = GetDocumentFromApp(application);
  const std::string resultFile = GetResultFilePath(folder, menuNumber);
  // The order counts, since the values are passed on by index below. All four are checked before
  // anything is written, so a refused name leaves the hand-over file untouched.
  const std::string values[] = {GetMenuFilesFolder(webRoot), GetFolderPart(resultFile), GetFileNamePart(resultFile),
                                GetScriptFolderHtml(webRoot, document)};
  const std::string handOver = GetHandOverFilePath(folder);
  // A line break in a folder name would add keys of its own to the file.
  for (const std::string& value : values) {
    if (value.find_first_of("\r\n") != std::string::npos) throw AddinException("Unable to write to file: " + handOver);
  }
  SaveStringToFile(handOver, FormatHandOverText(values[0], menuNumber, values[1], values[2], values[3]));
}

// RunMainProgram uses this text only for the error message of Execute. It must be kept in step
// with BuildArguments, or the message would show another command than the one tried.
std::string BuildCommandLine(const std::string& program, const std::string& handOverFile,
                             const std::string& documentPath) {
  std::string line = "\"" + program + "\" --ini=\"" + handOverFile + "\"";
  if (!documentPath.empty()) line += " -- \"" + documentPath + "\"";
  return line;
}

std::vector<std::string> BuildArguments(const std::string& program, const std::string& handOverFile,
                                        const std::string& documentPath) {
  // No quotes here: each element is one argument, so a path with spaces stays whole.
  std::vector<std::string> arguments = {program, "--ini=" + handOverFile};
  // The document comes from the page: after "--" it is a document whatever
  // it looks like, never an option of the designer.
  if (!documentPath.empty()) {
    arguments.push_back("--");
    arguments.push_back(documentPath);
  }
  return arguments;
}

std::unique_ptr<platform::process::Process> Execute(const std::vector<std::string>& arguments,
                                                    const std::string& commandLine) {
  auto process = std::make_unique<platform::process::Process>();
  // This is not an AddinException, unlike the other failures thrown here, so callers of
  // RunMainProgram have to expect both kinds.
  if (process->Start(arguments) != 0) throw std::runtime_error("Execute (): Cannot execute '" + commandLine + "'");
  return process;
}

bool IsProcessRunning(platform::process::Process& process) { return process.Running(); }

int GetProcessExitCode(platform::process::Process& process) {
  int code = 0;
  // An unreadable code becomes -1 and not 0, so RunMainProgram counts it as a failure.
  return process.GetExitCode(code) ? code : -1;
}

void PumpMessage(UiServices& ui) {
  // The sleep keeps the wait loop from using a whole processor; while messages are waiting there
  // is none, so the queue empties quickly.
  if (!ui.DispatchOneMessage()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool RunMainProgram(const std::shared_ptr<Application>& application, UiServices& ui, const HandOverFolder& folder,
                    int menuNumber, const std::string& documentPath) {
  WriteHandOverFile(application, folder, menuNumber);
  const std::string program = GetPlugInProgramPath(kFrontPage);
  const std::string handOver = GetHandOverFilePath(folder);
  const std::string resultFile = GetResultFilePath(folder, menuNumber);
  // A leftover file would pass the lstat test below, so the run stops before the start if it
  // cannot be removed.
  if (!DeleteFileIfExists(resultFile)) throw AddinException("Unable to write to file: " + resultFile);

  const std::unique_ptr<platform::process::Process> process =
      Execute(BuildArguments(program, handOver, documentPath), BuildCommandLine(program, handOver, documentPath));
  while (IsProcessRunning(*process)) PumpMessage(ui);

  struct stat st {};
  // Both conditions are needed: a designer that ends with 0 but leaves no file gives false. lstat
  // looks at the entry itself and does not follow a symbolic link.
  return GetProcessExitCode(*process) == 0 && ::lstat(resultFile.c_str(), &st) == 0;
}

}  // namespace addin
