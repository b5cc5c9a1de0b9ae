// The program's folders: the running executable, the scheme folder names, and
// the program folder that generation and previews point at the executable's
// folder for as long as they run.
#pragma once

#include <string>

// "Schemes" (style components) and "Graphics" (images): the canonical
// spellings of the two scheme folders.
const std::string& SchemesFolderName();
const std::string& GraphicsFolderName();

// The full path of the running executable; std::runtime_error "Cannot obtain
// current module directory" when it cannot be read.
std::string GetModulePath();
// The folder holding the executable, without a trailing slash (except the root).
std::string GetModuleDirectory();

// The program folder: the override while one is in force; else "ProgramPath"
// of the settings key of the current user, then of the local machine, for the
// first of the two keys that exists (empty when that key has no such value);
// else the executable's folder.
std::string GetProgramPath();
void SetProgramPathOverride(const std::string& path);

// The user's own folder beside the program folder: what a run writes about
// skins (schemes, their graphics, snapshots' pages, galleries) goes there
// when the program folder cannot be written, as in a system-wide install.
// Empty until the program sets it at start-up.
void SetUserProgramFolder(const std::string& path);
std::string GetUserProgramFolder();
// Where such files are written: `programFolder` (by default the current
// program folder) when it can be written, else the user's own folder (when
// one is set).
std::string GetWritableProgramFolder(const std::string& programFolder);
std::string GetWritableProgramFolder();
// `relative` (with '/' or '\' between its parts, letter case ignored as the
// program's folders need) below the user's folder, else below the program
// folder, else below the executable's folder, the first where it exists;
// when none has it, the path below the program folder.
std::string FindProgramFile(const std::string& relative);
// The same with a given program folder in place of the current one.
//
// The program's own parts (below "extensions", "scripts" and "Assistant":
// the plug-in and tools it loads or runs, the runtime scripts it copies into
// sites, the templates of its pages) come from the executable's folder
// whenever that folder has the part's folder at all, even when the file is
// missing there: the program folder may be an older installation or its
// stand-in, where downloaded skins are put, and a skin's folder must never
// bring code or scripts into the program or a site.
std::string FindProgramFileIn(const std::string& programFolder, const std::string& relative);
// The same with the executable's folder given, for tests.
std::string FindProgramFileIn(const std::string& programFolder, const std::string& relative,
                              const std::string& ownFolder);

// Makes `folder` the program folder for the object's lifetime. Only one
// override is in force in the process: another thread's override waits until
// this one ends. Taking a second one on the same thread would wait forever, so
// it throws std::logic_error instead.
class ProgramPathOverride {
 public:
  explicit ProgramPathOverride(const std::string& folder);
  ~ProgramPathOverride();
  ProgramPathOverride(const ProgramPathOverride&) = delete;
  ProgramPathOverride& operator=(const ProgramPathOverride&) = delete;
};
