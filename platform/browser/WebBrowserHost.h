// An embedded web browser (WebKitGTK) that shows pages, tells its owner
// about navigations, and can measure and capture what it shows. A host
// belongs to the GUI thread (GuiThread.h): every call is made there, and the
// waits pump that thread's main context. Page message boxes, context menus,
// file choosers and printing never show anything.
//
// Failures throw std::runtime_error with the texts "cannot create browser
// window", "cannot navigate to location", "GetContentRect failed" and
// "GetBitmap failed"; a host keeps what it made before a failure, and
// Destroy releases it.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Surface.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::browser {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class WebBrowserHost {
 public:
  // Navigate flags.
  enum NavigateFlags : int { kWait = 1, kNoHistory = 2 };
  // Commands of OnCommandStateChange, and the value of an enabled one.
  enum Command : int { kNavigateForward = 1, kNavigateBack = 2 };
  static constexpr int kEnabled = 0xFFFF;

  WebBrowserHost();
  virtual ~WebBrowserHost();
  WebBrowserHost(const WebBrowserHost&) = delete;
  WebBrowserHost& operator=(const WebBrowserHost&) = delete;

  // Makes the browser, off screen, showing width x height pixels: GTK is
  // initialised on first use, and without a display this throws "cannot
  // create browser window" with the reason on the next line. A host that
  // has a browser is destroyed first. With `sharing`, a host that has a
  // browser, the pages of both run in one helper process.
  virtual void Create(int width, int height, const WebBrowserHost* sharing = nullptr);
  // Releases the browser; nothing when there is none. The destructor calls it.
  virtual void Destroy();
  bool IsCreated() const;

  // The browser's widget, for a window that will embed it; null before Create.
  GtkWidget* GetWidget() const;

  // Loads `address`: a URL with its scheme, or a file path (backslashes
  // count as separators). With kWait, returns once the document is complete
  // or the GUI thread's quit request is set; with kNoHistory, the page
  // replaces the current history entry. "cannot navigate to location" when
  // there is no browser or the address makes no location.
  void Navigate(const std::string& address, int flags = 0);
  void GoBack();
  void GoForward();
  // True from the end of a load until the next waiting Navigate.
  bool IsDocumentComplete() const { return documentComplete_; }

  // The rectangle that the page's content covers: the offset boxes of the
  // body's child elements, the first with a positive width (or the first
  // one) joined by the later ones, and then by the outer shadows of the
  // elements shown. All zero without a browser.
  Rect GetContentRect();
  // What the browser shows, as straight ARGB, once the page's pictures have
  // arrived (or three seconds have passed); when `crop` has a positive
  // width and height, exactly that part of it, zero where it lies outside.
  graphics::Surface GetBitmap(const Rect& crop = Rect());
  // GetBitmap(GetContentRect()) with the rectangle taken once the pictures
  // have arrived, in fewer waits; the same failures.
  graphics::Surface GetContentBitmap();

  // Silence the navigation click under the current user while pages load,
  // and give it back; nested users count, and only the outermost pair
  // touches the setting. False when the setting could not be read or written.
  static bool MuteNavigationSound();
  static bool RestoreNavigationSound();

 protected:
  // Before the browser goes to `url`; setting `cancel` stops the navigation.
  virtual void OnBeforeNavigate(const std::string& url, bool& cancel) {
    (void)url;
    (void)cancel;
  }
  // Whether going back (kNavigateBack) or forward (kNavigateForward) is
  // possible now: `enable` is kEnabled or 0.
  virtual void OnCommandStateChange(int command, int enable) {
    (void)command;
    (void)enable;
  }
  // A page and everything it loads have arrived (or failed to).
  virtual void OnDocumentComplete(const std::string& url) { (void)url; }

 private:
  struct Native;
  friend struct Native;

  std::unique_ptr<Native> native_;
  bool documentComplete_ = false;
};

}  // namespace platform::browser
