// A page editor over an HTML file: the page is parsed into a tree, the caret
// is a "<!--caret-->" comment in the page (taken out on loading, never
// written back), the active element is chosen by an XPath expression, by the
// caret or else is the body, and the web is a folder.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "addin/Host.h"
#include "addin/host/CommandBarSet.h"

namespace addin::host {

struct PageOptions {
  std::string webFolder;    // empty: the page's folder
  std::string activeXPath;  // empty: the caret's element, else the body
  int viewMode = 1;         // 1 is the design view; in any other there is no active element
};

class HtmlFileHost {
 public:
  class Error : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // A host with no page open; the web is `webFolder` (the current folder
  // when empty).
  explicit HtmlFileHost(const std::string& webFolder = std::string());
  ~HtmlFileHost();
  HtmlFileHost(const HtmlFileHost&) = delete;
  HtmlFileHost& operator=(const HtmlFileHost&) = delete;

  // Opens the page at `path` (its bytes given); throws Error when the page
  // cannot be parsed or the XPath expression selects no element.
  void OpenPage(const std::string& path, const std::string& bytes, const PageOptions& options);

  // What the add-in is connected to.
  std::shared_ptr<HostObject> Application() const;
  CommandBarSet& Bars() { return *bars_; }

  // True once the add-in changed the page.
  bool Changed() const;
  std::string Serialize() const;

  // Drops the bars and the page; a host does so before it unloads the
  // module whose handlers the bars hold.
  void Close();

  // The open page; its objects share it.
  struct Page;

 private:
  class FileApplication;

  std::shared_ptr<CommandBarSet> bars_;
  std::shared_ptr<Page> page_;
  std::shared_ptr<FileApplication> application_;
  std::string webFolder_;
};

}  // namespace addin::host
