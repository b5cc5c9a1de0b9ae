/*
 * Turns the designer's result page into the HTML division that stands for a menu. BuildMenuCode
 * gets the document and the web root from the application, loads the result file, cuts out its
 * body, puts a relative path in place of the root markers and wraps the text in a division whose
 * id holds the menu number and the saved path. The other functions work on strings alone.
 */
#include "addin/MenuCode.h"

#include "addin/AddinErrors.h"
#include "addin/MenuPath.h"
#include "addin/PageAccess.h"
#include "addin/PathUtilities.h"
#include "platform/text/NoCase.h"

namespace addin {

std::string ExtractBodyContent(const std::string& page) {
  const std::size_t open = page.find("<body>");
  const std::size_t close = page.find("</body>");
  if (open == std::string::npos || close == std::string::npos || open > close) {
    throw AddinException("Incorrect document format.");
  }
  // 6 is the length of "<body>": in "<body>a</body>" open is 0, start is 6 and close is 7, which
  // leaves "a".
  const std::size_t start = open + 6;
  return std::string(platform::text::TrimBlanks(std::string_view(page).substr(start, close - start)));
}

std::string ReplaceRootMarker(const std::string& text, const std::string& relativeRoot) {
  std::string root = relativeRoot;
  // The text after a marker brings its own slash, so "../" must become ".." for "<root>/a.htm" to
  // give "../a.htm".
  if (!root.empty() && root.back() == '/') root.pop_back();
  const std::string_view marker(kRootMarker);
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  // The search goes on in the source text behind the marker, so an inserted root is not itself
  // searched for markers.
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, from)) {
    out.append(text, from, at - from);
    out += root;
    from = at + marker.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

std::string MakeMenuId(int menuNumber, const std::string& documentPath) {
  return kMenuIdPrefix + std::to_string(menuNumber) + "_" + EncodeMenuPath(documentPath);
}

std::string MakeMenuDivision(const std::string& id, const std::string& body) {
  return "<div id=\"" + id + "\">\n" + body + "\n</div>\n";
}

std::string BuildMenuCode(const std::shared_ptr<Application>& application, const HandOverFolder& folder,
                          int menuNumber) {
  const std::shared_ptr<PageDocument> document = GetDocumentFromApp(application);
  const std::string webRoot = GetWebRootPath(application);
  const std::string relativeRoot = GetRelHttpPathToWebsiteRootForDocument(webRoot, document);
  const std::string result = LoadStringFromFile(GetResultFilePath(folder, menuNumber));
  const std::string body = ReplaceRootMarker(ExtractBodyContent(result), relativeRoot);
  const std::string savedAs = ReadProfileString(GetHandOverFilePath(folder), "Web Menu", "Saved As");
  return MakeMenuDivision(MakeMenuId(menuNumber, savedAs), body);
}

}  // namespace addin
