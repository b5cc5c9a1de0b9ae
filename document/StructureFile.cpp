/*
 * Keeps the installed reader and writer in one atomic, non-owning, process-wide pointer.
 */
#include "document/StructureFile.h"

#include <atomic>

namespace {

std::atomic<StructureFileIo*> g_io{nullptr};

}  // namespace

StructureFileIo* CurrentStructureFileIo() { return g_io.load(); }

void InstallStructureFileIo(StructureFileIo* io) { g_io.store(io); }
