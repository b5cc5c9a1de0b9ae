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
