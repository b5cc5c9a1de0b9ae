/*
 * Opens the windows' module on the first successful call, keeps it for later ones, and has its
 * entry point make a new frontend each time.
 */
#include <mutex>
#include <stdexcept>

#include "app/Frontend.h"
#include "document/ProgramFolder.h"
#include "platform/dl/DynamicLibrary.h"

std::unique_ptr<Frontend> LoadFrontendModule() {
  static std::mutex lock;
  // Deliberately never deleted: unloading would pull GTK and WebKit out from
  // under their own exit handlers.
  static platform::dl::DynamicLibrary* module = nullptr;
  // Held to the end, so two threads cannot both find `module` null and load it twice.
  std::lock_guard<std::mutex> hold(lock);
  const std::string path = GetModuleDirectory() + "/" + kFrontendModuleName;
  try {
    // If the constructor throws, `module` stays null and the next call tries again.
    if (module == nullptr) module = new platform::dl::DynamicLibrary(path);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Error: cannot load the windows, ") + e.what());
  }
  const auto entry = module->Find<FrontendEntry>(kFrontendEntryName);
  Frontend* made = entry != nullptr ? entry() : nullptr;
  if (made == nullptr) throw std::runtime_error("Error: cannot load the windows from \"" + path + "\"");
  return std::unique_ptr<Frontend>(made);
}
