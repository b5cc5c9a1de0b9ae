// The page editor's active web and page, and the page's HTML document,
// reached through the host's object model. Each operation checks its
// argument, makes its call and raises its own text when the call fails.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "addin/Host.h"

namespace addin {

using ElementList = std::vector<std::shared_ptr<HtmlElement>>;

std::shared_ptr<Web> GetWebFromApp(const std::shared_ptr<Application>& application);
std::string GetWebRootUrl(const std::shared_ptr<Web>& web);
// The web's local folder (its URL without the file scheme).
std::string GetWebRootPath(const std::shared_ptr<Application>& application);
std::shared_ptr<PageDocument> GetDocumentFromApp(const std::shared_ptr<Application>& application);
std::shared_ptr<PageDocument> GetDocumentFromPageWindow(const std::shared_ptr<PageWindow>& pageWindow);
// Succeeds only while a page is open in the design view.
void AssertCanInsertMenu(const std::shared_ptr<Application>& application);

std::shared_ptr<HtmlElement> GetActiveElement(const std::shared_ptr<PageDocument>& document);
std::shared_ptr<HtmlSelection> GetSelectionFromDocument(const std::shared_ptr<PageDocument>& document);
std::shared_ptr<HtmlTextRange> GetSelectionRange(const std::shared_ptr<PageDocument>& document);
std::shared_ptr<HtmlElement> GetBodyElementFromDocument(const std::shared_ptr<PageDocument>& document);
// Every element below the body.
std::shared_ptr<HtmlElementCollection> GetTagCollectionFromDocument(const std::shared_ptr<PageDocument>& document);
std::shared_ptr<HtmlElementCollection> GetDivElements(const std::shared_ptr<HtmlElementCollection>& collection);
std::shared_ptr<HtmlElement> GetElementFromCollection(const std::shared_ptr<HtmlElementCollection>& collection,
                                                      long index);
std::string GetElementName(const std::shared_ptr<HtmlElement>& element);
// The divisions below the body, in document order, whose id begins with
// `prefix` (letter case ignored).
ElementList GetDivElementsWithIdBasedOnStr(const std::shared_ptr<PageDocument>& document, const std::string& prefix);
ElementList GetElementChildren(const std::shared_ptr<HtmlElement>& element);
ElementList GetElementDescedants(const std::shared_ptr<HtmlElement>& element);
std::string GetDocumentAbsUrl(const std::shared_ptr<PageDocument>& document);
// False when the attribute is missing or empty; otherwise its value with
// white space trimmed at both ends.
bool GetTagAttribValue(const std::shared_ptr<HtmlElement>& element, const std::string& name, std::string& value);
DispId GetFunctionIdForName(Dispatch& dispatch, const std::string& name);

// The relative path from the page to the web root, with '/' separators.
std::string GetRelHttpPathToWebsiteRootForDocument(const std::string& webRoot,
                                                   const std::shared_ptr<PageDocument>& document);
std::string GetScriptFolderHtml(const std::string& webRoot, const std::shared_ptr<PageDocument>& document);

}  // namespace addin
