#include "addin/host/HtmlFileHost.h"

#include <algorithm>
#include <filesystem>

#include "addin/host/PageSource.h"
#include "platform/xml/HtmlPage.h"
#include "platform/text/NoCase.h"

namespace addin::host {

using platform::xml::HtmlPage;
using PageNode = HtmlPage::Node;
using platform::text::EqualsNoCase;

// The page is edited in its parsed form, and the same edits are made to its
// own bytes, which are what is written back: the rest of the page stays byte
// for byte. Only when an element cannot be found again in the bytes is the
// parsed page written instead.
struct HtmlFileHost::Page {
  HtmlPage document;
  PageNode* active = nullptr;
  std::optional<HtmlPage::Position> caret;
  std::string url;
  int viewMode = 1;
  bool changed = false;
  std::string source;
  std::vector<SourceSplice> splices;  // the caret's comment goes in any case
  bool reformat = false;
  std::optional<SourceRange> caretSource;  // the caret's comment in `source`
};

namespace {

using PagePtr = std::shared_ptr<HtmlFileHost::Page>;

// Where `node` stands in the page's bytes: its start tag among the scanned
// ones, found by counting the elements of its name before it.
std::optional<std::size_t> SourceTagOf(const HtmlFileHost::Page& page, const std::vector<SourceTag>& tags,
                                       PageNode* node) {
  const HtmlPage& document = page.document;
  const std::string name = document.TagName(node);
  std::size_t before = 0;
  bool found = false;
  for (PageNode* n : document.Select("//*")) {
    if (n == node) {
      found = true;
      break;
    }
    if (document.TagName(n) == name) ++before;
  }
  if (!found) return std::nullopt;
  for (std::size_t k = 0; k < tags.size(); ++k) {
    if (tags[k].closing || tags[k].name != name) continue;
    if (before-- != 0) continue;
    // An element the parser made up (or moved) would match the wrong tag.
    const std::optional<std::string> id = document.Attribute(node, "id");
    const std::string_view text(page.source.data() + tags[k].range.begin, tags[k].range.end - tags[k].range.begin);
    if (id && !id->empty() && text.find(*id) == std::string_view::npos) return std::nullopt;
    return k;
  }
  return std::nullopt;
}

// The bytes of `node`, start tag to end tag.
std::optional<SourceRange> SourceRangeOf(const HtmlFileHost::Page& page, PageNode* node) {
  const std::vector<SourceTag> tags = ScanTags(page.source);
  const std::optional<std::size_t> at = SourceTagOf(page, tags, node);
  return at ? ElementRange(tags, *at) : std::nullopt;
}

// Where text added at the end of `node` goes in the bytes: before its end
// tag; for a body the page does not spell out, before "</html>" or at the end.
std::optional<std::size_t> SourceEndOf(const HtmlFileHost::Page& page, PageNode* node) {
  const std::vector<SourceTag> tags = ScanTags(page.source);
  const std::string name = page.document.TagName(node);
  if (const std::optional<std::size_t> at = SourceTagOf(page, tags, node)) {
    const std::optional<SourceRange> range = ElementRange(tags, *at);
    if (!range || range->end == tags[*at].range.end) return std::nullopt;
    for (std::size_t k = tags.size(); k-- > *at;) {
      if (tags[k].closing && tags[k].name == name && tags[k].range.end == range->end) return tags[k].range.begin;
    }
    return std::nullopt;
  }
  if (name != "body") return std::nullopt;
  for (const SourceTag& t : tags) {
    if (t.name == "body") return std::nullopt;  // spelled out but not found again
  }
  for (std::size_t k = tags.size(); k-- > 0;) {
    if (tags[k].closing && tags[k].name == "html") return tags[k].range.begin;
  }
  return page.source.size();
}

// `text` with the page's line ends: a page whose lines all end in CR LF gets
// pasted lines that do too; any other page gets them as they come.
std::string InLineEndsOf(const std::string& source, const std::string& text) {
  std::size_t lineEnds = 0;
  std::size_t crLf = 0;
  for (std::size_t i = source.find('\n'); i != std::string::npos; i = source.find('\n', i + 1)) {
    ++lineEnds;
    if (i > 0 && source[i - 1] == '\r') ++crLf;
  }
  if (lineEnds == 0 || crLf != lineEnds) return text;
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

void AddSplice(HtmlFileHost::Page& page, std::optional<SourceRange> range, const std::string& text) {
  if (range) {
    // A change that swallows an earlier one (the caret's comment inside a
    // replaced division) makes it moot.
    page.splices.erase(std::remove_if(page.splices.begin(), page.splices.end(),
                                      [&](const SourceSplice& s) {
                                        return range->begin <= s.range.begin && s.range.end <= range->end &&
                                               range->begin < range->end;
                                      }),
                       page.splices.end());
    page.splices.push_back({*range, InLineEndsOf(page.source, text)});
  } else {
    page.reformat = true;
  }
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(path.empty() ? "." : path, ec);
  return (ec ? std::filesystem::path(path) : p.lexically_normal()).string();
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

class FileCollection final : public HtmlElementCollection {
 public:
  FileCollection(PagePtr page, std::vector<PageNode*> nodes) : page_(std::move(page)), nodes_(std::move(nodes)) {}

  HResult QueryCollection(std::shared_ptr<HtmlElementCollection>& out) override {
    return Self<HtmlElementCollection>(out, this);
  }
  HResult GetLength(long& out) override {
    out = static_cast<long>(nodes_.size());
    return S_OK;
  }
  HResult Item(long index, std::shared_ptr<HostObject>& out) override;
  HResult Tags(const std::string& tagName, std::shared_ptr<HostObject>& out) override {
    std::vector<PageNode*> matching;
    for (PageNode* n : nodes_) {
      if (EqualsNoCase(page_->document.TagName(n), tagName)) matching.push_back(n);
    }
    out = std::make_shared<FileCollection>(page_, std::move(matching));
    return S_OK;
  }

 private:
  PagePtr page_;
  std::vector<PageNode*> nodes_;
};

class FileElement final : public HtmlElement {
 public:
  FileElement(PagePtr page, PageNode* node) : page_(std::move(page)), node_(node) {}

  PageNode* Node() const { return node_; }

  HResult QueryElement(std::shared_ptr<HtmlElement>& out) override { return Self<HtmlElement>(out, this); }
  // Upper case, as a browser's document object model gives tag names.
  HResult GetTagName(std::string& out) override {
    out = platform::text::ToUpperAscii(page_->document.TagName(node_));
    return S_OK;
  }
  HResult GetAttribute(const std::string& name, int /*flags*/, std::optional<std::string>& out) override {
    out = page_->document.Attribute(node_, name);
    return S_OK;
  }
  HResult Contains(const std::shared_ptr<HtmlElement>& other, bool& out) override {
    const auto* element = dynamic_cast<const FileElement*>(other.get());
    out = element != nullptr && page_->document.Contains(node_, element->node_);
    return S_OK;
  }
  HResult GetChildren(std::shared_ptr<HostObject>& out) override {
    out = std::make_shared<FileCollection>(page_, page_->document.Children(node_));
    return S_OK;
  }
  HResult GetAll(std::shared_ptr<HostObject>& out) override {
    out = std::make_shared<FileCollection>(page_, page_->document.Descendants(node_));
    return S_OK;
  }
  HResult PutOuterHtml(const std::string& text) override {
    const std::optional<SourceRange> range = SourceRangeOf(*page_, node_);
    try {
      page_->document.Replace(node_, text);
    } catch (const HtmlPage::Error&) {
      return E_FAIL;
    }
    AddSplice(*page_, range, text);
    page_->changed = true;
    return S_OK;
  }

 private:
  PagePtr page_;
  PageNode* node_;
};

HResult FileCollection::Item(long index, std::shared_ptr<HostObject>& out) {
  out.reset();
  if (index < 0 || static_cast<std::size_t>(index) >= nodes_.size()) return E_INVALIDARG;
  out = std::make_shared<FileElement>(page_, nodes_[static_cast<std::size_t>(index)]);
  return S_OK;
}

// Pastes at the caret, else at the end of the active element, else at the
// end of the body.
class FileRange final : public HtmlTextRange {
 public:
  explicit FileRange(PagePtr page) : page_(std::move(page)) {}

  HResult QueryTextRange(std::shared_ptr<HtmlTextRange>& out) override { return Self<HtmlTextRange>(out, this); }
  HResult PasteHtml(const std::string& text) override {
    HtmlPage& document = page_->document;
    HtmlPage::Position at;
    std::optional<SourceRange> place;
    if (page_->caret && document.IsValid(*page_->caret)) {
      at = *page_->caret;
      // Pasted where the caret's comment stood, in its place.
      const std::optional<SourceRange>& caret = page_->caretSource;
      if (caret && !page_->splices.empty() && page_->splices.front().range.begin == caret->begin) {
        place = caret;
        page_->splices.erase(page_->splices.begin());
      }
    } else {
      at.parent = page_->active != nullptr ? page_->active : document.Body();
      if (const std::optional<std::size_t> end = SourceEndOf(*page_, at.parent)) place = SourceRange{*end, *end};
    }
    try {
      document.Insert(at, text);
    } catch (const HtmlPage::Error&) {
      return E_FAIL;
    }
    AddSplice(*page_, place, text);
    page_->changed = true;
    return S_OK;
  }

 private:
  PagePtr page_;
};

class FileSelection final : public HtmlSelection {
 public:
  explicit FileSelection(PagePtr page) : page_(std::move(page)) {}

  HResult QuerySelection(std::shared_ptr<HtmlSelection>& out) override { return Self<HtmlSelection>(out, this); }
  HResult CreateRange(std::shared_ptr<HostObject>& out) override {
    out = std::make_shared<FileRange>(page_);
    return S_OK;
  }

 private:
  PagePtr page_;
};

// Late binding by name, names compared without regard to case.
HResult IdOf(const std::vector<const char*>& names, const std::string& name, DispId& id) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (EqualsNoCase(names[i], name)) {
      id = static_cast<DispId>(i + 1);
      return S_OK;
    }
  }
  return static_cast<HResult>(0x80020006u);  // unknown name
}

class FileDocument final : public PageDocument, public Dispatch {
 public:
  explicit FileDocument(PagePtr page) : page_(std::move(page)) {}

  HResult QueryPageDocument(std::shared_ptr<PageDocument>& out) override { return Self<PageDocument>(out, this); }
  HResult QueryDispatch(std::shared_ptr<Dispatch>& out) override { return Self<Dispatch>(out, this); }
  HResult GetIdOfName(const std::string& name, DispId& id) override {
    return IdOf({"activeElement", "selection", "body", "URL"}, name, id);
  }
  HResult GetProperty(DispId id, Variant& value) override {
    value = Variant();
    switch (id) {
      case 1:
        if (page_->active != nullptr) value.object = std::make_shared<FileElement>(page_, page_->active);
        return S_OK;
      case 2:
        value.object = std::make_shared<FileSelection>(page_);
        return S_OK;
      case 3:
        value.object = std::make_shared<FileElement>(page_, page_->document.Body());
        return S_OK;
      case 4:
        value.text = page_->url;
        return S_OK;
      default:
        return static_cast<HResult>(0x80020003u);  // no such member
    }
  }

 private:
  PagePtr page_;
};

class FilePageWindow final : public PageWindow, public Dispatch {
 public:
  explicit FilePageWindow(PagePtr page) : page_(std::move(page)) {}

  HResult QueryDispatch(std::shared_ptr<Dispatch>& out) override { return Self<Dispatch>(out, this); }
  HResult GetViewMode(int& out) override {
    out = page_->viewMode;
    return S_OK;
  }
  HResult GetIdOfName(const std::string& name, DispId& id) override { return IdOf({"ActiveDocument"}, name, id); }
  HResult GetProperty(DispId id, Variant& value) override {
    value = Variant();
    if (id != 1) return static_cast<HResult>(0x80020003u);
    value.object = std::make_shared<FileDocument>(page_);
    return S_OK;
  }

 private:
  PagePtr page_;
};

class FileWeb final : public Web {
 public:
  explicit FileWeb(std::string folder) : folder_(std::move(folder)) {}
  HResult GetUrl(std::string& out) override {
    out = folder_;
    return S_OK;
  }

 private:
  std::string folder_;
};

}  // namespace

class HtmlFileHost::FileApplication final : public addin::Application {
 public:
  explicit FileApplication(HtmlFileHost& host) : host_(host) {}

  HResult QueryApplication(std::shared_ptr<addin::Application>& out) override {
    return Self<addin::Application>(out, this);
  }
  HResult GetCommandBars(std::shared_ptr<CommandBars>& out) override {
    out = host_.bars_;
    return S_OK;
  }
  HResult GetActiveWeb(std::shared_ptr<Web>& out) override {
    out = std::make_shared<FileWeb>(host_.webFolder_);
    return S_OK;
  }
  HResult GetActivePageWindow(std::shared_ptr<PageWindow>& out) override {
    out.reset();
    if (host_.page_ != nullptr) out = std::make_shared<FilePageWindow>(host_.page_);
    return S_OK;
  }

 private:
  HtmlFileHost& host_;
};

HtmlFileHost::HtmlFileHost(const std::string& webFolder)
    : bars_(std::make_shared<CommandBarSet>()),
      application_(std::make_shared<FileApplication>(*this)),
      webFolder_(WithoutTrailingSlash(Absolute(webFolder))) {}

HtmlFileHost::~HtmlFileHost() { Close(); }

void HtmlFileHost::OpenPage(const std::string& path, const std::string& bytes, const PageOptions& options) {
  const std::string absolute = Absolute(path);
  // The caret is where a browser would see the comment, in the page's
  // markup. One that stands where no markup may go (in a textarea, the
  // title, a script, SVG, an attribute value) is no place for a menu: the
  // page is refused as it is rather than changed somewhere else.
  const CommentSearch caret = FindMarkupComment(bytes, "caret");
  if (!caret.found && !caret.misplaced.empty() && options.activeXPath.empty()) {
    throw Error("the caret <!--caret--> stands " + caret.misplaced + ", where no menu can go");
  }
  // The parser reads a comment in a textarea or the like as one too: the
  // caret's own comment gets a text that no other has, so the parsed page
  // has it where the bytes do.
  std::string marked;
  std::string marker = "caret";
  if (caret.found) {
    // Longer than the longest run of '#' in the page, so found nowhere
    // else; one pass, whatever markers the page already holds.
    std::size_t run = 0;
    std::size_t longest = 0;
    for (const char c : bytes) longest = std::max(longest, run = c == '#' ? run + 1 : 0);
    marker = "caret " + std::string(longest + 1, '#');
    marked = bytes;
    marked.replace(caret.found->begin + 4, caret.found->end - caret.found->begin - 7, marker);
  }
  std::optional<HtmlPage> document;
  try {
    document.emplace(HtmlPage::Parse(caret.found ? std::string_view(marked) : std::string_view(bytes), absolute));
  } catch (const HtmlPage::Error& e) {
    throw Error(e.what());
  }
  auto page = std::make_shared<Page>(Page{std::move(*document), nullptr, std::nullopt, "file://" + absolute,
                                          options.viewMode, false, bytes, {}, false, caret.found});
  if (caret.found) {
    page->caret = page->document.TakeComment(marker);
    if (!page->caret) throw Error("the caret <!--caret--> stands where no menu can go");
    AddSplice(*page, caret.found, std::string());
  }
  // A caret outside the body (in the head, say) is no place for a menu.
  if (page->caret && !page->document.Contains(page->document.Body(), page->caret->parent)) page->caret.reset();
  if (options.viewMode == 1) {
    if (!options.activeXPath.empty()) {
      std::vector<PageNode*> selected;
      try {
        selected = page->document.Select(options.activeXPath);
      } catch (const HtmlPage::Error& e) {
        throw Error(e.what());
      }
      if (selected.empty()) throw Error("the XPath expression \"" + options.activeXPath + "\" selects no element");
      page->active = selected.front();
    } else if (page->caret) {
      page->active = page->caret->parent;
    } else {
      page->active = page->document.Body();
    }
  }
  const std::string web = options.webFolder.empty() ? std::filesystem::path(absolute).parent_path().string()
                                                    : Absolute(options.webFolder);
  webFolder_ = WithoutTrailingSlash(web);
  page_ = std::move(page);
}

std::shared_ptr<HostObject> HtmlFileHost::Application() const { return application_; }

bool HtmlFileHost::Changed() const { return page_ != nullptr && page_->changed; }

std::string HtmlFileHost::Serialize() const {
  if (page_ == nullptr) return std::string();
  if (!page_->reformat) {
    if (std::optional<std::string> spliced = ApplySplices(page_->source, page_->splices)) return *std::move(spliced);
  }
  return page_->document.Serialize();
}

void HtmlFileHost::Close() {
  bars_->Clear();
  page_.reset();
}

}  // namespace addin::host

