// Handing a menu over to the designer: the hand-over INI file, the designer's
// start, the wait for it to end, and the test of its outcome.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "addin/Host.h"
#include "addin/PathUtilities.h"
#include "platform/fs/FileLock.h"
#include "platform/process/ChildProcess.h"

namespace addin {

enum PlugInHost { kDreamweaver = 0, kFrontPage = 1, kGoLive = 2 };

// The designer's executable as the host's plug-in key names it ("ProgramPath"
// of the current user, else of the local machine); empty when neither key
// exists.
std::string GetPlugInProgramPath(int hostIndex);

// The hand-over text, with line feeds (written as CR LF) and no line break
// after the last line.
std::string FormatHandOverText(const std::string& menuFilesFolder, int menuNumber, const std::string& outputDir,
                               const std::string& outputName, const std::string& scriptFolderHtml);
// Writes "temp.ini" for menu N of the active page and web into the folder.
void WriteHandOverFile(const std::shared_ptr<Application>& application, const HandOverFolder& folder,
                       int menuNumber);

// The designer's command line as text: the program and the hand-over file
// quoted, then for an edit "--" (the end of the options) and the quoted
// document.
std::string BuildCommandLine(const std::string& program, const std::string& handOverFile,
                             const std::string& documentPath);
// The same as an argument vector, which is what is started.
std::vector<std::string> BuildArguments(const std::string& program, const std::string& handOverFile,
                                        const std::string& documentPath);

// Starts the designer; std::runtime_error "Execute (): Cannot execute '<command line>'".
std::unique_ptr<platform::process::Process> Execute(const std::vector<std::string>& arguments,
                                                    const std::string& commandLine);
bool IsProcessRunning(platform::process::Process& process);
// -1 when the state cannot be read.
int GetProcessExitCode(platform::process::Process& process);
// Handles one waiting message, or sleeps 5 ms when none waits.
void PumpMessage(UiServices& ui);

// Shown when a menu is inserted into a web that another insertion of this
// user is still busy with.
constexpr char kWebBusyText[] =
    "Another menu is being inserted into this website.\n\nFinish that menu in the designer first.";

// Held while a menu is inserted into the web at `webRoot`: two insertions
// into one web at once would choose the same menu number, and the designer
// that ends last would overwrite the other's menu files. AddinException
// kWebBusyText while another insertion (of any process of this user) holds it.
platform::fs::FileLock LockWebForInsertion(const std::string& webRoot);

// Writes the hand-over file into the folder, starts the designer (with the
// menu document for an edit), waits for it without a time-out while
// handling messages, and tells whether it ended with 0 and left a result
// file in the folder. A result file of an earlier run is deleted before the
// start, so it is never taken for new.
bool RunMainProgram(const std::shared_ptr<Application>& application, UiServices& ui, const HandOverFolder& folder,
                    int menuNumber, const std::string& documentPath);

}  // namespace addin
