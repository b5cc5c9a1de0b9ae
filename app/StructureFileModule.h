// The XML structure file's reader and writer live in a module of their own
// beside the program ("velliard-xml.so"), so that only a run that reads or
// writes such a file maps the XML libraries. The program installs a stand-in
// that loads the module on first use.
#pragma once

#include "document/StructureFile.h"

constexpr const char* kStructureFileModuleName = "velliard-xml.so";
constexpr const char* kStructureFileEntryName = "VelliardStructureFileIo";
using StructureFileEntry = StructureFileIo* (*)();

// The stand-in; a module that cannot be loaded makes Load and Save throw
// std::runtime_error with the loader's reason.
StructureFileIo& ModuleStructureFileIo();
