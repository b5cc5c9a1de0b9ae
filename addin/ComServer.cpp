/*
 * Keeps the module's lock count and hands out the one factory that creates CAddin objects. The
 * count is atomic, so threads may change it at once; LockServer moves it by one, so each lock
 * needs its own unlock before the count can return to 0.
 */
#include "addin/ComServer.h"

#include <atomic>

#include "addin/Addin.h"
#include "platform/text/NoCase.h"

namespace addin {
namespace {

std::atomic<long> g_locks{0};

class AddinFactory final : public ClassFactory {
 public:
  HResult CreateInstance(const std::string& iid, const std::shared_ptr<UiServices>& ui,
                         std::shared_ptr<AddinObject>& out) noexcept override {
    // Cleared first, so that a failed call leaves no earlier object in `out`.
    out.reset();
    using platform::text::EqualsNoCase;
    if (!EqualsNoCase(iid, kIidIDTExtensibility2) && !EqualsNoCase(iid, kIidIUnknown) &&
        !EqualsNoCase(iid, kIidIAddin)) {
      return E_NOINTERFACE;
    }
    if (ui == nullptr) return E_POINTER;
    try {
      out = std::make_shared<CAddin>(ui);
      return S_OK;
    } catch (...) {
      // An exception leaving this noexcept method would end the process.
      return E_FAIL;
    }
  }

  HResult LockServer(bool lock) noexcept override {
    if (lock) {
      ModuleLock();
    } else {
      ModuleUnlock();
    }
    return S_OK;
  }
};

}  // namespace

ClassFactory& AddinClassFactory() {
  static AddinFactory factory;
  return factory;
}

long ModuleLockCount() { return g_locks.load(); }
void ModuleLock() { ++g_locks; }
void ModuleUnlock() { --g_locks; }

}  // namespace addin
