// The program's side of a page: owns the page engine, answers its
// notifications through overridable operations with the defaults every page
// window shares, receives the behaviours' host records, loads pages and
// offers the element helpers the windows use. The window that shows a page
// derives from it and adds painting, input and native controls.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/HostNotification.h"
#include "platform/html/Page.h"
#include "platform/html/PageHost.h"

class HtmlHost : public platform::html::PageHost {
 public:
  using ElementPtr = platform::html::ElementPtr;
  using Notification = platform::html::Notification;

  HtmlHost();
  virtual ~HtmlHost();
  HtmlHost(const HtmlHost&) = delete;
  HtmlHost& operator=(const HtmlHost&) = delete;

  platform::html::Page& GetPage() { return page_; }

  // Reads the whole file and loads it with its path as base address; throws
  // std::runtime_error "Error: file not found '<path>'" when it cannot be
  // opened. False when the engine refuses the page.
  bool LoadPage(const std::string& path);
  bool LoadHtml(std::string_view bytes, const std::string& basePath);

  ElementPtr GetRootElement() const { return page_.Root(); }
  ElementPtr GetElementById(const std::string& id) const;
  // Empty when the element or the attribute is missing.
  std::string GetAttribute(const ElementPtr& element, const std::string& name) const;
  void SetAttribute(const ElementPtr& element, const std::string& name, const std::string& value);
  void RemoveAttribute(const ElementPtr& element, const std::string& name);
  void SetStyleAttribute(const ElementPtr& element, const std::string& name, const std::string& value);
  // Calls `callback` with each match below `root` until it answers true.
  void SelectElements(const ElementPtr& root, const std::function<bool(const ElementPtr&)>& callback,
                      const std::string& selector);
  ElementPtr SelectFirst(const ElementPtr& root, const std::string& selector);
  ElementPtr SelectFirstEnabledVisible(const ElementPtr& root, const std::string& selector);

  // The engine's notifications, dispatched by code.
  long OnNotify(Notification& notification) override;
  // Host records: code 1 goes to OnCommandElement, code 2 to
  // OnHyperlinkEvent; others answer 0.
  virtual long OnHostMessage(HostNotification& record);
  virtual bool OnCommandElement(const HostNotification& record);
  // Notifications of other codes go to the parent host; 0 without one.
  virtual long OnOtherNotify(Notification& notification);
  virtual long OnCreateControl(Notification& notification);
  virtual long OnControlCreated(Notification& notification);
  virtual long OnDestroyControl(Notification& notification);
  // Kind 1: OnHyperlinkEnter, 2: OnHyperlinkLeave, 3: OnHyperlinkClick.
  virtual long OnHyperlinkEvent(const HostNotification& record);
  virtual long OnHyperlinkEnter(const HostNotification& record);
  virtual long OnHyperlinkLeave(const HostNotification& record);
  // Opens http, https and mailto addresses with the desktop's default
  // program; other addresses (a file: link could start a program) are not
  // opened.
  virtual long OnHyperlinkClick(const HostNotification& record);
  // The program has no built-in resources: the engine reads files itself.
  virtual long OnLoadData(Notification& notification);
  virtual long OnDataLoaded(Notification& notification);
  virtual long OnDocumentComplete(Notification& notification);
  // Attaches the registered behaviour of that exact name, if any.
  virtual long OnAttachBehavior(Notification& notification);

  // The window layer's part; nothing without a window.
  void Invalidate(const platform::html::Rect& area, bool now) override;
  void SetCursor(const std::string& cursor) override;
  void SetCapture(bool captured) override;

  void SetParentHost(HtmlHost* parent) { parent_ = parent; }
  HtmlHost* GetParentHost() const { return parent_; }
  virtual bool HasKeyboardFocus() const { return false; }
  virtual unsigned GetControlId() const { return 0; }

  static bool IsOpenableUrl(const std::string& url);
  // How addresses are opened; the window layer sets the desktop's way.
  static void SetUrlOpener(std::function<void(const std::string&)> opener);

 private:
  HtmlHost* parent_ = nullptr;
  platform::html::Page page_;
};
