/*
 * Ties a dlopen handle to one object's lifetime, from the constructor through Symbol lookups to
 * the destructor.
 */
#include "platform/dl/DynamicLibrary.h"

#include <dlfcn.h>

namespace platform::dl {

DynamicLibrary::DynamicLibrary(const std::string& path) {
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    // dlerror clears its message once read, so a second call would return null.
    const char* reason = ::dlerror();
    throw Exception("unable to load \"" + path + "\", " + (reason ? reason : "unknown reason"));
  }
}

DynamicLibrary::~DynamicLibrary() {
  if (handle_ != nullptr) ::dlclose(handle_);
}

void* DynamicLibrary::Symbol(const char* name) const { return ::dlsym(handle_, name); }

}  // namespace platform::dl
