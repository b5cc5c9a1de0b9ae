#include "platform/graphics/ImageFile.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
#include <memory>

#include "platform/fs/Files.h"

namespace platform::graphics {
namespace {

// The loader for the bytes' own signature: only the four formats menus use,
// whatever else the system could decode.
const char* FormatOf(const std::string& bytes) {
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

struct SizeCheck {
  bool tooLarge = false;
};

// Stops a header that announces a huge picture before the pixels are
// allocated: the loader is told to shrink it, and the load is refused.
void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  if (!IsSaneSize(width, height)) {
    static_cast<SizeCheck*>(data)->tooLarge = true;
    gdk_pixbuf_loader_set_size(loader, 1, 1);
  }
}

}  // namespace

Surface LoadImage(const std::string& path) {
  const fs::Path file = fs::ResolveNoCase(fs::ToNative(path));
  std::string bytes;
  if (!fs::ReadFile(file, bytes)) throw Error("unable to read image \"" + path + "\"");
  const char* format = FormatOf(bytes);
  if (format == nullptr) throw Error("unknown image format in \"" + path + "\"");

  SizeCheck size;  // outlives the loader that reports into it
  GError* raw = nullptr;
  std::unique_ptr<GObject, Unref> holder(G_OBJECT(gdk_pixbuf_loader_new_with_type(format, &raw)));
  std::unique_ptr<GError, FreeError> error(raw);
  if (!holder) throw Error("no decoder for \"" + path + "\"");
  GdkPixbufLoader* loader = GDK_PIXBUF_LOADER(holder.get());
  g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &size);

  const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &raw);
  error.reset(raw);
  raw = nullptr;
  // Close in every case, so the loader never warns about an unfinished load.
  const bool closed = gdk_pixbuf_loader_close(loader, written ? &raw : nullptr);
  if (raw) error.reset(raw);
  if (!written || !closed || size.tooLarge) {
    std::string reason = size.tooLarge ? "picture too large" : (error ? error->message : "damaged image");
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

}  // namespace platform::graphics
