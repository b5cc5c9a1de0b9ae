/*
 * Walks the host's object model from the application to the active web or page window, and from
 * there to the document, its elements and their attributes. Members of the window and document are
 * read late-bound through GetProperty, and the object in the resulting Variant goes through Query
 * to get the typed interface; collections and elements are called directly and their results pass
 * through Query too. Nothing is cached, so each call asks the host again. Failed calls are
 * reported with the function's name, a step number and a text, while states such as no open page
 * raise AddinException with a plain message.
 */
#include "addin/PageAccess.h"

#include "addin/AddinErrors.h"
#include "addin/PathUtilities.h"
#include "platform/text/NoCase.h"

namespace addin {
namespace {

// A late-bound property get by name.
Variant GetProperty(HostObject& object, const std::string& name, const char* dispatchText, const char* failText) {
  // There are two texts because callers may report a missing dispatch interface differently from a
  // failed read. A name the object does not know raises the text of GetFunctionIdForName instead.
  std::shared_ptr<Dispatch> dispatch;
  const HResult hr = object.QueryDispatch(dispatch);
  // Only S_OK is accepted here, so another success code is refused even if a dispatch pointer came
  // back with it.
  RaiseIfFalse(hr == S_OK && dispatch != nullptr, "GetProperty", 1, dispatchText);
  const DispId id = GetFunctionIdForName(*dispatch, name);
  Variant value;
  RaiseIfFailed(dispatch->GetProperty(id, value), "GetProperty", 2, failText);
  return value;
}

// An object handed out by a call, asked for the interface the caller needs.
template <class Interface>
std::shared_ptr<Interface> Query(const std::shared_ptr<HostObject>& object,
                                 HResult (HostObject::*query)(std::shared_ptr<Interface>&), const char* function,
                                 const char* text) {
  std::shared_ptr<Interface> out;
  // The query's result code is dropped and the pointer alone decides. A null object skips the
  // query and ends in the same error, so callers can pass on a Variant's object without testing it
  // first.
  if (object != nullptr) ((*object).*query)(out);
  RaiseIfFalse(out != nullptr, function, 3, text);
  return out;
}

// length and item(i) of a collection, each item asked for the element
// interface.
ElementList Elements(const std::shared_ptr<HtmlElementCollection>& collection, const char* function,
                     const char* itemText, const char* elementText) {
  long length = 0;
  // The length is read once, before the loop. One item that fails or lacks the element interface
  // abandons the whole list, so a caller never gets a partial one.
  RaiseIfFailed(collection->GetLength(length), function, 4, "Unable to retrieve elements count.");
  ElementList out;
  for (long i = 0; i < length; ++i) {
    std::shared_ptr<HostObject> item;
    RaiseIfFailed(collection->Item(i, item), function, 5, itemText);
    out.push_back(Query(item, &HostObject::QueryElement, function, elementText));
  }
  return out;
}

}  // namespace

std::shared_ptr<Web> GetWebFromApp(const std::shared_ptr<Application>& application) {
  CheckArgument(application != nullptr, "GetWebFromApp", 1);
  std::shared_ptr<Web> web;
  RaiseIfFailed(application->GetActiveWeb(web), "GetWebFromApp", 2, "Unable to retrieve active website.");
  // The call can succeed and still hand back no web; steps 2 and 3 tell the two cases apart
  // although the text is the same.
  RaiseIfFalse(web != nullptr, "GetWebFromApp", 3, "Unable to retrieve active website.");
  return web;
}

std::string GetWebRootUrl(const std::shared_ptr<Web>& web) {
  CheckArgument(web != nullptr, "GetWebRootUrl", 1);
  std::string url;
  RaiseIfFailed(web->GetUrl(url), "GetWebRootUrl", 2, "Unable to retrieve web URL.");
  // An empty URL must stop here: joined with "menu-files" it would give the bare relative path
  // "menu-files", which would resolve against the working directory.
  if (url.empty()) throw AddinException("Unable to retrieve website root path");
  return url;
}

std::string GetWebRootPath(const std::shared_ptr<Application>& application) {
  return FileUrlToPath(GetWebRootUrl(GetWebFromApp(application)));
}

std::shared_ptr<PageDocument> GetDocumentFromApp(const std::shared_ptr<Application>& application) {
  CheckArgument(application != nullptr, "GetDocumentFromApp", 1);
  std::shared_ptr<PageWindow> window;
  RaiseIfFailed(application->GetActivePageWindow(window), "GetDocumentFromApp", 2, "Unable to retrieve active page.");
  // A successful call without a window means that no page is open, which gets a plain message and
  // not a failed-step report.
  if (window == nullptr) throw AddinException("No active page.");
  return GetDocumentFromPageWindow(window);
}

std::shared_ptr<PageDocument> GetDocumentFromPageWindow(const std::shared_ptr<PageWindow>& pageWindow) {
  CheckArgument(pageWindow != nullptr, "GetDocumentFromPageWindow", 1);
  const char* const text = "Unable to retrieve document.";
  try {
    const Variant value = GetProperty(*pageWindow, "ActiveDocument", text, text);
    return Query(value.object, &HostObject::QueryPageDocument, "GetDocumentFromPageWindow", text);
  } catch (const HostError& e) {
    // A HostError from the property read or from the query becomes a fatal error that keeps only
    // the result code; exceptions of unrelated types pass through unchanged.
    throw FatalAddinException("Unable to retrieve document. Result code = " + std::to_string(e.Code()));
  }
}

void AssertCanInsertMenu(const std::shared_ptr<Application>& application) {
  CheckArgument(application != nullptr, "AssertCanInsertMenu", 1);
  std::shared_ptr<PageWindow> window;
  RaiseIfFailed(application->GetActivePageWindow(window), "AssertCanInsertMenu", 2, "Unable to retrieve active page.");
  // The window has to be tested before its view mode is asked for, and this message differs from
  // the one GetDocumentFromApp gives for the same state.
  if (window == nullptr) throw AddinException("No page is being edited.");
  int mode = 0;
  RaiseIfFailed(window->GetViewMode(mode), "AssertCanInsertMenu", 3, "Unable to retrieve current view mode.");
  // Mode 1 is the one value let through; any other mode raises the error.
  if (mode != 1) throw AddinException("Menu can be inserted in Design mode only.");
}

std::shared_ptr<HtmlElement> GetActiveElement(const std::shared_ptr<PageDocument>& document) {
  CheckArgument(document != nullptr, "GetActiveElement", 1);
  const Variant value =
      GetProperty(*document, "activeElement", "Unable to retrieve interface.", "Unable to retrieve active element.");
  // This test has to come before Query, which would turn the missing object into the general
  // "Unable to retrieve active element." and hide the hint to switch modes.
  if (value.object == nullptr) throw AddinException("Switch to Design mode.");
  return Query(value.object, &HostObject::QueryElement, "GetActiveElement", "Unable to retrieve active element.");
}

std::shared_ptr<HtmlSelection> GetSelectionFromDocument(const std::shared_ptr<PageDocument>& document) {
  CheckArgument(document != nullptr, "GetSelectionFromDocument", 1);
  const char* const text = "Unable to get selection from document.";
  const Variant value = GetProperty(*document, "selection", text, text);
  return Query(value.object, &HostObject::QuerySelection, "GetSelectionFromDocument", text);
}

std::shared_ptr<HtmlTextRange> GetSelectionRange(const std::shared_ptr<PageDocument>& document) {
  CheckArgument(document != nullptr, "GetSelectionRange", 1);
  const std::shared_ptr<HtmlSelection> selection = GetSelectionFromDocument(document);
  std::shared_ptr<HostObject> range;
  // The range comes back as a plain host object, so it takes a null check and then a query before
  // it can be used as a text range.
  RaiseIfFailed(selection->CreateRange(range), "GetSelectionRange", 2, "Unable to create range dispatch.");
  RaiseIfFalse(range != nullptr, "GetSelectionRange", 3, "Unable to create range dispatch.");
  return Query(range, &HostObject::QueryTextRange, "GetSelectionRange", "Unable to create range.");
}

std::shared_ptr<HtmlElement> GetBodyElementFromDocument(const std::shared_ptr<PageDocument>& document) {
  CheckArgument(document != nullptr, "GetBodyElementFromDocument", 1);
  const char* const text = "Unable to retrieve body element.";
  const Variant value = GetProperty(*document, "body", text, text);
  return Query(value.object, &HostObject::QueryElement, "GetBodyElementFromDocument", text);
}

std::shared_ptr<HtmlElementCollection> GetTagCollectionFromDocument(const std::shared_ptr<PageDocument>& document) {
  // There is no argument check here because GetBodyElementFromDocument makes it, so a null
  // document is reported under that function's name.
  const std::shared_ptr<HtmlElement> body = GetBodyElementFromDocument(document);
  std::shared_ptr<HostObject> all;
  RaiseIfFailed(body->GetAll(all), "GetTagCollectionFromDocument", 1, "Unable to retrieve elements from document.");
  RaiseIfFalse(all != nullptr, "GetTagCollectionFromDocument", 2, "Unable to retrieve elements from document.");
  return Query(all, &HostObject::QueryCollection, "GetTagCollectionFromDocument",
               "Unable to retrieve elements' dispatch from document.");
}

std::shared_ptr<HtmlElementCollection> GetDivElements(const std::shared_ptr<HtmlElementCollection>& collection) {
  CheckArgument(collection != nullptr, "GetDivElements", 1);
  std::shared_ptr<HostObject> divs;
  // Tags filters the collection it is called on, so the result covers only what the caller passed
  // in. Given the collection of GetTagCollectionFromDocument, it includes nested divisions as well
  // as top-level ones.
  RaiseIfFailed(collection->Tags("div", divs), "GetDivElements", 2, "Unable to retrieve div element.");
  RaiseIfFalse(divs != nullptr, "GetDivElements", 3, "Unable to retrieve div element.");
  return Query(divs, &HostObject::QueryCollection, "GetDivElements", "Unable to retrieve div elements' dispatch.");
}

std::shared_ptr<HtmlElement> GetElementFromCollection(const std::shared_ptr<HtmlElementCollection>& collection,
                                                      long index) {
  CheckArgument(collection != nullptr, "GetElementFromCollection", 1);
  std::shared_ptr<HostObject> item;
  // The index is not checked against the length here. Whether the host answers a bad index with a
  // failure or with no item, one of the next two checks raises.
  RaiseIfFailed(collection->Item(index, item), "GetElementFromCollection", 2, "Unable to retrieve div element.");
  RaiseIfFalse(item != nullptr, "GetElementFromCollection", 3, "Unable to retrieve div element.");
  return Query(item, &HostObject::QueryElement, "GetElementFromCollection", "Unable to retrieve div element dispatch.");
}

std::string GetElementName(const std::shared_ptr<HtmlElement>& element) {
  CheckArgument(element != nullptr, "GetElementName", 1);
  std::string name;
  RaiseIfFailed(element->GetTagName(name), "GetElementName", 2, "Unable to retrieve element name.");
  return name;
}

ElementList GetDivElementsWithIdBasedOnStr(const std::shared_ptr<PageDocument>& document, const std::string& prefix) {
  CheckArgument(document != nullptr, "GetDivElementsWithIdBasedOnStr", 1);
  // The steps narrow from the body's elements to its divisions and then to matching ids, and keep
  // the collection's order, on which picking the first match depends.
  const std::shared_ptr<HtmlElementCollection> divs = GetDivElements(GetTagCollectionFromDocument(document));
  long length = 0;
  RaiseIfFailed(divs->GetLength(length), "GetDivElementsWithIdBasedOnStr", 2, "Unable to retrieve div elements count.");
  ElementList out;
  for (long i = 0; i < length; ++i) {
    std::shared_ptr<HtmlElement> div = GetElementFromCollection(divs, i);
    std::string id;
    // The id is already trimmed when it is compared. With the prefix "TWSMenu", the id
    // "twsmenu2_QQ==" matches on its first 7 characters, while "TWSMen" is too short. An empty
    // prefix accepts every division whose id attribute is not empty.
    if (GetTagAttribValue(div, "id", id) && id.size() >= prefix.size() &&
        platform::text::EqualsNoCase(std::string_view(id).substr(0, prefix.size()), prefix)) {
      out.push_back(std::move(div));
    }
  }
  return out;
}

ElementList GetElementChildren(const std::shared_ptr<HtmlElement>& element) {
  CheckArgument(element != nullptr, "GetElementChildren", 1);
  std::shared_ptr<HostObject> children;
  // GetChildren gives the direct children only; GetElementDescedants uses GetAll to reach every
  // level.
  RaiseIfFailed(element->GetChildren(children), "GetElementChildren", 2, "Unable to retrieve element's children.");
  const auto collection = Query(children, &HostObject::QueryCollection, "GetElementChildren",
                                "Unable to retrieve element dispatch.");
  return Elements(collection, "GetElementChildren", "Unable to retrieve element.", "Internal error.");
}

ElementList GetElementDescedants(const std::shared_ptr<HtmlElement>& element) {
  CheckArgument(element != nullptr, "GetElementDescedants", 1);
  std::shared_ptr<HostObject> all;
  RaiseIfFailed(element->GetAll(all), "GetElementDescedants", 2, "Unable to retrieve descedant elements.");
  const auto collection = Query(all, &HostObject::QueryCollection, "GetElementDescedants",
                                "Unable to retrieve elements' dispatch from document.");
  return Elements(collection, "GetElementDescedants", "Unable to retrieve element.",
                  "Unable to retrieve element dispatch.");
}

std::string GetDocumentAbsUrl(const std::shared_ptr<PageDocument>& document) {
  CheckArgument(document != nullptr, "GetDocumentAbsUrl", 1);
  const Variant value =
      GetProperty(*document, "URL", "Unable to retrieve document dispatch.", "Unable to retrieve document URL.");
  // A value that holds no text and one that holds an empty text are treated alike, so the
  // dereference below always has a text to return.
  RaiseIfFalse(value.text && !value.text->empty(), "GetDocumentAbsUrl", 2, "Unable to retrieve document path");
  return *value.text;
}

bool GetTagAttribValue(const std::shared_ptr<HtmlElement>& element, const std::string& name, std::string& value) {
  CheckArgument(element != nullptr, "GetTagAttribValue", 1);
  std::optional<std::string> attribute;
  RaiseIfFailed(element->GetAttribute(name, 0, attribute), "GetTagAttribValue", 2, "Unable to retrieve attribute.");
  // On false the caller's value is left as it was, so a default set beforehand survives. The test
  // looks at the raw text, so an attribute of blanks alone returns true with an empty value.
  if (!attribute || attribute->empty()) return false;
  value = std::string(platform::text::TrimBlanks(*attribute));
  return true;
}

DispId GetFunctionIdForName(Dispatch& dispatch, const std::string& name) {
  DispId id = 0;
  RaiseIfFailed(dispatch.GetIdOfName(name, id), "GetFunctionIdForName", 1, "Unable to retrieve function name.");
  return id;
}

std::string GetRelHttpPathToWebsiteRootForDocument(const std::string& webRoot,
                                                   const std::shared_ptr<PageDocument>& document) {
  CheckArgument(document != nullptr, "GetRelHttpPathToWebsiteRootForDocument", 1);
  const std::string page = FileUrlToPath(GetDocumentAbsUrl(document));
  const std::string root = FileUrlToPath(webRoot);
  const std::optional<std::string> relative = RelativePathFromFileToFolder(page, root);
  // This is reached, for instance, when the page has an http URL or lies on another drive than the
  // web; the message shows both paths so that the mismatch can be seen.
  if (!relative) throw AddinException("Unable to create a relative path for:\n" + page + "\n" + root);
  return ToForwardSlashes(*relative);
}

std::string GetScriptFolderHtml(const std::string& webRoot, const std::shared_ptr<PageDocument>& document) {
  // The join puts a single slash at the seam whether or not the root ended in one: ".." and "../"
  // both give "../menu-files", and a page in the root folder gives "./menu-files".
  return JoinUrlPath(GetRelHttpPathToWebsiteRootForDocument(webRoot, document), "menu-files");
}

}  // namespace addin
