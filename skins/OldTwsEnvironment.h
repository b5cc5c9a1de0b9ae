// The program folder of an older installation, recorded in the registry by
// that installation. When none is recorded or the folder is gone, the
// program's start records a folder of its own, "Legacy" below the common
// application-data folder, so that an existing folder is always found.
#pragma once

#include <string>

#include "skins/SkinsError.h"

class OldTwsEnvironment {
 public:
  class Exception : public skins::Error {
   public:
    explicit Exception(const std::string& text) : Error("TwsSettings", text) {}
    Exception(const std::string& text, const std::exception& cause) : Error("TwsSettings", text, cause) {}
  };

  // The process-wide instance, created on first use.
  static OldTwsEnvironment& Instance();

  // The recorded "ProgramPath"; Exception "unable to read Tarnwick Studio
  // program path" with the registry's failure below it.
  std::string GetProgramPath() const;
  // "Common AppData"/Quandor/Tarnwick/Legacy.
  std::string GetLegacyFolder() const;
  // The recorded folder exists; false on any failure.
  bool IsPresent() const;
  // The recorded folder is the legacy folder.
  bool IsLegacy() const;
  // True, or Exception "unable to locate Tarnwick Studio installation".
  bool RequireInstallation() const;
  // Unless an installation is present: creates the legacy folder with its
  // "Schemes" and "Graphics" folders and records it, with "Version" "4.0.3".
  // Failures propagate.
  void SetUpLegacy() const;

  OldTwsEnvironment(const OldTwsEnvironment&) = delete;
  OldTwsEnvironment& operator=(const OldTwsEnvironment&) = delete;

 private:
  OldTwsEnvironment() = default;
};
