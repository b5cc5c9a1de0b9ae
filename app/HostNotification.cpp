/*
 * Finds the host through the element's page and calls it directly, so the answer is ready on
 * return; an element already in the record is kept.
 */
#include "app/HostNotification.h"

#include "app/HtmlHost.h"

long HostNotification::Send(const platform::html::ElementPtr& element, HostNotification& record) {
  platform::html::Page* page = element ? element->OwnerPage() : nullptr;
  auto* host = page != nullptr ? dynamic_cast<HtmlHost*>(&page->Host()) : nullptr;
  if (host == nullptr) return 0;
  record.window = host;
  record.controlId = host->GetControlId();
  if (!record.element) record.element = element;
  return host->OnHostMessage(record);
}
