#include "platform/graphics/ImageFile.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dl/DynamicLibrary.h"
#include "platform/fs/Files.h"

namespace platform::graphics {
namespace {

// gdk-pixbuf and the GLib under it are loaded when the first picture is
// decoded or scaled, not when the program starts: most runs (a batch
// generation) never touch a picture, and these libraries are the dearest part
// of a start. The library stays loaded for the rest of the process, as the
// types it registers with GLib require.
struct Pixbuf {
  explicit Pixbuf(const char* soname) : library(soname) {}

  template <class F>
  void Bind(F& function, const char* name) {
    function = library.Find<F>(name);
    if (function == nullptr) throw dl::DynamicLibrary::Exception(std::string("no ") + name + " in the picture library");
  }

  dl::DynamicLibrary library;
  decltype(&::g_object_unref) objectUnref = nullptr;
  decltype(&::g_error_free) errorFree = nullptr;
  decltype(&::g_signal_connect_data) signalConnect = nullptr;
  decltype(&::gdk_pixbuf_loader_new_with_type) loaderNew = nullptr;
  decltype(&::gdk_pixbuf_loader_set_size) loaderSetSize = nullptr;
  decltype(&::gdk_pixbuf_loader_get_pixbuf) loaderGetPixbuf = nullptr;
  decltype(&::gdk_pixbuf_loader_write) loaderWrite = nullptr;
  decltype(&::gdk_pixbuf_loader_close) loaderClose = nullptr;
  decltype(&::gdk_pixbuf_new) pixbufNew = nullptr;
  decltype(&::gdk_pixbuf_scale_simple) scaleSimple = nullptr;
  decltype(&::gdk_pixbuf_get_width) getWidth = nullptr;
  decltype(&::gdk_pixbuf_get_height) getHeight = nullptr;
  decltype(&::gdk_pixbuf_get_bits_per_sample) getBitsPerSample = nullptr;
  decltype(&::gdk_pixbuf_get_colorspace) getColorspace = nullptr;
  decltype(&::gdk_pixbuf_get_n_channels) getChannels = nullptr;
  decltype(&::gdk_pixbuf_get_has_alpha) getHasAlpha = nullptr;
  decltype(&::gdk_pixbuf_get_rowstride) getRowstride = nullptr;
  decltype(&::gdk_pixbuf_get_pixels) getPixels = nullptr;
  decltype(&::gdk_pixbuf_read_pixels) readPixels = nullptr;
};

const Pixbuf& Api() {
  static const Pixbuf* const api = [] {
    try {
      auto* p = new Pixbuf("libgdk_pixbuf-2.0.so.0");
      // GLib and GObject come in with it; their functions are found through it.
      p->Bind(p->objectUnref, "g_object_unref");
      p->Bind(p->errorFree, "g_error_free");
      p->Bind(p->signalConnect, "g_signal_connect_data");
      p->Bind(p->loaderNew, "gdk_pixbuf_loader_new_with_type");
      p->Bind(p->loaderSetSize, "gdk_pixbuf_loader_set_size");
      p->Bind(p->loaderGetPixbuf, "gdk_pixbuf_loader_get_pixbuf");
      p->Bind(p->loaderWrite, "gdk_pixbuf_loader_write");
      p->Bind(p->loaderClose, "gdk_pixbuf_loader_close");
      p->Bind(p->pixbufNew, "gdk_pixbuf_new");
      p->Bind(p->scaleSimple, "gdk_pixbuf_scale_simple");
      p->Bind(p->getWidth, "gdk_pixbuf_get_width");
      p->Bind(p->getHeight, "gdk_pixbuf_get_height");
      p->Bind(p->getBitsPerSample, "gdk_pixbuf_get_bits_per_sample");
      p->Bind(p->getColorspace, "gdk_pixbuf_get_colorspace");
      p->Bind(p->getChannels, "gdk_pixbuf_get_n_channels");
      p->Bind(p->getHasAlpha, "gdk_pixbuf_get_has_alpha");
      p->Bind(p->getRowstride, "gdk_pixbuf_get_rowstride");
      p->Bind(p->getPixels, "gdk_pixbuf_get_pixels");
      p->Bind(p->readPixels, "gdk_pixbuf_read_pixels");
      return p;
    } catch (const dl::DynamicLibrary::Exception& e) {
      throw Error(std::string("cannot read pictures: ") + e.what());
    }
  }();
  return *api;
}

// The loader for the bytes' own signature: only the four formats menus use,
// whatever else the system could decode.
const char* FormatOf(std::string_view bytes) {
  auto starts = [&](const char* magic, std::size_t n) { return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0; };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return "png";
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "gif";
  if (starts("\xFF\xD8\xFF", 3)) return "jpeg";
  if (starts("BM", 2)) return "bmp";
  return nullptr;
}

struct LoadState {
  bool tooLarge = false;
  bool countRows = true;
  std::vector<bool> rows;  // rows the decoder has delivered
  int missing = 0;
};

struct Unref {
  void operator()(void* o) const { Api().objectUnref(o); }
};
struct FreeError {
  void operator()(GError* e) const { Api().errorFree(e); }
};
using Object = std::unique_ptr<void, Unref>;

GdkPixbuf* AsPixbuf(const Object& o) { return static_cast<GdkPixbuf*>(o.get()); }

template <class Handler>
void Connect(GdkPixbufLoader* loader, const char* signal, Handler handler, LoadState* state) {
  Api().signalConnect(loader, signal, reinterpret_cast<GCallback>(handler), state, nullptr, GConnectFlags(0));
}

// Stops a header that announces a huge picture before the pixels are
// allocated: the loader is told to shrink it, and the load is refused.
void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  if (!IsSaneSize(width, height)) {
    static_cast<LoadState*>(data)->tooLarge = true;
    Api().loaderSetSize(loader, 1, 1);
  }
}

void OnAreaPrepared(GdkPixbufLoader* loader, gpointer data) {
  auto* state = static_cast<LoadState*>(data);
  const int height = Api().getHeight(Api().loaderGetPixbuf(loader));
  state->rows.assign(static_cast<std::size_t>(std::max(height, 0)), false);
  state->missing = height;
}

// The progressive PNG, JPEG and BMP decoders accept a file that ends early
// and leave the rest of the picture blank; counting delivered rows tells a
// damaged file. The GIF decoder reports that itself, and reports only a
// frame's rows, which need not cover the picture.
void OnAreaUpdated(GdkPixbufLoader*, gint, gint y, gint, gint height, gpointer data) {
  auto* state = static_cast<LoadState*>(data);
  const int end = static_cast<int>(std::min<std::int64_t>(std::int64_t{y} + height, static_cast<std::int64_t>(state->rows.size())));
  for (int row = std::max(y, 0); row < end; ++row) {
    if (!state->rows[static_cast<std::size_t>(row)]) {
      state->rows[static_cast<std::size_t>(row)] = true;
      --state->missing;
    }
  }
}

}  // namespace

Surface LoadImage(const std::string& path) {
  const fs::Path file = fs::ResolveNoCase(fs::ToNative(path));
  std::string bytes;
  if (!fs::ReadFile(file, bytes)) throw Error("unable to read image \"" + path + "\"");
  return DecodeImage(bytes, path);
}

Surface DecodeImage(std::string_view bytes, const std::string& path) {
  const char* format = FormatOf(bytes);
  if (format == nullptr) throw Error("unknown image format in \"" + path + "\"");

  const Pixbuf& api = Api();
  LoadState state;  // outlives the loader that reports into it
  state.countRows = std::strcmp(format, "gif") != 0;
  GError* raw = nullptr;
  Object holder(api.loaderNew(format, &raw));
  std::unique_ptr<GError, FreeError> error(raw);
  if (!holder) throw Error("no decoder for \"" + path + "\"");
  auto* loader = static_cast<GdkPixbufLoader*>(holder.get());
  Connect(loader, "size-prepared", OnSizePrepared, &state);
  Connect(loader, "area-prepared", OnAreaPrepared, &state);
  Connect(loader, "area-updated", OnAreaUpdated, &state);

  const bool written = api.loaderWrite(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &raw);
  error.reset(raw);
  raw = nullptr;
  // Close in every case, so the loader never warns about an unfinished load.
  const bool closed = api.loaderClose(loader, written ? &raw : nullptr);
  if (raw) error.reset(raw);
  if (!written || !closed || state.tooLarge || (state.countRows && state.missing != 0)) {
    std::string reason = state.tooLarge ? "picture too large" : (error ? error->message : "damaged image");
    throw Error("unable to load image \"" + path + "\", " + reason);
  }
  GdkPixbuf* pixbuf = api.loaderGetPixbuf(loader);
  if (pixbuf == nullptr || api.getBitsPerSample(pixbuf) != 8 || api.getColorspace(pixbuf) != GDK_COLORSPACE_RGB) {
    throw Error("unable to load image \"" + path + "\", unsupported pixel layout");
  }
  const int width = api.getWidth(pixbuf);
  const int height = api.getHeight(pixbuf);
  const int channels = api.getChannels(pixbuf);
  const bool alpha = api.getHasAlpha(pixbuf);
  if ((channels != 3 && channels != 4) || (channels == 4) != alpha) {
    throw Error("unable to load image \"" + path + "\", unsupported pixel layout");
  }
  const int stride = api.getRowstride(pixbuf);
  const guchar* data = api.readPixels(pixbuf);
  Surface out(width, height);
  for (int y = 0; y < height; ++y) {
    const guchar* p = data + static_cast<std::ptrdiff_t>(y) * stride;
    Argb* row = out.Row(y);
    for (int x = 0; x < width; ++x, p += channels) {
      row[x] = MakeArgb(alpha ? p[3] : 255u, p[0], p[1], p[2]);
    }
  }
  return out;
}

Surface ScaleImage(const Surface& picture, int width, int height, ScaleQuality quality) {
  if (picture.empty() || !IsSaneSize(width, height)) {
    throw Error("invalid picture size " + std::to_string(width) + "x" + std::to_string(height));
  }
  Surface out(width, height);
  const Pixbuf& api = Api();
  // gdk-pixbuf holds straight RGBA too, so no colour is lost on the way.
  Object source(api.pixbufNew(GDK_COLORSPACE_RGB, TRUE, 8, picture.width(), picture.height()));
  if (!source) throw Error("out of memory while scaling a picture");
  GdkPixbuf* src = AsPixbuf(source);
  const int srcStride = api.getRowstride(src);
  guchar* srcData = api.getPixels(src);
  for (int y = 0; y < picture.height(); ++y) {
    guchar* p = srcData + static_cast<std::ptrdiff_t>(y) * srcStride;
    const Argb* row = picture.Row(y);
    for (int x = 0; x < picture.width(); ++x, p += 4) {
      p[0] = static_cast<guchar>(RedOf(row[x]));
      p[1] = static_cast<guchar>(GreenOf(row[x]));
      p[2] = static_cast<guchar>(BlueOf(row[x]));
      p[3] = static_cast<guchar>(AlphaOf(row[x]));
    }
  }
  Object scaled(
      api.scaleSimple(src, width, height, quality == ScaleQuality::Smooth ? GDK_INTERP_HYPER : GDK_INTERP_NEAREST));
  if (!scaled) throw Error("out of memory while scaling a picture");
  const GdkPixbuf* dst = AsPixbuf(scaled);
  const int stride = api.getRowstride(dst);
  const guchar* data = api.readPixels(dst);
  for (int y = 0; y < height; ++y) {
    const guchar* p = data + static_cast<std::ptrdiff_t>(y) * stride;
    Argb* row = out.Row(y);
    for (int x = 0; x < width; ++x, p += 4) row[x] = MakeArgb(p[3], p[0], p[1], p[2]);
  }
  return out;
}

}  // namespace platform::graphics
