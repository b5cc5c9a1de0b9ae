// Where a menu document may have its output written. A document names its
// output folder, its page and its script folder; one that someone else made
// must not put files where a shell or the desktop reads them, nor name a
// template that is no web page. One rule for the batch run, the designer's
// Done and the template's re-import.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MenuModel;
struct MenuSettings;

namespace OutputPlace {

// A web page's name: no separator, no leading dot, and an HTML-like
// extension (.htm, .html, .shtml, .php, .asp, .aspx, .jsp, .cfm and their
// kin), letter case ignored.
bool IsWebPageName(std::string_view name);

// Whether a template file is an HTML page: a web page's name and text that
// holds an html, head or body tag or an HTML doctype, and no NUL byte.
bool IsHtmlPage(std::string_view path, std::string_view text);

// The hidden folder of the home folder (~/.config, ~/.ssh, ...) or the
// settings or data home that `folder` lies in, links followed as far as
// they exist; nothing when it lies in none.
std::optional<std::string> HiddenHomeFolderOf(const std::string& folder);

// A folder that a document names, relative to the document's own folder;
// absolute and empty ones, and all when the document has no folder, stay.
std::string FromDocumentFolder(const std::string& folder, const std::string& documentFolder);

// Who named the output folder and the page of a run.
enum class NamedBy { Document, User };

// Why the output that the settings name may not be written, naming the
// option; nothing when it may. The script folder is always the
// document's; the page and its folder only when it named them and the page
// is kept.
std::optional<std::string> Refusal(const MenuSettings& s, NamedBy outputNamedBy);

// The folder the run writes its page into, or its files when the page is
// not kept; empty when neither is named.
std::string WrittenFolder(const MenuSettings& s, const std::string& documentFolder);

// The folders a run writes into that lie outside the document's own
// folder (all of them when it has none): the page's folder when the
// document named it, and the script folder.
std::vector<std::string> FoldersOutside(const MenuSettings& s, const std::string& documentFolder,
                                        NamedBy outputNamedBy);

// The model's output folders taken from the document's folder for one run;
// what the document says is put back when the run ends, so that a later
// save stores it as it was.
class DocumentFolders {
 public:
  DocumentFolders(MenuModel& model, const std::string& documentFolder);
  ~DocumentFolders();
  DocumentFolders(const DocumentFolders&) = delete;
  DocumentFolders& operator=(const DocumentFolders&) = delete;

 private:
  MenuModel& model_;
  std::string outputDir_;
  std::string siteOutputDir_;
  std::string scriptFolderUpload_;
  std::string imageFolderUpload_;
};

}  // namespace OutputPlace
