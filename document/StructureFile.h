// The XML structure file as the document sees it. Its reader and writer
// belong to the generator, which sits above the document; the program
// installs them at start-up, and the document reaches them through this
// interface.
#pragma once

#include <string>

class MenuModel;

class StructureFileIo {
 public:
  virtual ~StructureFileIo() = default;
  // Adds the file's items to the model; throws std::runtime_error when the
  // file cannot be read.
  virtual void Load(const std::string& path, MenuModel& model) = 0;
  // Writes the model's items; false when the file could not be written.
  virtual bool Save(const std::string& path, const MenuModel& model) = 0;
};

// The reader and writer in force; null until one is installed.
StructureFileIo* CurrentStructureFileIo();
// Installs `io` for the rest of the process (null: none). It must outlive
// every use.
void InstallStructureFileIo(StructureFileIo* io);
