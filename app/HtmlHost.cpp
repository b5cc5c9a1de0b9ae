/*
 * Connects a page to the window that shows it, in two streams. Notifications from the page engine
 * enter at OnNotify and behaviours' records enter at OnHostMessage; each is switched by code to a
 * virtual operation that a window may override. Most defaults just answer 0, while the others
 * attach behaviours, open clicked links or pass unknown notifications to the parent host. Loading
 * and the element helpers forward to the page, and the attribute helpers accept a null element.
 */
#include "app/HtmlHost.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/BehaviorRegistry.h"
#include "platform/html/Markup.h"
#include "platform/text/NoCase.h"

namespace html = platform::html;

namespace {

// One opener shared by all hosts in the process, empty until SetUrlOpener fills it. Being a local
// static, it is built on first use and does not depend on the order in which other globals are
// initialised.
std::function<void(const std::string&)>& UrlOpener() {
  static std::function<void(const std::string&)> opener;
  return opener;
}

}  // namespace

HtmlHost::HtmlHost() : page_(*this) {}

HtmlHost::~HtmlHost() = default;

bool HtmlHost::LoadPage(const std::string& path) {
  // Opened at the end so that tellg gives the size at once; the seek below goes back to the start
  // before reading.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("Error: file not found '" + path + "'");
  const std::streamoff size = in.tellg();
  // A negative size means the position could not be read. The limit is checked before the buffer
  // is allocated, so an oversized file costs no memory.
  if (size < 0 || static_cast<std::uint64_t>(size) > html::kMaxMarkupBytes) return false;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  in.read(bytes.data(), size);
  // A short read is refused, so a partly read page never reaches the engine.
  if (in.gcount() != size) return false;
  return LoadHtml(bytes, path);
}

bool HtmlHost::LoadHtml(std::string_view bytes, const std::string& basePath) { return page_.LoadHtml(bytes, basePath); }

HtmlHost::ElementPtr HtmlHost::GetElementById(const std::string& id) const { return page_.ElementById(id); }

std::string HtmlHost::GetAttribute(const ElementPtr& element, const std::string& name) const {
  return element ? element->GetAttribute(name) : std::string();
}

void HtmlHost::SetAttribute(const ElementPtr& element, const std::string& name, const std::string& value) {
  if (element) element->SetAttribute(name, value);
}

void HtmlHost::RemoveAttribute(const ElementPtr& element, const std::string& name) {
  if (element) element->RemoveAttribute(name);
}

void HtmlHost::SetStyleAttribute(const ElementPtr& element, const std::string& name, const std::string& value) {
  if (element) element->SetStyle(name, value);
}

void HtmlHost::SelectElements(const ElementPtr& root, const std::function<bool(const ElementPtr&)>& callback,
                              const std::string& selector) {
  page_.Select(root, selector, callback);
}

HtmlHost::ElementPtr HtmlHost::SelectFirst(const ElementPtr& root, const std::string& selector) {
  return page_.SelectFirst(root, selector);
}

HtmlHost::ElementPtr HtmlHost::SelectFirstEnabledVisible(const ElementPtr& root, const std::string& selector) {
  return page_.SelectFirstEnabledVisible(root, selector);
}

long HtmlHost::OnNotify(Notification& n) {
  switch (n.code) {
    case html::kCreateControl: return OnCreateControl(n);
    case html::kLoadData: return OnLoadData(n);
    case html::kControlCreated: return OnControlCreated(n);
    case html::kDataLoaded: return OnDataLoaded(n);
    case html::kDocumentComplete: return OnDocumentComplete(n);
    case html::kDestroyControl: return OnDestroyControl(n);
    case html::kAttachBehavior: return OnAttachBehavior(n);
    default: return OnOtherNotify(n);
  }
}

long HtmlHost::OnHostMessage(HostNotification& record) {
  switch (record.code) {
    // The operation's bool becomes 1 or 0 here, since records are answered with a long.
    case HostNotification::kCommand: return OnCommandElement(record) ? 1 : 0;
    case HostNotification::kHyperlink: return OnHyperlinkEvent(record);
    default: return 0;
  }
}

bool HtmlHost::OnCommandElement(const HostNotification&) { return false; }

// Calls the parent's OnNotify, not its OnOtherNotify, so the parent dispatches afresh and may pass
// the notification further up. The chain of parents must therefore not form a loop.
long HtmlHost::OnOtherNotify(Notification& n) { return parent_ != nullptr ? parent_->OnNotify(n) : 0; }

long HtmlHost::OnCreateControl(Notification&) { return 0; }

long HtmlHost::OnControlCreated(Notification&) { return 0; }

long HtmlHost::OnDestroyControl(Notification&) { return 0; }

long HtmlHost::OnHyperlinkEvent(const HostNotification& record) {
  switch (record.kind) {
    case HostNotification::kPointerEntered: return OnHyperlinkEnter(record);
    case HostNotification::kPointerLeft: return OnHyperlinkLeave(record);
    case HostNotification::kClicked: return OnHyperlinkClick(record);
    default: return 0;
  }
}

long HtmlHost::OnHyperlinkEnter(const HostNotification&) { return 0; }

long HtmlHost::OnHyperlinkLeave(const HostNotification&) { return 0; }

long HtmlHost::OnHyperlinkClick(const HostNotification& record) {
  // The opener is tested before the call because calling an empty std::function throws. An address
  // that is not openable is dropped silently, and the answer is 0 either way.
  if (IsOpenableUrl(record.url) && UrlOpener()) UrlOpener()(record.url);
  return 0;
}

long HtmlHost::OnLoadData(Notification&) { return 0; }

long HtmlHost::OnDataLoaded(Notification&) { return 0; }

long HtmlHost::OnDocumentComplete(Notification&) { return 0; }

long HtmlHost::OnAttachBehavior(Notification& n) {
  const BehaviorRegistry::Entry* entry = BehaviorRegistry::Find(n.behaviorName);
  // An unknown name or a notification without an element attaches nothing. The answer is 0 in
  // every case, so it does not tell whether a behaviour was attached.
  if (entry != nullptr && n.element) {
    n.element->AttachHandler(entry->behavior, entry->groups);
  }
  return 0;
}

void HtmlHost::Invalidate(const html::Rect&, bool) {}

void HtmlHost::SetCursor(const std::string&) {}

void HtmlHost::SetCapture(bool) {}

bool HtmlHost::IsOpenableUrl(const std::string& url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string::npos) return false;
  const std::string_view scheme(url.data(), colon);
  return platform::text::EqualsNoCase(scheme, "http") || platform::text::EqualsNoCase(scheme, "https") ||
         platform::text::EqualsNoCase(scheme, "mailto");
}

// Replaces the opener for every host; passing nullptr empties it, after which clicked links open
// nothing.
void HtmlHost::SetUrlOpener(std::function<void(const std::string&)> opener) { UrlOpener() = std::move(opener); }
