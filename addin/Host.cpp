/*
 * Gives each interface query of the base object the same default answer, a refusal, so an
 * implementation overrides just the queries for interfaces it has.
 */
#include "addin/Host.h"

namespace addin {

namespace {

template <class Interface>
HResult NoInterface(std::shared_ptr<Interface>& out) {
  // The caller's pointer is cleared before the refusal, so an object left in it from an earlier
  // query cannot pass for this one's result.
  out.reset();
  return E_NOINTERFACE;
}

}  // namespace

HResult HostObject::QueryApplication(std::shared_ptr<Application>& out) { return NoInterface(out); }
HResult HostObject::QueryButton(std::shared_ptr<CommandBarButton>& out) { return NoInterface(out); }
HResult HostObject::QueryPageDocument(std::shared_ptr<PageDocument>& out) { return NoInterface(out); }
HResult HostObject::QueryDispatch(std::shared_ptr<Dispatch>& out) { return NoInterface(out); }
HResult HostObject::QueryElement(std::shared_ptr<HtmlElement>& out) { return NoInterface(out); }
HResult HostObject::QueryCollection(std::shared_ptr<HtmlElementCollection>& out) { return NoInterface(out); }
HResult HostObject::QuerySelection(std::shared_ptr<HtmlSelection>& out) { return NoInterface(out); }
HResult HostObject::QueryTextRange(std::shared_ptr<HtmlTextRange>& out) { return NoInterface(out); }

}  // namespace addin
