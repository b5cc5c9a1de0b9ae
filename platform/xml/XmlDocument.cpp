#include "platform/xml/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/xmlmemory.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <malloc.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/fs/Files.h"
#include "platform/process/CpuTime.h"
#include "platform/xml/AttributeScan.h"

namespace platform::xml {
namespace {

// No network, no DTD, no entity substitution by the parser (entities are
// expanded below, within a budget), no huge-document relaxation of the
// parser's own limits; CDATA arrives as plain text.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Entity references inside entity replacement texts nest at most this deep;
// elements at most kMaxDepth deep.
constexpr int kMaxDepth = 1024;
// What one element made by an entity expansion counts against kMaxEntityText.
constexpr std::size_t kElementCost = 64;

thread_local std::string t_messages;

void CollectMessage(void* /*context*/, const char* format, ...) __attribute__((format(printf, 2, 3)));
void CollectMessage(void* /*context*/, const char* format, ...) {
  if (t_messages.size() > 4096) return;
  char buf[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  t_messages += buf;
}

// Nothing is ever fetched on a document's behalf: not a DTD, not an external
// entity, not a stylesheet's import or document().
xmlParserInputPtr RefuseExternalEntity(const char* /*url*/, const char* /*id*/, xmlParserCtxtPtr /*context*/) {
  return nullptr;
}

void ForbidAll(xsltSecurityPrefsPtr prefs) {
  for (xsltSecurityOption option : {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                    XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK}) {
    xsltSetSecurityPrefs(prefs, option, xsltSecurityForbid);
  }
}

void InstallBudgetAllocator();

void Init() {
  static std::once_flag once;
  std::call_once(once, [] {
    InstallBudgetAllocator();
    xmlInitParser();
    xsltInit();
    xmlSetExternalEntityLoader(RefuseExternalEntity);
    xsltSetGenericErrorFunc(nullptr, CollectMessage);
    // The default preferences guard what a stylesheet pulls in while it is
    // compiled (xsl:import, xsl:include); they live for the process.
    xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
    ForbidAll(prefs);
    xsltSetDefaultSecurityPrefs(prefs);
  });
  // libxml2 keeps its generic error handler per thread.
  xmlSetGenericErrorFunc(nullptr, CollectMessage);
  t_messages.clear();
}

std::string TrimmedMessage(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

struct DocFree {
  void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

struct ContextFree {
  void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
};

// The first error of a parse: the one a reader of the file needs (later ones
// follow from it, "premature end of data" and the like).
struct FirstError {
  bool set = false;
  int line = 0;
  int column = 0;
  int code = 0;
  std::string message;
};

// What one parse watches beside its errors: the entities whose replacement
// text holds a crowded element, and the refusal once one is referenced.
struct ParseWatch {
  FirstError first;
  std::unordered_map<std::string, std::string> crowdedEntities;  // entity -> element
  std::optional<FirstError> refused;
};

ParseWatch* WatchOf(void* userData) {
  return static_cast<ParseWatch*>(static_cast<xmlParserCtxtPtr>(userData)->_private);
}

void RecordFirstError(void* userData, xmlErrorPtr error) {
  ParseWatch* watch = WatchOf(userData);
  if (watch == nullptr || watch->first.set || error == nullptr || error->level < XML_ERR_ERROR) return;
  FirstError& first = watch->first;
  first.set = true;
  first.line = error->line;
  first.column = error->int2;
  first.code = error->code;
  first.message = TrimmedMessage(error->message != nullptr ? error->message : "");
}

std::string TooManyAttributes(const std::string& element) {
  return "the element \"" + element + "\" has more than " + std::to_string(kMaxAttributes) + " attributes";
}

// The scan before the parse reads entity values as they are written; their
// character references ("&#60;") make markup only once the parser decodes
// them, and the parser reads an entity's markup, with the same quadratic
// attribute check, at its first reference. So the decoded text of each
// general entity is scanned as it is declared, and a reference to a crowded
// one stops the parse before the parser reads it. An entity that is never
// referenced costs nothing and is let be.
void DeclareEntity(void* userData, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                   xmlChar* content) {
  auto* context = static_cast<xmlParserCtxtPtr>(userData);
  ParseWatch* watch = WatchOf(userData);
  // The first declaration of a name is the one that holds.
  const bool first = context->myDoc == nullptr || xmlGetDocEntity(context->myDoc, name) == nullptr;
  xmlSAX2EntityDecl(userData, name, type, publicId, systemId, content);
  if (watch == nullptr || !first || type != XML_INTERNAL_GENERAL_ENTITY || content == nullptr) return;
  const std::string_view text(reinterpret_cast<const char*>(content));
  if (const std::optional<CrowdedElement> crowded = FindCrowdedElement(text, Dialect::kXml)) {
    watch->crowdedEntities.emplace(reinterpret_cast<const char*>(name), crowded->name);
  }
}

xmlEntityPtr LookUpEntity(void* userData, const xmlChar* name) {
  auto* context = static_cast<xmlParserCtxtPtr>(userData);
  ParseWatch* watch = WatchOf(userData);
  // Within the document type declaration the parser looks entities up
  // without reading their markup (it keeps each one's text as written).
  if (watch != nullptr && !watch->crowdedEntities.empty() && name != nullptr && context->inSubset == 0) {
    const auto found = watch->crowdedEntities.find(reinterpret_cast<const char*>(name));
    if (found != watch->crowdedEntities.end()) {
      if (!watch->refused) {
        FirstError refusal;
        refusal.set = true;
        refusal.line = context->input != nullptr ? context->input->line : 0;
        refusal.column = context->input != nullptr ? context->input->col : 0;
        refusal.message = TooManyAttributes(found->second);
        watch->refused = refusal;
      }
      xmlStopParser(context);
      return nullptr;
    }
  }
  return xmlSAX2GetEntity(userData, name);
}

DocPtr ParseDocument(std::string_view text, const std::string& url, Stage stage) {
  if (text.size() > kMaxFileBytes) throw Error(stage, url, 0, 0, 0, "the document is too large");
  if (const std::optional<CrowdedElement> crowded = FindCrowdedElement(text, Dialect::kXml)) {
    throw Error(stage, url, crowded->line, crowded->column, 0, TooManyAttributes(crowded->name));
  }
  std::unique_ptr<xmlParserCtxt, ContextFree> context(xmlNewParserCtxt());
  if (!context) throw Error(stage, url, 0, 0, 0, "out of memory");
  ParseWatch watch;
  const FirstError& first = watch.first;
  context->_private = &watch;
  // Called with the context as their user data.
  context->sax->serror = RecordFirstError;
  context->sax->entityDecl = DeclareEntity;
  context->sax->getEntity = LookUpEntity;
  DocPtr doc(xmlCtxtReadMemory(context.get(), text.data(), static_cast<int>(text.size()), url.c_str(), nullptr,
                               kParseOptions));
  if (watch.refused) throw Error(stage, url, watch.refused->line, watch.refused->column, 0, watch.refused->message);
  if (doc && context->wellFormed) return doc;
  if (!first.set) throw Error(stage, url, 0, 0, 0, "not a well-formed document");
  throw Error(stage, url, first.line, first.column, first.code, first.message);
}

std::string ReadBounded(const std::string& path, Stage stage) {
  try {
    return fs::ReadRegularFile(path, kMaxFileBytes);
  } catch (const fs::Error& e) {
    throw Error(stage, path, 0, 0, 0, e.reason().empty() ? e.what() : e.reason());
  }
}

const char* Chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// Builds the element tree from libxml2's nodes. Entity references are left
// in place by the parser; they are expanded here, every expansion counted
// against the budget, so that a few nested definitions cannot make gigabytes.
class Converter {
 public:
  Converter(Stage stage, const std::string& url) : stage_(stage), url_(url) {}

  Element Convert(xmlNodePtr node) {
    Element element;
    Fill(node, element, false, 0);
    return element;
  }

 private:
  void Fill(xmlNodePtr node, Element& element, bool expanded, int depth) {
    if (depth > kMaxDepth) Refuse("the document is nested too deeply");
    if (expanded) Spend(kElementCost);
    if (node->ns != nullptr && node->ns->prefix != nullptr) {
      element.name = Chars(node->ns->prefix);
      element.name += ':';
    }
    element.name += Chars(node->name);
    for (xmlAttrPtr attr = node->properties; attr != nullptr; attr = attr->next) {
      std::string name;
      if (attr->ns != nullptr && attr->ns->prefix != nullptr) name = std::string(Chars(attr->ns->prefix)) + ':';
      name += Chars(attr->name);
      std::string value;
      AttributeText(attr->children, value, expanded, depth + 1);
      element.attributes.emplace_back(std::move(name), std::move(value));
    }
    Content(node->children, element, expanded, depth + 1);
  }

  void Content(xmlNodePtr first, Element& element, bool expanded, int depth) {
    if (depth > kMaxDepth) Refuse("the document is nested too deeply");
    for (xmlNodePtr node = first; node != nullptr; node = node->next) {
      switch (node->type) {
        case XML_ELEMENT_NODE: {
          element.children.emplace_back();
          Fill(node, element.children.back(), expanded, depth + 1);
          break;
        }
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
          if (node->content != nullptr) Append(element, Chars(node->content), expanded);
          break;
        case XML_ENTITY_REF_NODE:
          if (const xmlEntity* entity = ReferencedEntity(node)) {
            if (entity->children != nullptr) {
              Content(entity->children, element, true, depth + 1);
            } else if (entity->etype == XML_INTERNAL_GENERAL_ENTITY && entity->content != nullptr) {
              Append(element, Chars(entity->content), true);
            }
          }
          break;
        default:
          break;  // comments, processing instructions
      }
    }
  }

  void AttributeText(xmlNodePtr first, std::string& value, bool expanded, int depth) {
    if (depth > kMaxDepth) Refuse("the document is nested too deeply");
    for (xmlNodePtr node = first; node != nullptr; node = node->next) {
      if (node->type == XML_TEXT_NODE && node->content != nullptr) {
        const std::string_view text = Chars(node->content);
        if (expanded) Spend(text.size());
        value += text;
      } else if (node->type == XML_ENTITY_REF_NODE) {
        if (const xmlEntity* entity = ReferencedEntity(node)) {
          if (entity->children != nullptr) {
            AttributeText(entity->children, value, true, depth + 1);
          } else if (entity->etype == XML_INTERNAL_GENERAL_ENTITY && entity->content != nullptr) {
            const std::string_view text = Chars(entity->content);
            Spend(text.size());
            value += text;
          }
        }
      }
    }
  }

  static const xmlEntity* ReferencedEntity(xmlNodePtr reference) {
    // A reference node's child is the declaration of its entity.
    const xmlNode* declaration = reference->children;
    if (declaration == nullptr || declaration->type != XML_ENTITY_DECL) return nullptr;
    return reinterpret_cast<const xmlEntity*>(declaration);
  }

  void Append(Element& element, std::string_view text, bool expanded) {
    if (expanded) Spend(text.size());
    std::string& target = element.children.empty() ? element.text : element.children.back().tail;
    target += text;
  }

  void Spend(std::size_t bytes) {
    if (bytes > budget_) Refuse("entity references expand to too much text");
    budget_ -= bytes;
  }

  [[noreturn]] void Refuse(const char* reason) const { throw Error(stage_, url_, 0, 0, 0, reason); }

  Stage stage_;
  const std::string& url_;
  std::size_t budget_ = kMaxEntityText;
};

Element ConvertRoot(xmlDocPtr doc, Stage stage, const std::string& url) {
  xmlNodePtr root = xmlDocGetRootElement(doc);
  if (root == nullptr) throw Error(stage, url, 0, 0, 0, "the document has no element");
  return Converter(stage, url).Convert(root);
}

struct StylesheetFree {
  void operator()(xsltStylesheetPtr style) const { xsltFreeStylesheet(style); }
};
struct TransformFree {
  void operator()(xsltTransformContextPtr context) const { xsltFreeTransformContext(context); }
};
struct SecurityFree {
  void operator()(xsltSecurityPrefsPtr prefs) const { xsltFreeSecurityPrefs(prefs); }
};

// The budget of the transformation running on this thread. libxml2 and
// libxslt allocate through the functions below and tell every node they make
// to the thread's registration hook: both spend the budget there, on the
// transformation's own thread. A transformation told to stop ends at its
// next instruction; an allocation past twice the memory budget fails at once.
class TransformBudget {
 public:
  TransformBudget(xsltTransformContextPtr context, const TransformLimits& limits)
      : context_(context),
        limits_(limits),
        previous_(xmlRegisterNodeDefault(&TransformBudget::OnNode)),
        deadline_(process::ThreadCpuMilliseconds() + limits.milliseconds) {
    t_current = this;
    if (context->xpathCtxt != nullptr) {
      context->xpathCtxt->opLimit = limits.xpathOperations;
      context->xpathCtxt->opCount = 0;
    }
  }
  ~TransformBudget() {
    xmlRegisterNodeDefault(previous_);
    t_current = nullptr;
  }
  TransformBudget(const TransformBudget&) = delete;
  TransformBudget& operator=(const TransformBudget&) = delete;

  static TransformBudget* Current() { return t_current; }

  // Why the transformation was stopped; empty while it was not.
  std::string Exceeded() const {
    if (!exceeded_.empty()) return exceeded_;
    const xmlXPathContextPtr xpath = context_->xpathCtxt;
    if (xpath != nullptr && xpath->opCount >= xpath->opLimit) {
      return "the transformation was stopped: it did more than " + std::to_string(limits_.xpathOperations) +
             " XPath operations";
    }
    return std::string();
  }

  // Whether `bytes` more may be taken; past the budget the transformation
  // is stopped, past twice the budget the allocation is refused.
  bool MayTake(std::size_t bytes) const {
    const auto most = static_cast<std::int64_t>(2 * limits_.bytes);
    return bytes <= 2 * limits_.bytes && held_ + static_cast<std::int64_t>(bytes) <= most;
  }
  void Took(std::size_t bytes) {
    held_ += static_cast<std::int64_t>(bytes);
    if (held_ > static_cast<std::int64_t>(limits_.bytes)) {
      Stop("the transformation was stopped: it needed more than " + std::to_string(limits_.bytes >> 20) +
           " MB");
    }
    Tick();
  }
  void Gave(std::size_t bytes) { held_ -= static_cast<std::int64_t>(bytes); }

 private:
  static void OnNode(xmlNodePtr) {
    if (TransformBudget* self = t_current) self->Tick();
  }

  void Tick() {
    if ((++ticks_ & 255) == 0 && exceeded_.empty() && process::ThreadCpuMilliseconds() > deadline_) {
      Stop("the transformation was stopped: it took longer than " + std::to_string(limits_.milliseconds) +
           " ms");
    }
  }

  void Stop(std::string reason) {
    if (!exceeded_.empty()) return;
    exceeded_ = std::move(reason);
    context_->state = XSLT_STATE_STOPPED;
  }

  static thread_local TransformBudget* t_current;

  xsltTransformContextPtr context_;
  const TransformLimits limits_;
  xmlRegisterNodeFunc previous_;
  // In the thread's processor time.
  const std::int64_t deadline_;
  std::int64_t held_ = 0;  // bytes taken less bytes given back while it runs
  std::uint32_t ticks_ = 0;
  std::string exceeded_;
};

thread_local TransformBudget* TransformBudget::t_current = nullptr;

// libxml2's allocation functions, wrapped to keep the budget of a
// transformation running on the calling thread; outside one they only pass
// through. Installed only over the C library's own, whose block sizes can be
// asked.
xmlFreeFunc g_free = nullptr;
xmlMallocFunc g_malloc = nullptr;
xmlReallocFunc g_realloc = nullptr;

void BudgetFree(void* block) {
  if (block != nullptr) {
    if (TransformBudget* budget = TransformBudget::Current()) budget->Gave(malloc_usable_size(block));
  }
  g_free(block);
}

void* BudgetMalloc(std::size_t size) {
  TransformBudget* budget = TransformBudget::Current();
  if (budget == nullptr) return g_malloc(size);
  if (!budget->MayTake(size)) return nullptr;
  void* block = g_malloc(size);
  if (block != nullptr) budget->Took(malloc_usable_size(block));
  return block;
}

void* BudgetRealloc(void* block, std::size_t size) {
  TransformBudget* budget = TransformBudget::Current();
  if (budget == nullptr) return g_realloc(block, size);
  const std::size_t before = block != nullptr ? malloc_usable_size(block) : 0;
  if (size > before && !budget->MayTake(size - before)) return nullptr;
  void* moved = g_realloc(block, size);
  if (moved != nullptr) {
    budget->Gave(before);
    budget->Took(malloc_usable_size(moved));
  }
  return moved;
}

char* BudgetStrdup(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(BudgetMalloc(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

void InstallBudgetAllocator() {
  xmlStrdupFunc strdupFunc = nullptr;
  if (xmlMemGet(&g_free, &g_malloc, &g_realloc, &strdupFunc) != 0) return;
  if (g_free != &::free || g_malloc != &::malloc || g_realloc != &::realloc) return;
  xmlMemSetup(BudgetFree, BudgetMalloc, BudgetRealloc, BudgetStrdup);
}

Element Transform(xmlDocPtr doc, const std::string& path, const std::string& stylesheetPath,
                  const TransformLimits& limits) {
  DocPtr styleDoc = ParseDocument(ReadBounded(stylesheetPath, Stage::kStylesheet), stylesheetPath, Stage::kStylesheet);
  t_messages.clear();
  std::unique_ptr<xsltStylesheet, StylesheetFree> style(xsltParseStylesheetDoc(styleDoc.get()));
  if (!style) {
    throw Error(Stage::kTransformation, stylesheetPath, 0, 0, 0,
                TrimmedMessage(t_messages.empty() ? "not a stylesheet" : t_messages));
  }
  styleDoc.release();  // the stylesheet owns its document now

  std::unique_ptr<xsltTransformContext, TransformFree> context(xsltNewTransformContext(style.get(), doc));
  std::unique_ptr<xsltSecurityPrefs, SecurityFree> prefs(xsltNewSecurityPrefs());
  if (!context || !prefs) throw Error(Stage::kTransformation, stylesheetPath, 0, 0, 0, "out of memory");
  ForbidAll(prefs.get());
  xsltSetCtxtSecurityPrefs(prefs.get(), context.get());
  xsltSetTransformErrorFunc(context.get(), nullptr, CollectMessage);
  DocPtr result;
  std::string exceeded;
  {
    TransformBudget budget(context.get(), limits);
    result.reset(xsltApplyStylesheetUser(style.get(), doc, nullptr, nullptr, nullptr, context.get()));
    exceeded = budget.Exceeded();
  }
  if (!exceeded.empty()) throw Error(Stage::kTransformation, stylesheetPath, 0, 0, 0, exceeded);
  if (!result || context->state != XSLT_STATE_OK) {
    throw Error(Stage::kTransformation, stylesheetPath, 0, 0, 0,
                TrimmedMessage(t_messages.empty() ? "the transformation failed" : t_messages));
  }
  // The result tree is read as it is: serialising it first would turn the
  // entities of an HTML output method into text that XML cannot read back.
  return ConvertRoot(result.get(), Stage::kResult, path);
}

std::string ErrorText(const std::string& url, int line, int column, const std::string& reason) {
  std::string text = url;
  if (line > 0) text += ":" + std::to_string(line) + ":" + std::to_string(column);
  return text + ": " + reason;
}

}  // namespace

Error::Error(Stage stage, std::string url, int line, int column, int code, std::string reason)
    : std::runtime_error(ErrorText(url, line, column, reason)),
      stage(stage),
      url(std::move(url)),
      line(line),
      column(column),
      code(code),
      reason(std::move(reason)) {}

const std::string* Element::Attribute(std::string_view name) const {
  for (const auto& attribute : attributes) {
    if (attribute.first == name) return &attribute.second;
  }
  return nullptr;
}

namespace {

void CollectText(const Element& element, std::string& out) {
  out += element.text;
  for (const Element& child : element.children) {
    CollectText(child, out);
    out += child.tail;
  }
}

}  // namespace

std::string Element::AllText() const {
  std::string all;
  CollectText(*this, all);
  const char* space = " \t\r\n";
  const std::size_t first = all.find_first_not_of(space);
  if (first == std::string::npos) return std::string();
  const std::size_t last = all.find_last_not_of(space);
  return all.substr(first, last - first + 1);
}

Element LoadFile(const std::string& path, const std::string& stylesheetPath, const TransformLimits& limits) {
  Init();
  DocPtr doc = ParseDocument(ReadBounded(path, Stage::kDocument), path, Stage::kDocument);
  if (stylesheetPath.empty()) return ConvertRoot(doc.get(), Stage::kDocument, path);
  return Transform(doc.get(), path, stylesheetPath, limits);
}

Element Parse(std::string_view text, const std::string& url) {
  Init();
  DocPtr doc = ParseDocument(text, url, Stage::kDocument);
  return ConvertRoot(doc.get(), Stage::kDocument, url);
}

}  // namespace platform::xml
