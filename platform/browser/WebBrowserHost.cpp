#include "platform/browser/WebBrowserHost.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <system_error>

#include "platform/browser/GuiThread.h"
#include "platform/fs/Files.h"

namespace platform::browser {
namespace {

const char kCannotCreate[] = "cannot create browser window";
const char kCannotNavigate[] = "cannot navigate to location";
const char kContentRectFailed[] = "GetContentRect failed";
const char kBitmapFailed[] = "GetBitmap failed";

// How long a script or a capture may take before it counts as failed: both
// run in the browser's own process, which may have died.
constexpr std::chrono::milliseconds kReplyLimit{10000};

// Pages call window.navigate to ask the host for something ("event:ready");
// it is not a standard function, so every page gets it before its own scripts.
const char kNavigateShim[] = "if(!window.navigate)window.navigate=function(u){window.location.href=u;};";

// Local files are shown through a scheme of our own. The file scheme of this
// WebKit takes a page's type from its content rather than its name, and the
// generator's pages declare an XHTML document type: they would be parsed as
// XML, where their scripts cannot write into the page. Served under our
// scheme, a file's type comes from its name, as in every other browser;
// owners see file URLs throughout.
const char kLocalScheme[] = "velliard-file";
const char kFileScheme[] = "file";

bool HasSchemePrefix(const std::string& uri, const char* scheme) {
  const std::size_t n = std::strlen(scheme);
  return uri.size() > n && g_ascii_strncasecmp(uri.c_str(), scheme, n) == 0 && uri[n] == ':';
}

std::string SwapScheme(const std::string& uri, const char* from, const char* to) {
  return HasSchemePrefix(uri, from) ? to + uri.substr(std::strlen(from)) : uri;
}

// What the owner sees of an address the browser reports.
std::string Shown(const gchar* uri) { return uri ? SwapScheme(uri, kLocalScheme, kFileScheme) : std::string(); }

// Pages are shown only from the folders their owner navigated to, and may
// load nothing from anywhere else: a page comes with a skin from a stranger,
// and its scripts run while it is shown.
//
// The folders, each as its canonical path, of the host whose view asks.
using AllowedFolders = std::set<std::filesystem::path>;
const char kFoldersKey[] = "velliard-allowed-folders";

// The canonical path of the file that a local `uri` names; empty when it
// names none.
std::filesystem::path LocalPath(const std::string& uri) {
  if (!HasSchemePrefix(uri, kLocalScheme)) return {};
  // A query or a fragment does not change the file.
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return {};
  const gchar* host = g_uri_get_host(parsed);
  gchar* name = (host == nullptr || *host == '\0' || g_ascii_strcasecmp(host, "localhost") == 0)
                    ? g_uri_unescape_string(g_uri_get_path(parsed), "/")
                    : nullptr;
  g_uri_unref(parsed);
  if (name == nullptr) return {};
  std::error_code ec;
  // Links are followed, so that none leads out of a folder.
  std::filesystem::path path = name[0] == '/' ? std::filesystem::weakly_canonical(name, ec) : std::filesystem::path();
  g_free(name);
  return ec ? std::filesystem::path() : path;
}

// Whether `path` (canonical) lies inside one of `folders`.
bool IsInside(const std::filesystem::path& path, const AllowedFolders* folders) {
  if (folders == nullptr || path.empty()) return false;
  for (const std::filesystem::path& folder : *folders) {
    auto p = path.begin();
    bool inside = true;
    for (auto f = folder.begin(); f != folder.end() && inside; ++f, ++p) inside = p != path.end() && *p == *f;
    if (inside && p != path.end()) return true;
  }
  return false;
}

const AllowedFolders* FoldersOf(WebKitWebView* view) {
  return view ? static_cast<const AllowedFolders*>(g_object_get_data(G_OBJECT(view), kFoldersKey)) : nullptr;
}

// A page may go to its own folders' files and to an empty page; nowhere else.
bool MayShow(WebKitWebView* view, const std::string& uri) {
  return uri == "about:blank" || IsInside(LocalPath(uri), FoldersOf(view));
}

// Serves the file that was checked: a page's folders hold it.
void ServeLocalFile(WebKitURISchemeRequest* request, gpointer) {
  const gchar* uri = webkit_uri_scheme_request_get_uri(request);
  const std::filesystem::path checked = LocalPath(uri ? uri : "");
  if (!IsInside(checked, FoldersOf(webkit_uri_scheme_request_get_web_view(request)))) {
    GError* refused = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "outside the page's folder");
    webkit_uri_scheme_request_finish_error(request, refused);
    g_error_free(refused);
    return;
  }
  GFile* file = g_file_new_for_path(checked.c_str());
  GError* error = nullptr;
  GFileInputStream* stream = g_file_read(file, nullptr, &error);
  if (!stream) {
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  } else {
    GFileInfo* info = g_file_input_stream_query_info(stream, G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, nullptr);
    const gint64 size = info ? g_file_info_get_size(info) : -1;
    gboolean uncertain = FALSE;
    // The type comes from the name the page asked for.
    gchar* type = g_content_type_guess(webkit_uri_scheme_request_get_path(request), nullptr, 0, &uncertain);
    gchar* mime = type && !uncertain ? g_content_type_get_mime_type(type) : nullptr;
    // Without a type known from the name the browser looks at the content.
    webkit_uri_scheme_request_finish(request, G_INPUT_STREAM(stream), size, mime);
    g_free(mime);
    g_free(type);
    if (info) g_object_unref(info);
    g_object_unref(stream);
  }
  g_object_unref(file);
}

// Every load but of a local file, a data or blob URL or an empty page is
// blocked inside the browser's own processes: requests of every kind
// (pictures, scripts, frames, fetches, beacons, sockets, pings) to any
// server or to file URLs. Local files are then held to the page's folders
// by ServeLocalFile. The rules' patterns know no alternatives: one rule for
// each scheme let through.
const char kContentRules[] =
    "[{\"trigger\":{\"url-filter\":\".*\"},\"action\":{\"type\":\"block\"}},"
    "{\"trigger\":{\"url-filter\":\"^velliard-file:\"},\"action\":{\"type\":\"ignore-previous-rules\"}},"
    "{\"trigger\":{\"url-filter\":\"^data:\"},\"action\":{\"type\":\"ignore-previous-rules\"}},"
    "{\"trigger\":{\"url-filter\":\"^blob:\"},\"action\":{\"type\":\"ignore-previous-rules\"}},"
    "{\"trigger\":{\"url-filter\":\"^about:\"},\"action\":{\"type\":\"ignore-previous-rules\"}}]";

void DisableFeatures(WebKitSettings* settings, std::initializer_list<const char*> names) {
  WebKitFeatureList* all = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(all); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(all, i);
    for (const char* name : names) {
      if (std::strcmp(webkit_feature_get_identifier(feature), name) == 0) {
        webkit_settings_set_feature_enabled(settings, feature, FALSE);
      }
    }
  }
  webkit_feature_list_unref(all);
}

// Port 0 of this machine: a connection to it fails at once.
const char kNoProxy[] = "http://0.0.0.0:0";

// The compilation of the rules above, once for the process. It is started
// when the first host is made and usually done by the time a browser is:
// waiting for it pumps the GUI thread. Never freed: a reply may come late.
struct FilterState {
  bool started = false;
  bool arrived = false;
  WebKitUserContentFilter* filter = nullptr;
  std::string error;
};

FilterState& Filter() {
  static FilterState* const state = new FilterState;
  return *state;
}

void OnFilterSaved(GObject* store, GAsyncResult* result, gpointer) {
  FilterState& state = Filter();
  GError* error = nullptr;
  state.filter = webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
  if (error) {
    state.error = error->message;
    g_error_free(error);
  }
  state.arrived = true;
  g_object_unref(store);
}

// The compiled rules live in a private folder of the process's own. A
// failure is kept: then no browser is ever made.
void StartLocalOnlyFilter() {
  FilterState& state = Filter();
  if (state.started) return;
  state.started = true;
  try {
    static const fs::TempFolder storage = [] {
      // A designer killed by a signal leaves its rules folder behind; the
      // next one clears such leftovers before it makes its own.
      const fs::Path root = fs::PrivateTempRoot();
      fs::RemoveDeadTempFoldersOnce(root, "velliard-rules");
      return fs::TempFolder(root, "velliard-rules");
    }();
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(storage.path().c_str());
    GBytes* rules = g_bytes_new_static(kContentRules, sizeof kContentRules - 1);
    webkit_user_content_filter_store_save(store, "local-only", rules, nullptr, OnFilterSaved, nullptr);
    g_bytes_unref(rules);
  } catch (const std::exception& e) {
    state.error = e.what();
    state.arrived = true;
  }
}

// The compiled rules; throws with the reason when they cannot be had.
WebKitUserContentFilter* LocalOnlyFilter() {
  StartLocalOnlyFilter();
  FilterState& state = Filter();
  if (!state.arrived && PumpUntil([&state] { return state.arrived; }, kReplyLimit) != WaitResult::kDone) {
    throw std::runtime_error("the browser's load rules were not ready in time");
  }
  if (!state.filter) throw std::runtime_error("the browser's load rules cannot be set: " + state.error);
  return state.filter;
}

// The offset boxes of the body's child elements, joined: a child starts the
// result while the result has no positive width, else the result grows to
// hold it. Answers "x,y,width,height".
// The body's children joined; then the outer shadows of every element shown
// (a pop-up's drop shadow or glow) widen it, so that a capture shows them
// whole rather than cut at the element's edge.
const char kContentRectScript[] =
    "(function(){"
    "var c=document.body.children,r=null;"
    "function join(x,y,w,h){var l=Math.min(r[0],x),t=Math.min(r[1],y);"
    "r=[l,t,Math.max(r[0]+r[2],x+w)-l,Math.max(r[1]+r[3],y+h)-t];}"
    "for(var i=0;i<c.length;i++){"
    "var e=c[i],x=0,y=0;"
    "for(var p=e;p;p=p.offsetParent){x+=p.offsetLeft|0;y+=p.offsetTop|0;}"
    "var w=e.offsetWidth|0,h=e.offsetHeight|0;"
    "if(!r||r[2]<=0){r=[x,y,w,h];continue;}"
    "join(x,y,w,h);"
    "}"
    "if(r&&r[2]>0&&r[3]>0){"
    "var all=document.body.getElementsByTagName('*');"
    "for(var i=0;i<all.length;i++){"
    "var s=getComputedStyle(all[i]);"
    "if(s.boxShadow=='none'||s.visibility=='hidden')continue;"
    "var b=all[i].getBoundingClientRect();"
    "if(b.width<=0||b.height<=0)continue;"
    "var list=s.boxShadow.split(/,(?![^(]*\\))/);"
    "for(var j=0;j<list.length;j++){"
    "if(/inset/.test(list[j]))continue;"
    "var n=(list[j].match(/-?[0-9.]+px/g)||[]).map(parseFloat),o=(n[2]||0)+(n[3]||0);"
    "var l=Math.max(0,Math.floor(b.left+scrollX+(n[0]||0)-o)),t=Math.max(0,Math.floor(b.top+scrollY+(n[1]||0)-o));"
    "join(l,t,Math.ceil(b.right+scrollX+(n[0]||0)+o)-l,Math.ceil(b.bottom+scrollY+(n[1]||0)+o)-t);"
    "}}}"
    "return r?r.join(','):'0,0,0,0';"
    "})()";

// "1" once every picture of the page has arrived (or failed to), else "0".
const char kPicturesLoadedScript[] =
    "(function(){var d=document.images;for(var i=0;i<d.length;i++)if(!d[i].complete)return '0';return '1';})()";
// How long a capture waits for pictures still on their way.
constexpr std::chrono::milliseconds kPicturesLimit{3000};

// An address with a scheme of at least two letters is a URL; anything else
// (a drive letter included) is a file path.
bool HasScheme(const std::string& address) {
  std::size_t i = 0;
  while (i < address.size() && (g_ascii_isalnum(address[i]) || address[i] == '+' || address[i] == '-' ||
                                address[i] == '.')) {
    ++i;
  }
  return i >= 2 && i < address.size() && address[i] == ':' && g_ascii_isalpha(address[0]);
}

// The URI of `address`, or empty when it makes none: only local files and
// the empty page are ever shown.
std::string ToUri(const std::string& address) {
  if (address.empty()) return std::string();
  if (HasScheme(address)) {
    if (!g_uri_is_valid(address.c_str(), G_URI_FLAGS_NONE, nullptr)) return std::string();
    if (address == "about:blank") return address;
    if (!HasSchemePrefix(address, kFileScheme)) return std::string();
    return SwapScheme(address, kFileScheme, kLocalScheme);
  }
  std::string path = address;
  std::replace(path.begin(), path.end(), '\\', '/');
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return std::string();
  gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, nullptr);
  if (!uri) return std::string();
  const std::string result = SwapScheme(uri, kFileScheme, kLocalScheme);
  g_free(uri);
  return result;
}

// `text` as a JavaScript string literal.
std::string JsQuote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20 || c == '<') {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

// One reply of the browser's process (a script's value or a capture). The
// callback owns a reference, so a reply that comes after the wait gave up
// lands safely.
struct Reply {
  bool arrived = false;
  std::string text;                    // a script's value, as a string
  cairo_surface_t* surface = nullptr;  // a capture
  bool failed = false;
  GCancellable* cancellable = g_cancellable_new();

  ~Reply() {
    if (surface) cairo_surface_destroy(surface);
    g_object_unref(cancellable);
  }
};

using ReplyHolder = std::shared_ptr<Reply>;

void OnScriptReply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ReplyHolder> holder(static_cast<ReplyHolder*>(data));
  Reply& reply = **holder;
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value && jsc_value_is_string(value)) {
    gchar* text = jsc_value_to_string(value);
    reply.text = text ? text : "";
    g_free(text);
  } else if (!value || !jsc_value_is_undefined(value)) {
    reply.failed = true;
  }
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  reply.arrived = true;
}

void OnSnapshotReply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ReplyHolder> holder(static_cast<ReplyHolder*>(data));
  Reply& reply = **holder;
  GError* error = nullptr;
  reply.surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  reply.failed = reply.surface == nullptr;
  if (error) g_error_free(error);
  reply.arrived = true;
}

// Waits for a reply; false when it failed or did not come in time.
bool AwaitReply(const ReplyHolder& reply) {
  if (PumpUntil([&reply] { return reply->arrived; }, kReplyLimit) != WaitResult::kDone) {
    g_cancellable_cancel(reply->cancellable);
    return false;
  }
  return !reply->failed;
}

bool ParseRect(const std::string& text, Rect& rect) {
  int* fields[] = {&rect.x, &rect.y, &rect.width, &rect.height};
  const char* p = text.c_str();
  for (std::size_t i = 0; i < 4; ++i) {
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(p, &end, 10);
    if (end == p || errno != 0) return false;
    *fields[i] = static_cast<int>(
        std::clamp<long long>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    p = end;
    if (i < 3) {
      if (*p != ',') return false;
      ++p;
    }
  }
  return *p == '\0';
}

// A capture as straight ARGB, taken as a picture of width x height: the
// browser's own surface when it is one already (the usual answer), else the
// capture drawn into one, whatever the surface kind and scale the browser
// answered with. Only `crop` is converted when it has a positive size.
graphics::Surface Picture(cairo_surface_t* capture, int width, int height, const Rect& crop) {
  cairo_surface_t* source = capture;
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> drawn(nullptr, cairo_surface_destroy);
  double scaleX = 0;
  double scaleY = 0;
  cairo_surface_get_device_scale(source, &scaleX, &scaleY);
  const bool usable = cairo_surface_get_type(source) == CAIRO_SURFACE_TYPE_IMAGE &&
                      cairo_image_surface_get_format(source) == CAIRO_FORMAT_ARGB32 &&
                      cairo_image_surface_get_width(source) == width &&
                      cairo_image_surface_get_height(source) == height && scaleX == 1 && scaleY == 1;
  if (usable) {
    cairo_surface_flush(source);
  } else {
    drawn.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    cairo_t* cr = cairo_create(drawn.get());
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(drawn.get());
    if (status != CAIRO_STATUS_SUCCESS || cairo_surface_status(drawn.get()) != CAIRO_STATUS_SUCCESS) {
      throw std::runtime_error(kBitmapFailed);
    }
    source = drawn.get();
  }
  const unsigned char* data = cairo_image_surface_get_data(source);
  const int stride = cairo_image_surface_get_stride(source);
  if (data == nullptr || cairo_surface_status(source) != CAIRO_STATUS_SUCCESS) throw std::runtime_error(kBitmapFailed);

  try {
    // Only the part asked for is converted: zero where it lies outside.
    Rect part = crop;
    if (part.width <= 0 || part.height <= 0) part = Rect{0, 0, width, height};
    graphics::Surface picture(part.width, part.height);
    const long long left = std::max<long long>(part.x, 0);
    const long long top = std::max<long long>(part.y, 0);
    const long long right = std::min<long long>(static_cast<long long>(part.x) + part.width, width);
    const long long bottom = std::min<long long>(static_cast<long long>(part.y) + part.height, height);
    for (long long y = top; y < bottom; ++y) {
      const auto* from = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      graphics::Argb* to = picture.Row(static_cast<int>(y - part.y));
      for (long long x = left; x < right; ++x) {
        // Cairo keeps colours multiplied by alpha; ours are straight.
        const std::uint32_t p = from[x];
        const unsigned a = graphics::AlphaOf(p);
        graphics::Argb& pixel = to[x - part.x];
        if (a == 0) {
          pixel = 0;
        } else if (a == 255) {
          pixel = p;
        } else {
          auto straight = [a](unsigned c) { return std::min(255u, (c * 255 + a / 2) / a); };
          pixel = graphics::MakeArgb(a, straight(graphics::RedOf(p)), straight(graphics::GreenOf(p)),
                                     straight(graphics::BlueOf(p)));
        }
      }
    }
    return picture;
  } catch (const graphics::Error&) {
    throw std::runtime_error(kBitmapFailed);
  }
}

// A notification threw: nothing may cross back into GTK, so it is told here.
void ReportCallbackError(const char* what) { std::cerr << "WebBrowserHost: " << what << std::endl; }

}  // namespace

struct WebBrowserHost::Native {
  WebBrowserHost* owner = nullptr;
  GtkWidget* window = nullptr;  // the off-screen window holding the view
  WebKitWebView* view = nullptr;
  int width = 0;
  int height = 0;
  AllowedFolders folders;  // where the owner's pages are; the view points at it

  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
    // No page opens a window of its own.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* uri = webkit_uri_request_get_uri(request);
    bool cancel = false;
    try {
      static_cast<Native*>(data)->owner->OnBeforeNavigate(Shown(uri), cancel);
    } catch (const std::exception& e) {
      ReportCallbackError(e.what());
    } catch (...) {
      ReportCallbackError("unknown error");
    }
    // The owner hears of every address (its own "event:" ones included), but
    // the browser goes only where a page may be shown from.
    if (!cancel && MayShow(view, uri ? uri : "")) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  static GtkWidget* RefuseNewView(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    WebBrowserHost& host = *static_cast<Native*>(data)->owner;
    host.documentComplete_ = true;
    try {
      host.OnDocumentComplete(Shown(webkit_web_view_get_uri(view)));
    } catch (const std::exception& e) {
      ReportCallbackError(e.what());
    } catch (...) {
      ReportCallbackError("unknown error");
    }
  }

  static void OnHistoryChanged(WebKitBackForwardList* list, WebKitBackForwardListItem*, gpointer, gpointer data) {
    WebBrowserHost& host = *static_cast<Native*>(data)->owner;
    try {
      host.OnCommandStateChange(kNavigateBack, webkit_back_forward_list_get_back_item(list) ? kEnabled : 0);
      host.OnCommandStateChange(kNavigateForward, webkit_back_forward_list_get_forward_item(list) ? kEnabled : 0);
    } catch (const std::exception& e) {
      ReportCallbackError(e.what());
    } catch (...) {
      ReportCallbackError("unknown error");
    }
  }

  // The page's message boxes, context menu and printing are handled by
  // showing nothing; a confirmation then answers no, a prompt gives nothing.
  static gboolean Suppress(WebKitWebView*, gpointer, gpointer) { return TRUE; }
  static gboolean SuppressContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                      gpointer) {
    return TRUE;
  }
  static gboolean RefuseFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
    webkit_file_chooser_request_cancel(request);
    return TRUE;
  }
};

// The load rules are compiled ahead, so that Create finds them ready.
WebBrowserHost::WebBrowserHost() {
  if (IsGuiThread() && InitializeGui()) StartLocalOnlyFilter();
}

WebBrowserHost::~WebBrowserHost() { Destroy(); }

bool WebBrowserHost::IsCreated() const { return native_ != nullptr; }

GtkWidget* WebBrowserHost::GetWidget() const { return native_ ? GTK_WIDGET(native_->view) : nullptr; }

void WebBrowserHost::Create(int width, int height, const WebBrowserHost* sharing) {
  Destroy();
  if (!IsGuiThread()) throw std::runtime_error(std::string(kCannotCreate) + "\nnot on the GUI thread");
  if (!graphics::IsSaneSize(width, height)) {
    throw std::runtime_error(std::string(kCannotCreate) + "\ninvalid size " + std::to_string(width) + "x" +
                             std::to_string(height));
  }
  if (!InitializeGui()) throw std::runtime_error(std::string(kCannotCreate) + "\nno display can be opened");

  // The pages are the program's own local files; the helper processes run
  // unconfined, which also works where a sandbox cannot be set up (as root,
  // in containers). Switching it off is allowed only before the first one
  // starts, and it is off unless someone switched it on.
  WebKitWebContext* context = webkit_web_context_get_default();
  if (webkit_web_context_get_sandbox_enabled(context)) webkit_web_context_set_sandbox_enabled(context, FALSE);
  static bool schemeRegistered = false;
  if (!schemeRegistered) {
    // WebKit connects to some addresses ahead of the loads that the rules
    // then block (the target of a link as it is followed): every connection
    // goes to a proxy that no connection can reach, so nothing reaches the
    // network whatever asks for it.
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(kNoProxy, nullptr);
    webkit_website_data_manager_set_network_proxy_settings(webkit_web_context_get_website_data_manager(context),
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
    webkit_web_context_register_uri_scheme(context, kLocalScheme, ServeLocalFile, nullptr, nullptr);
    // Its pages may use local files, as file pages may.
    webkit_security_manager_register_uri_scheme_as_local(webkit_web_context_get_security_manager(context),
                                                         kLocalScheme);
    schemeRegistered = true;
  }

  auto native = std::make_unique<Native>();
  native->owner = this;
  native->width = width;
  native->height = height;

  WebKitUserContentFilter* localOnly = nullptr;
  try {
    localOnly = LocalOnlyFilter();
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string(kCannotCreate) + "\n" + e.what());
  }
  // A browser made by a Create that ran while the rules were awaited goes.
  Destroy();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_add_filter(content, localOnly);
  WebKitUserScript* shim = webkit_user_script_new(kNavigateShim, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, shim);
  webkit_user_script_unref(shim);
  WebKitWebView* related = sharing && sharing->native_ ? sharing->native_->view : nullptr;
  GtkWidget* view = related ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content,
                                                      "related-view", related, nullptr))
                            : webkit_web_view_new_with_user_content_manager(content);
  g_object_unref(content);
  if (!view) throw std::runtime_error(kCannotCreate);
  native->view = WEBKIT_WEB_VIEW(view);

  WebKitSettings* settings = webkit_web_view_get_settings(native->view);
  // Captures must not depend on a GPU, which a virtual display lacks.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_webrtc(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, FALSE);
  // Nor does a page look names up or connect ahead.
  DisableFeatures(settings, {"LinkDNSPrefetch", "LinkPreconnect", "LinkPrefetch"});

  native->window = gtk_offscreen_window_new();
  if (!native->window) {
    g_object_ref_sink(view);
    g_object_unref(view);
    throw std::runtime_error(kCannotCreate);
  }
  gtk_window_set_default_size(GTK_WINDOW(native->window), width, height);
  gtk_widget_set_size_request(view, width, height);
  gtk_container_add(GTK_CONTAINER(native->window), view);

  Native* data = native.get();
  g_object_set_data(G_OBJECT(view), kFoldersKey, &data->folders);
  g_signal_connect(view, "decide-policy", G_CALLBACK(Native::OnDecidePolicy), data);
  g_signal_connect(view, "create", G_CALLBACK(Native::RefuseNewView), data);
  g_signal_connect(view, "load-changed", G_CALLBACK(Native::OnLoadChanged), data);
  g_signal_connect(view, "script-dialog", G_CALLBACK(Native::Suppress), data);
  g_signal_connect(view, "print", G_CALLBACK(Native::Suppress), data);
  g_signal_connect(view, "context-menu", G_CALLBACK(Native::SuppressContextMenu), data);
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(Native::RefuseFileChooser), data);
  g_signal_connect(webkit_web_view_get_back_forward_list(native->view), "changed",
                   G_CALLBACK(Native::OnHistoryChanged), data);
  gtk_widget_show_all(native->window);
  native_ = std::move(native);
}

void WebBrowserHost::Destroy() {
  if (!native_) return;
  std::unique_ptr<Native> native = std::move(native_);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(native->view), native.get());
  g_signal_handlers_disconnect_by_data(native->view, native.get());
  webkit_web_view_stop_loading(native->view);
  g_object_set_data(G_OBJECT(native->view), kFoldersKey, nullptr);
  gtk_widget_destroy(native->window);
  documentComplete_ = false;
}

void WebBrowserHost::Navigate(const std::string& address, int flags) {
  const std::string uri = ToUri(address);
  if (!native_ || uri.empty()) throw std::runtime_error(kCannotNavigate);
  // The page's folder is one its owner chose: the page may use its files.
  const std::filesystem::path page = LocalPath(uri);
  if (!page.empty() && page.has_parent_path()) native_->folders.insert(page.parent_path());
  if (flags & kWait) documentComplete_ = false;
  const gchar* current = webkit_web_view_get_uri(native_->view);
  if ((flags & kNoHistory) && current && *current) {
    // The page itself replaces its history entry with the new one.
    auto reply = std::make_shared<Reply>();
    const std::string script = "window.location.replace(" + JsQuote(uri) + ");";
    webkit_web_view_evaluate_javascript(native_->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, reply->cancellable, OnScriptReply, new ReplyHolder(reply));
    if (!AwaitReply(reply)) throw std::runtime_error(kCannotNavigate);
  } else {
    webkit_web_view_load_uri(native_->view, uri.c_str());
  }
  if (flags & kWait) PumpUntil([this] { return documentComplete_; });
}

void WebBrowserHost::GoBack() {
  if (native_) webkit_web_view_go_back(native_->view);
}

void WebBrowserHost::GoForward() {
  if (native_) webkit_web_view_go_forward(native_->view);
}

Rect WebBrowserHost::GetContentRect() {
  Rect rect;
  if (!native_) return rect;
  auto reply = std::make_shared<Reply>();
  webkit_web_view_evaluate_javascript(native_->view, kContentRectScript, -1, nullptr, nullptr, reply->cancellable,
                                      OnScriptReply, new ReplyHolder(reply));
  if (!AwaitReply(reply) || !ParseRect(reply->text, rect)) throw std::runtime_error(kContentRectFailed);
  return rect;
}

graphics::Surface WebBrowserHost::GetBitmap(const Rect& crop) {
  if (!native_) throw std::runtime_error(kBitmapFailed);
  // Pictures that a script has just put into the page (the arrows of a
  // pop-up opened on load) may still be loading: the capture waits for them
  // a little, so that what it shows does not depend on how fast they came.
  const auto giveUp = std::chrono::steady_clock::now() + kPicturesLimit;
  for (;;) {
    auto loaded = std::make_shared<Reply>();
    webkit_web_view_evaluate_javascript(native_->view, kPicturesLoadedScript, -1, nullptr, nullptr,
                                        loaded->cancellable, OnScriptReply, new ReplyHolder(loaded));
    if (!AwaitReply(loaded) || loaded->text == "1" || std::chrono::steady_clock::now() >= giveUp) break;
    PumpUntil([] { return false; }, std::chrono::milliseconds(10));
  }
  auto reply = std::make_shared<Reply>();
  webkit_web_view_get_snapshot(native_->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               reply->cancellable, OnSnapshotReply, new ReplyHolder(reply));
  if (!AwaitReply(reply)) throw std::runtime_error(kBitmapFailed);

  return Picture(reply->surface, native_->width, native_->height, crop);
}

graphics::Surface WebBrowserHost::GetContentBitmap() {
  if (!native_) throw std::runtime_error(kBitmapFailed);
  // Whether the pictures arrived and where the content is, in one answer,
  // with the capture asked for right behind it: a page whose pictures are
  // there costs one wait rather than three. The page changes between the
  // answer and the capture only as a picture arrives; a capture taken while
  // one was missing is dropped, and another is asked for once they are all
  // there (or three seconds have passed).
  static const std::string script = std::string(kPicturesLoadedScript) + "+';'+" + kContentRectScript;
  const auto giveUp = std::chrono::steady_clock::now() + kPicturesLimit;
  const auto capture = [this] {
    auto shot = std::make_shared<Reply>();
    webkit_web_view_get_snapshot(native_->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                 shot->cancellable, OnSnapshotReply, new ReplyHolder(shot));
    return shot;
  };
  ReplyHolder shot;
  for (;;) {
    auto answer = std::make_shared<Reply>();
    webkit_web_view_evaluate_javascript(native_->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, answer->cancellable, OnScriptReply, new ReplyHolder(answer));
    const bool first = !shot;
    if (first) shot = capture();
    Rect rect;
    const bool answered = AwaitReply(answer);
    const std::size_t semicolon = answered ? answer->text.find(';') : std::string::npos;
    if (semicolon == std::string::npos || !ParseRect(answer->text.substr(semicolon + 1), rect)) {
      g_cancellable_cancel(shot->cancellable);
      throw std::runtime_error(kContentRectFailed);
    }
    if (answer->text.compare(0, semicolon, "1") == 0 || std::chrono::steady_clock::now() >= giveUp) {
      if (!first) {
        g_cancellable_cancel(shot->cancellable);
        shot = capture();
      }
      if (!AwaitReply(shot)) throw std::runtime_error(kBitmapFailed);
      return Picture(shot->surface, native_->width, native_->height, rect);
    }
    PumpUntil([] { return false; }, std::chrono::milliseconds(10));
  }
}

}  // namespace platform::browser
