/*
 * Forwards loading and saving of structure files to a reader found in a shared library, which is
 * opened on the first call and reused after that.
 */
#include "app/StructureFileModule.h"

#include <mutex>
#include <stdexcept>
#include <string>

#include "document/ProgramFolder.h"
#include "platform/dl/DynamicLibrary.h"

namespace {

class ModuleIo : public StructureFileIo {
 public:
  void Load(const std::string& path, MenuModel& model) override { Get().Load(path, model); }
  bool Save(const std::string& path, const MenuModel& model) override { return Get().Save(path, model); }

 private:
  StructureFileIo& Get() {
    // Covers finding the reader, not the Load or Save that follows.
    std::lock_guard<std::mutex> hold(lock_);
    if (io_ != nullptr) return *io_;
    const std::string path = GetModuleDirectory() + "/" + kStructureFileModuleName;
    try {
      // Kept to the end of the process, like the reader it hands out.
      if (module_ == nullptr) module_ = new platform::dl::DynamicLibrary(path);
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("Error: cannot load the XML structure file reader, ") + e.what());
    }
    const auto entry = module_->Find<StructureFileEntry>(kStructureFileEntryName);
    io_ = entry != nullptr ? entry() : nullptr;
    // `io_` stays null after a failure, so the next call tries again; a module already loaded is
    // not loaded twice.
    if (io_ == nullptr) throw std::runtime_error("Error: no XML structure file reader in \"" + path + "\"");
    return *io_;
  }

  std::mutex lock_;
  platform::dl::DynamicLibrary* module_ = nullptr;
  StructureFileIo* io_ = nullptr;
};

}  // namespace

StructureFileIo& ModuleStructureFileIo() {
  // Built on the first call, once even if several threads arrive together.
  static ModuleIo io;
  return io;
}
