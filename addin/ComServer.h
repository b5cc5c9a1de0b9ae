// The add-in module as the page editor sees it: its identities, the object it
// creates, the class factory that creates it, and the module's four exports.
#pragma once

#include <memory>
#include <string>

#include "addin/Host.h"

namespace addin {

// Identities; the registry and the page editor refer to them, so they never
// change between builds.
constexpr char kClsidAddin[] = "{70DCD97B-ECCD-462E-97EB-EE534D57A8EB}";
constexpr char kIidIAddin[] = "{9255847E-ACEB-42AB-9395-1042B613222C}";
constexpr char kLibIdSkellbridge[] = "{62CDB608-428F-493F-81D8-14714DD78609}";
constexpr char kAppIdSkellbridge[] = "{B2C90821-712E-4E03-B277-D8E36A677478}";
constexpr char kProgIdAddin[] = "Tarnwick.Addin.1";
constexpr char kVersionIndependentProgIdAddin[] = "Tarnwick.Addin";
constexpr char kAddinClassDescription[] = "Addin Class";
constexpr char kProjectName[] = "Skellbridge";
constexpr char kIidIUnknown[] = "{00000000-0000-0000-C000-000000000046}";
constexpr char kIidIClassFactory[] = "{00000001-0000-0000-C000-000000000046}";
constexpr char kIidIDTExtensibility2[] = "{B65AD801-ABAF-11D0-BB8B-00A0C90F2744}";

// The add-in object: the page editor's extensibility interface, and the
// error-info support query.
class AddinObject {
 public:
  virtual ~AddinObject() = default;
  virtual HResult OnConnection(const std::shared_ptr<HostObject>& application, int connectMode,
                               const std::shared_ptr<HostObject>& addInInstance) noexcept = 0;
  virtual HResult OnDisconnection(int removeMode) noexcept = 0;
  virtual HResult OnAddInsUpdate() noexcept = 0;
  virtual HResult OnStartupComplete() noexcept = 0;
  virtual HResult OnBeginShutdown() noexcept = 0;
  virtual HResult InterfaceSupportsErrorInfo(const std::string& iid) noexcept = 0;
};

class ClassFactory {
 public:
  // `ui` gives the object the system services it calls (message boxes, the
  // shell, the message pump).
  virtual HResult CreateInstance(const std::string& iid, const std::shared_ptr<UiServices>& ui,
                                 std::shared_ptr<AddinObject>& out) noexcept = 0;
  virtual HResult LockServer(bool lock) noexcept = 0;

 protected:
  ~ClassFactory() = default;
};

// The factory of the add-in class; lives as long as the module.
ClassFactory& AddinClassFactory();

// Objects alive plus server locks; the module may be unloaded at 0.
long ModuleLockCount();
void ModuleLock();
void ModuleUnlock();

}  // namespace addin

// The module's exports, looked up by name. None lets an exception out.
extern "C" {
// Answers `iid` IClassFactory for the add-in class with its factory, which
// stays owned by the module.
using DllGetClassObjectFunction = addin::HResult (*)(const char* clsid, const char* iid, void** object);
using DllCanUnloadNowFunction = addin::HResult (*)();
using DllRegisterServerFunction = addin::HResult (*)();
using DllUnregisterServerFunction = addin::HResult (*)();
}
