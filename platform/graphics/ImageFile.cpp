#include "platform/graphics/ImageFile.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/fs/Files.h"

namespace platform::graphics {
namespace {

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

struct Unref {
  void operator()(GObject* o) const { g_object_unref(o); }
};
struct FreeError {
  void operator()(GError* e) const { g_error_free(e); }
};

struct LoadState {
  bool tooLarge = false;
  bool countRows = true;
  std::vector<bool> rows;  // rows the decoder has delivered
  int missing = 0;
};

// Stops a header that announces a huge picture before the pixels are
// allocated: the loader is told to shrink it, and the load is refused.
void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  if (!IsSaneSize(width, height)) {
    static_cast<LoadState*>(data)->tooLarge = true;
    gdk_pixbuf_loader_set_size(loader, 1, 1);
  }
}

void OnAreaPrepared(GdkPixbufLoader* loader, gpointer data) {
  auto* state = static_cast<LoadState*>(data);
  const int height = gdk_pixbuf_get_height(gdk_pixbuf_loader_get_pixbuf(loader));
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

  LoadState state;  // outlives the loader that reports into it
  state.countRows = std::strcmp(format, "gif") != 0;
  GError* raw = nullptr;
  std::unique_ptr<GObject, Unref> holder(G_OBJECT(gdk_pixbuf_loader_new_with_type(format, &raw)));
  std::unique_ptr<GError, FreeError> error(raw);
  if (!holder) throw Error("no decoder for \"" + path + "\"");
  GdkPixbufLoader* loader = GDK_PIXBUF_LOADER(holder.get());
  g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &state);
  g_signal_connect(loader, "area-prepared", G_CALLBACK(OnAreaPrepared), &state);
  g_signal_connect(loader, "area-updated", G_CALLBACK(OnAreaUpdated), &state);

  const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &raw);
  error.reset(raw);
  raw = nullptr;
  // Close in every case, so the loader never warns about an unfinished load.
  const bool closed = gdk_pixbuf_loader_close(loader, written ? &raw : nullptr);
  if (raw) error.reset(raw);
  if (!written || !closed || state.tooLarge || (state.countRows && state.missing != 0)) {
    std::string reason = state.tooLarge ? "picture too large" : (error ? error->message : "damaged image");
    throw Error("unable to load image \"" + path + "\", " + reason);
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  if (pixbuf == nullptr || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
      gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB) {
    throw Error("unable to load image \"" + path + "\", unsupported pixel layout");
  }
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  if ((channels != 3 && channels != 4) || (channels == 4) != alpha) {
    throw Error("unable to load image \"" + path + "\", unsupported pixel layout");
  }
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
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
  // gdk-pixbuf holds straight RGBA too, so no colour is lost on the way.
  std::unique_ptr<GObject, Unref> source(
      G_OBJECT(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, picture.width(), picture.height())));
  if (!source) throw Error("out of memory while scaling a picture");
  GdkPixbuf* src = GDK_PIXBUF(source.get());
  const int srcStride = gdk_pixbuf_get_rowstride(src);
  guchar* srcData = gdk_pixbuf_get_pixels(src);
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
  std::unique_ptr<GObject, Unref> scaled(G_OBJECT(gdk_pixbuf_scale_simple(
      src, width, height, quality == ScaleQuality::Smooth ? GDK_INTERP_HYPER : GDK_INTERP_NEAREST)));
  if (!scaled) throw Error("out of memory while scaling a picture");
  const GdkPixbuf* dst = GDK_PIXBUF(scaled.get());
  const int stride = gdk_pixbuf_get_rowstride(dst);
  const guchar* data = gdk_pixbuf_read_pixels(dst);
  for (int y = 0; y < height; ++y) {
    const guchar* p = data + static_cast<std::ptrdiff_t>(y) * stride;
    Argb* row = out.Row(y);
    for (int x = 0; x < width; ++x, p += 4) row[x] = MakeArgb(p[3], p[0], p[1], p[2]);
  }
  return out;
}

}  // namespace platform::graphics
