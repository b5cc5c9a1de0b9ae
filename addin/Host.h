// The page editor's object model as the add-in uses it: the application with
// its command bars, active web and page window, the page's HTML document
// object model, and the system services (message boxes, the shell, the
// message pump). A host program implements these interfaces; the add-in
// calls nothing else of it.
//
// Every call answers with a result code as the object model does: 0 (S_OK)
// on success, a negative code on failure; S_FALSE is not success for the
// add-in. Objects that a call hands out are shared; a null object with S_OK
// is how the model says "none".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace addin {

using HResult = std::int32_t;

constexpr HResult S_OK = 0;
constexpr HResult S_FALSE = 1;
constexpr HResult E_NOTIMPL = static_cast<HResult>(0x80004001u);
constexpr HResult E_NOINTERFACE = static_cast<HResult>(0x80004002u);
constexpr HResult E_POINTER = static_cast<HResult>(0x80004003u);
constexpr HResult E_FAIL = static_cast<HResult>(0x80004005u);
constexpr HResult E_ACCESSDENIED = static_cast<HResult>(0x80070005u);
constexpr HResult E_INVALIDARG = static_cast<HResult>(0x80070057u);
constexpr HResult CLASS_E_NOAGGREGATION = static_cast<HResult>(0x80040110u);
constexpr HResult CLASS_E_CLASSNOTAVAILABLE = static_cast<HResult>(0x80040111u);

inline bool Failed(HResult hr) { return hr < 0; }

// What the object model's own wrappers raise when a property set or a
// deletion fails. Deliberately not a std::exception: the add-in treats it as
// an unknown error.
class HostError {
 public:
  explicit HostError(HResult code) : code_(code) {}
  HResult Code() const { return code_; }

 private:
  HResult code_;
};

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Rgb& o) const { return !(*this == o); }
};

// A picture as rows of pixels, top row first.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
};

class Application;
class CommandBarButton;
class Dispatch;
class HtmlElement;
class HtmlElementCollection;
class HtmlSelection;
class HtmlTextRange;
class PageDocument;

// The base of every object of the model. The Query calls stand for asking an
// object for one of its interfaces: S_OK with the object, or E_NOINTERFACE
// with null when it has not that interface.
class HostObject : public std::enable_shared_from_this<HostObject> {
 public:
  virtual ~HostObject() = default;

  virtual HResult QueryApplication(std::shared_ptr<Application>& out);
  virtual HResult QueryButton(std::shared_ptr<CommandBarButton>& out);
  virtual HResult QueryPageDocument(std::shared_ptr<PageDocument>& out);
  virtual HResult QueryDispatch(std::shared_ptr<Dispatch>& out);
  virtual HResult QueryElement(std::shared_ptr<HtmlElement>& out);
  virtual HResult QueryCollection(std::shared_ptr<HtmlElementCollection>& out);
  virtual HResult QuerySelection(std::shared_ptr<HtmlSelection>& out);
  virtual HResult QueryTextRange(std::shared_ptr<HtmlTextRange>& out);

 protected:
  // Implementations answer their own Query call with this.
  template <class Interface>
  HResult Self(std::shared_ptr<Interface>& out, Interface* self) {
    out = std::shared_ptr<Interface>(shared_from_this(), self);
    return S_OK;
  }
};

// A late-bound property value: an object, or a text.
struct Variant {
  std::shared_ptr<HostObject> object;
  std::optional<std::string> text;
};

using DispId = std::int32_t;

// Late binding: properties that the model exposes only by name.
class Dispatch {
 public:
  virtual ~Dispatch() = default;
  virtual HResult GetIdOfName(const std::string& name, DispId& id) = 0;
  // A property get with no arguments.
  virtual HResult GetProperty(DispId id, Variant& value) = 0;
};

// ---- the page editor's application ----------------------------------------

class CommandBar;
class CommandBarControls;
class CommandBars;
class PageWindow;
class Web;

class Application : public HostObject {
 public:
  virtual HResult GetCommandBars(std::shared_ptr<CommandBars>& out) = 0;
  virtual HResult GetActiveWeb(std::shared_ptr<Web>& out) = 0;
  // Null when no page window is open.
  virtual HResult GetActivePageWindow(std::shared_ptr<PageWindow>& out) = 0;
};

class CommandBars : public HostObject {
 public:
  // Position 1 is the top; the menu-bar argument is always omitted.
  virtual HResult Add(const std::string& name, int position, bool temporary, std::shared_ptr<CommandBar>& out) = 0;
  virtual HResult Item(const std::string& name, std::shared_ptr<CommandBar>& out) = 0;
};

class CommandBar : public HostObject {
 public:
  virtual HResult GetControls(std::shared_ptr<CommandBarControls>& out) = 0;
  virtual HResult PutVisible(bool visible) = 0;
  virtual HResult Delete() = 0;
};

class CommandBarControls : public HostObject {
 public:
  // Type 1 is a button; id, parameter and position are always omitted.
  virtual HResult Add(int type, bool temporary, std::shared_ptr<HostObject>& control) = 0;
};

class CommandBarButton : public HostObject {
 public:
  // The Click event: the clicked button and the cancel-default flag.
  using ClickHandler = std::function<void(CommandBarButton& button, bool& cancelDefault)>;

  // 1 icon only, 2 caption only.
  virtual HResult PutStyle(int style) = 0;
  virtual HResult PasteFace(const Bitmap& face) = 0;
  virtual HResult PutVisible(bool visible) = 0;
  virtual HResult PutCaption(const std::string& caption) = 0;
  virtual HResult PutTooltipText(const std::string& text) = 0;
  virtual HResult PutEnabled(bool enabled) = 0;
  // Connects a handler to the Click event; the cookie names the connection.
  virtual HResult Advise(ClickHandler handler, std::uint32_t& cookie) = 0;
  virtual HResult Unadvise(std::uint32_t cookie) = 0;
};

class Web : public HostObject {
 public:
  // A file URL or a local path.
  virtual HResult GetUrl(std::string& out) = 0;
};

// Late-bound property: "ActiveDocument".
class PageWindow : public HostObject {
 public:
  // 1 is the design view.
  virtual HResult GetViewMode(int& out) = 0;
};

// ---- the page's HTML document object model ---------------------------------

// Late-bound properties: "activeElement", "selection", "body", "URL".
class PageDocument : public HostObject {};

class HtmlElement : public HostObject {
 public:
  virtual HResult GetTagName(std::string& out) = 0;
  // Nothing when the attribute is missing or null.
  virtual HResult GetAttribute(const std::string& name, int flags, std::optional<std::string>& out) = 0;
  // True when `other` is this element or stands below it.
  virtual HResult Contains(const std::shared_ptr<HtmlElement>& other, bool& out) = 0;
  // The direct children, and every element below ("all"), as collections.
  virtual HResult GetChildren(std::shared_ptr<HostObject>& out) = 0;
  virtual HResult GetAll(std::shared_ptr<HostObject>& out) = 0;
  virtual HResult PutOuterHtml(const std::string& html) = 0;
};

class HtmlElementCollection : public HostObject {
 public:
  virtual HResult GetLength(long& out) = 0;
  virtual HResult Item(long index, std::shared_ptr<HostObject>& out) = 0;
  virtual HResult Tags(const std::string& tagName, std::shared_ptr<HostObject>& out) = 0;
};

class HtmlSelection : public HostObject {
 public:
  virtual HResult CreateRange(std::shared_ptr<HostObject>& out) = 0;
};

class HtmlTextRange : public HostObject {
 public:
  virtual HResult PasteHtml(const std::string& html) = 0;
};

// ---- system services --------------------------------------------------------

enum class MessageIcon { Information, Error };

class UiServices {
 public:
  virtual ~UiServices() = default;
  // A message box with no owner window and an OK button.
  virtual void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
  // A question with Yes and No buttons; true for Yes.
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  // The shell's "open" of a file, shown normally; the outcome is not reported.
  virtual void OpenDocument(const std::string& path) = 0;
  // The system's button-face colour.
  virtual Rgb ButtonFaceColour() = 0;
  // Dispatches one waiting message of the user-interface thread; false when
  // none was waiting.
  virtual bool DispatchOneMessage() = 0;
};

}  // namespace addin
