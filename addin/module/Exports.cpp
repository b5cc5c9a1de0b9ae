// The four functions the page editor and registration tools bind by name.
// No exception leaves them: failures become result codes.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <string>

#include "addin/ComServer.h"
#include "addin/Registration.h"
#include "platform/text/NoCase.h"

#define SKELLBRIDGE_EXPORT extern "C" __attribute__((visibility("default")))

using addin::HResult;

namespace {

// The module's own full path, which the registration writes for %MODULE%.
bool ModuleFilePath(std::string& path) {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&ModuleFilePath), &info) == 0 || info.dli_fname == nullptr) return false;
  char resolved[PATH_MAX];
  path = ::realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname;
  return true;
}

}  // namespace

// The module may go when no object lives and no lock is held; the merged
// proxy/stub never holds it.
SKELLBRIDGE_EXPORT HResult DllCanUnloadNow() { return addin::ModuleLockCount() == 0 ? addin::S_OK : addin::S_FALSE; }

// The proxy/stub part serves no class here, so the class table answers.
SKELLBRIDGE_EXPORT HResult DllGetClassObject(const char* clsid, const char* iid, void** object) {
  if (object == nullptr) return addin::E_POINTER;
  *object = nullptr;
  if (clsid == nullptr || iid == nullptr) return addin::E_INVALIDARG;
  using platform::text::EqualsNoCase;
  if (!EqualsNoCase(clsid, addin::kClsidAddin)) return addin::CLASS_E_CLASSNOTAVAILABLE;
  if (!EqualsNoCase(iid, addin::kIidIClassFactory) && !EqualsNoCase(iid, addin::kIidIUnknown)) {
    return addin::E_NOINTERFACE;
  }
  *object = &addin::AddinClassFactory();
  return addin::S_OK;
}

SKELLBRIDGE_EXPORT HResult DllRegisterServer() {
  try {
    std::string path;
    if (!ModuleFilePath(path)) return addin::E_FAIL;
    return addin::RegisterServer(path);
  } catch (...) {
    return addin::E_FAIL;
  }
}

SKELLBRIDGE_EXPORT HResult DllUnregisterServer() {
  try {
    return addin::UnregisterServer();
  } catch (...) {
    return addin::E_FAIL;
  }
}
