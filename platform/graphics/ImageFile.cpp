#include "platform/graphics/ImageFile.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <webp/decode.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/dl/DynamicLibrary.h"
#include "platform/fs/Files.h"
#include "platform/process/CpuTime.h"

namespace platform::graphics {
namespace {

using process::ThreadCpuMilliseconds;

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

// libwebp, which gdk-pixbuf does not read here, loaded as gdk-pixbuf is: when
// the first WebP picture is met.
struct WebP {
  dl::DynamicLibrary library{"libwebp.so.7"};
  decltype(&::WebPGetFeaturesInternal) getFeatures = nullptr;
  decltype(&::WebPDecodeRGBAInto) decodeRgbaInto = nullptr;
};

const WebP& WebPApi() {
  static const WebP* const api = [] {
    try {
      auto* w = new WebP;
      w->getFeatures = w->library.Find<decltype(w->getFeatures)>("WebPGetFeaturesInternal");
      w->decodeRgbaInto = w->library.Find<decltype(w->decodeRgbaInto)>("WebPDecodeRGBAInto");
      if (w->getFeatures == nullptr || w->decodeRgbaInto == nullptr) {
        throw dl::DynamicLibrary::Exception("no WebP decoder in libwebp.so.7");
      }
      return w;
    } catch (const dl::DynamicLibrary::Exception& e) {
      throw Error(std::string("cannot read WebP pictures: ") + e.what());
    }
  }();
  return *api;
}

// An icon directory: reserved 0, type 1, at least one entry.
bool IsIco(std::string_view b) {
  return b.size() >= 6 && b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0 && (b[4] != 0 || b[5] != 0);
}

// The loader for the bytes' own signature: only the formats menus use (the
// pictures every browser shows from an <img>), whatever else the system
// could decode.
const char* FormatOf(std::string_view bytes) {
  auto starts = [&](const char* magic, std::size_t n) { return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0; };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return "png";
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "gif";
  if (starts("\xFF\xD8\xFF", 3)) return "jpeg";
  if (starts("BM", 2)) return "bmp";
  if (starts("RIFF", 4) && bytes.size() >= 12 && bytes.substr(8, 4) == "WEBP") return "webp";
  if (IsIco(bytes)) return "ico";
  return nullptr;
}

[[noreturn]] void Damaged(const std::string& name) {
  throw Error("unable to load image \"" + name + "\", damaged header");
}

// A claimed size checked against the limits; nothing is allocated before.
PictureSize Checked(std::int64_t width, std::int64_t height, const std::string& name) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (width <= 0 || height <= 0) throw Error("unable to load image \"" + name + "\", invalid size " + size);
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
    throw PictureTooLarge("unable to load image \"" + name + "\", its size " + size + " is above the limit of " +
                          std::to_string(kMaxPictureSide) + " pixels a side and " +
                          std::to_string(kMaxPicturePixels) + " pixels in all");
  }
  return {static_cast<int>(width), static_cast<int>(height)};
}

// Reads of the header bytes; each checks that the bytes are there.
class HeaderBytes {
 public:
  HeaderBytes(std::string_view bytes, const std::string& name) : b_(bytes), name_(name) {}
  bool Has(std::size_t at, std::size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
  std::size_t Size() const { return b_.size(); }
  std::uint32_t U8(std::size_t at) const {
    Need(at, 1);
    return static_cast<unsigned char>(b_[at]);
  }
  std::uint32_t Le16(std::size_t at) const { return U8(at) | U8(at + 1) << 8; }
  std::uint32_t Le32(std::size_t at) const { return Le16(at) | Le16(at + 2) << 16; }
  std::uint32_t Be16(std::size_t at) const { return U8(at) << 8 | U8(at + 1); }
  std::uint32_t Be32(std::size_t at) const { return Be16(at) << 16 | Be16(at + 2); }
  void Need(std::size_t at, std::size_t n) const {
    if (!Has(at, n)) Damaged(name_);
  }
  std::string_view Text(std::size_t at, std::size_t n) const {
    Need(at, n);
    return b_.substr(at, n);
  }

 private:
  std::string_view b_;
  const std::string& name_;
};

// The first chunk must be the 13-byte image header.
PictureSize PngSize(const HeaderBytes& h, const std::string& name) {
  if (h.Be32(8) != 13 || h.Text(12, 4) != "IHDR") Damaged(name);
  return Checked(h.Be32(16), h.Be32(20), name);
}

// The picture is the logical screen; the decoder clips frames to it, but
// unpacks a frame at its own size, which is checked too. Only the first
// frame is shown, so `frameEnd` receives where its data ends: the frames
// after it are never decoded.
PictureSize GifSize(const HeaderBytes& h, const std::string& name, std::size_t& frameEnd, std::int64_t& pixels) {
  const auto skipColourTable = [&](std::size_t& at, std::uint32_t packed) {
    if (packed & 0x80) at += std::size_t{3} << ((packed & 7) + 1);
  };
  const auto skipSubBlocks = [&](std::size_t& at) {
    for (std::uint32_t n = h.U8(at++); n != 0; n = h.U8(at++)) at += n;
  };
  const PictureSize screen = Checked(h.Le16(6), h.Le16(8), name);
  std::size_t at = 13;
  skipColourTable(at, h.U8(10));
  for (;;) {
    const std::uint32_t block = h.U8(at);
    if (block == 0x21) {  // an extension: its label, then its data
      at += 2;
      skipSubBlocks(at);
    } else if (block == 0x2C) {  // the first frame
      const PictureSize frame = Checked(h.Le16(at + 5), h.Le16(at + 7), name);
      pixels = std::max(std::int64_t{screen.width} * screen.height, std::int64_t{frame.width} * frame.height);
      const std::uint32_t packed = h.U8(at + 9);
      at += 10;
      skipColourTable(at, packed);
      ++at;  // the code size
      skipSubBlocks(at);
      frameEnd = at;
      return screen;
    } else {
      Damaged(name);  // the trailer, or anything else, before any frame
    }
  }
}

// The frame header (SOF) comes before the first scan, after any number of
// other segments.
PictureSize JpegSize(const HeaderBytes& h, const std::string& name) {
  std::size_t at = 2;
  for (;;) {
    if (h.U8(at) != 0xFF) Damaged(name);
    const std::uint32_t marker = h.U8(at + 1);
    if (marker == 0xFF) {  // a fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) Damaged(name);
    const std::uint32_t length = h.Be16(at + 2);
    if (length < 2) Damaged(name);
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      return Checked(h.Be16(at + 7), h.Be16(at + 5), name);
    }
    at += 2 + length;
  }
}

// The decoder allocates by the lengths the headers give before it reads the
// pixels: the info header's length must be one the format defines, and the
// pixels' offset and the palette must lie inside the file.
PictureSize BmpSize(const HeaderBytes& h, const std::string& name) {
  const std::uint32_t headerSize = h.Le32(14);
  if (h.Le32(10) > h.Size()) Damaged(name);
  if (headerSize == 12) return Checked(h.Le16(18), h.Le16(20), name);
  if (headerSize != 16 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64 &&
      headerSize != 108 && headerSize != 124) {
    Damaged(name);
  }
  if (headerSize >= 40 && h.Le32(46) > h.Size() / 4) Damaged(name);
  // The height is negative for rows stored top down.
  const auto height = static_cast<std::int32_t>(h.Le32(22));
  return Checked(static_cast<std::int32_t>(h.Le32(18)), height < 0 ? -std::int64_t{height} : height, name);
}

// The decoder draws the icon directory's largest picture; every entry's
// data must lie inside the file.
PictureSize IcoSize(const HeaderBytes& h, const std::string& name) {
  const std::uint32_t count = h.Le16(4);
  std::int64_t width = 0;
  std::int64_t height = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + std::size_t{16} * i;
    const std::uint32_t w = h.U8(at) == 0 ? 256 : h.U8(at);
    const std::uint32_t ht = h.U8(at + 1) == 0 ? 256 : h.U8(at + 1);
    const std::uint32_t length = h.Le32(at + 8);
    const std::uint32_t offset = h.Le32(at + 12);
    if (offset > h.Size() || length > h.Size() - offset) Damaged(name);
    if (std::int64_t{w} * ht > width * height) {
      width = w;
      height = ht;
    }
  }
  return Checked(width, height, name);
}

// The canvas of a WebP picture, read by libwebp from its headers alone.
PictureSize WebPSize(std::string_view bytes, const std::string& name) {
  WebPBitstreamFeatures features{};
  if (WebPApi().getFeatures(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &features,
                            WEBP_DECODER_ABI_VERSION) != VP8_STATUS_OK) {
    Damaged(name);
  }
  return Checked(features.width, features.height, name);
}

// What the header claims; `gifFrameEnd` receives where a GIF's first frame
// ends, `pixels` how many pixels decoding the picture makes.
PictureSize ReadSize(std::string_view bytes, const std::string& name, std::size_t& gifFrameEnd,
                     std::int64_t& pixels) {
  const char* format = FormatOf(bytes);
  if (format == nullptr) throw Error("unknown image format in \"" + name + "\"");
  const HeaderBytes header(bytes, name);
  gifFrameEnd = bytes.size();
  PictureSize size;
  switch (format[0]) {
    case 'p': size = PngSize(header, name); break;
    case 'g': return GifSize(header, name, gifFrameEnd, pixels);
    case 'j': size = JpegSize(header, name); break;
    case 'i': size = IcoSize(header, name); break;
    case 'w': size = WebPSize(bytes, name); break;
    default: size = BmpSize(header, name); break;
  }
  pixels = std::int64_t{size.width} * size.height;
  return size;
}

// The size of a picture that may be decoded: refused before the decoder
// starts when it would make more pixels than the budget allows.
PictureSize ReadDecodableSize(std::string_view bytes, const std::string& name, std::size_t& gifFrameEnd,
                              const DecodeBudget& budget) {
  std::int64_t pixels = 0;
  const PictureSize size = ReadSize(bytes, name, gifFrameEnd, pixels);
  if (pixels > budget.pixels) {
    throw PictureTooLarge("unable to load image \"" + name + "\", its size " + std::to_string(size.width) + "x" +
                          std::to_string(size.height) + " needs " + std::to_string(pixels) +
                          " pixels to decode, above the limit of " + std::to_string(budget.pixels));
  }
  return size;
}

// The process's budget (LowerDecodeBudget); any thread may decode.
std::atomic<std::int64_t> g_budgetPixels{kMaxDecodedPixels};
std::atomic<int> g_budgetMilliseconds{kMaxDecodeMilliseconds};

DecodeBudget ProcessBudget() { return {g_budgetPixels.load(), g_budgetMilliseconds.load()}; }

std::string ReadPictureFile(const std::string& path, std::int64_t maxBytes) {
  const fs::Path file = fs::ResolveNoCase(fs::ToNative(path));
  std::error_code ec;
  // Only a regular file of a sane length is read: no device, pipe or folder.
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (!ec && std::filesystem::is_regular_file(status)) {
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size > static_cast<std::uintmax_t>(maxBytes)) {
      throw PictureTooLarge("unable to load image \"" + path + "\", the file is larger than " +
                            std::to_string(maxBytes) + " bytes");
    }
    std::string bytes;
    if (!ec && fs::ReadFile(file, bytes)) return bytes;
  }
  throw Error("unable to read image \"" + path + "\"");
}

struct LoadState {
  std::int64_t maxPixels = kMaxDecodedPixels;
  bool tooLarge = false;
  bool tooSlow = false;
  std::int64_t deadline = 0;  // in ThreadCpuMilliseconds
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

// A second guard behind the header check: a size the decoder finds beyond
// the limits or the decoding budget refuses the load.
void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
      std::int64_t{width} * height > static_cast<LoadState*>(data)->maxPixels) {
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
  if (ThreadCpuMilliseconds() > state->deadline) state->tooSlow = true;
  const int end = static_cast<int>(std::min<std::int64_t>(std::int64_t{y} + height, static_cast<std::int64_t>(state->rows.size())));
  for (int row = std::max(y, 0); row < end; ++row) {
    if (!state->rows[static_cast<std::size_t>(row)]) {
      state->rows[static_cast<std::size_t>(row)] = true;
      --state->missing;
    }
  }
}

// A still WebP picture, decoded whole into straight RGBA; its size was
// checked against the budget before. libwebp cannot be stopped half way:
// time over the budget refuses the picture once it is done.
Surface DecodeWebP(std::string_view bytes, const std::string& path, const DecodeBudget& budget) {
  const WebP& api = WebPApi();
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  WebPBitstreamFeatures features{};
  if (api.getFeatures(data, bytes.size(), &features, WEBP_DECODER_ABI_VERSION) != VP8_STATUS_OK) Damaged(path);
  if (features.has_animation) throw Error("unable to load image \"" + path + "\", an animated WebP picture");
  const std::int64_t deadline = ThreadCpuMilliseconds() + budget.milliseconds;
  const int width = features.width;
  const int height = features.height;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  if (api.decodeRgbaInto(data, bytes.size(), rgba.data(), rgba.size(), width * 4) == nullptr) {
    throw Error("unable to load image \"" + path + "\", damaged image");
  }
  if (ThreadCpuMilliseconds() > deadline) {
    throw PictureTooLarge("unable to load image \"" + path + "\", decoding it took more than " +
                          std::to_string(budget.milliseconds) + " ms");
  }
  Surface out(width, height);
  const std::uint8_t* p = rgba.data();
  for (int y = 0; y < height; ++y) {
    Argb* row = out.Row(y);
    for (int x = 0; x < width; ++x, p += 4) row[x] = MakeArgb(p[3], p[0], p[1], p[2]);
  }
  return out;
}

}  // namespace

PictureSize ReadPictureSize(std::string_view bytes, const std::string& name) {
  std::size_t gifFrameEnd = 0;
  std::int64_t pixels = 0;
  return ReadSize(bytes, name, gifFrameEnd, pixels);
}

PictureSize ReadPictureFileSize(const std::string& path) {
  return ReadPictureSize(ReadPictureFile(path, kMaxPictureFileBytes), path);
}

PictureSize ReadDecodablePictureFileSize(const std::string& path) {
  std::size_t gifFrameEnd = 0;
  return ReadDecodableSize(ReadPictureFile(path, kMaxDecodedFileBytes), path, gifFrameEnd, ProcessBudget());
}

void LowerDecodeBudget(const DecodeBudget& budget) {
  std::int64_t pixels = g_budgetPixels.load();
  while (budget.pixels < pixels && !g_budgetPixels.compare_exchange_weak(pixels, budget.pixels)) {
  }
  int milliseconds = g_budgetMilliseconds.load();
  while (budget.milliseconds < milliseconds &&
         !g_budgetMilliseconds.compare_exchange_weak(milliseconds, budget.milliseconds)) {
  }
}

Surface LoadImage(const std::string& path) { return DecodeImage(ReadPictureFile(path, kMaxDecodedFileBytes), path); }

Surface DecodeImage(std::string_view bytes, const std::string& path) {
  return DecodeImage(bytes, path, ProcessBudget());
}

Surface DecodeImage(std::string_view bytes, const std::string& path, const DecodeBudget& budget) {
  std::size_t gifFrameEnd = 0;
  ReadDecodableSize(bytes, path, gifFrameEnd, budget);
  const char* format = FormatOf(bytes);
  if (std::strcmp(format, "webp") == 0) return DecodeWebP(bytes, path, budget);
  // A GIF is decoded up to the end of its first frame, then told to end.
  std::string firstFrame;
  if (gifFrameEnd < bytes.size()) {
    firstFrame.assign(bytes.substr(0, gifFrameEnd)).push_back(';');
    bytes = firstFrame;
  }

  const Pixbuf& api = Api();
  LoadState state;  // outlives the loader that reports into it
  state.countRows = std::strcmp(format, "gif") != 0;
  state.maxPixels = budget.pixels;
  state.deadline = ThreadCpuMilliseconds() + budget.milliseconds;
  GError* raw = nullptr;
  Object holder(api.loaderNew(format, &raw));
  std::unique_ptr<GError, FreeError> error(raw);
  if (!holder) throw Error("no decoder for \"" + path + "\"");
  auto* loader = static_cast<GdkPixbufLoader*>(holder.get());
  Connect(loader, "size-prepared", OnSizePrepared, &state);
  Connect(loader, "area-prepared", OnAreaPrepared, &state);
  Connect(loader, "area-updated", OnAreaUpdated, &state);

  // Fed in pieces, so that a decoder past its time is given no more.
  constexpr std::size_t kPiece = 64 << 10;
  bool written = true;
  for (std::size_t at = 0; written && !state.tooSlow && at < bytes.size(); at += kPiece) {
    const std::size_t n = std::min(kPiece, bytes.size() - at);
    written = api.loaderWrite(loader, reinterpret_cast<const guchar*>(bytes.data() + at), n, &raw);
    if (ThreadCpuMilliseconds() > state.deadline) state.tooSlow = true;
  }
  error.reset(raw);
  raw = nullptr;
  // Close in every case, so the loader never warns about an unfinished load.
  // Some decoders (GIF) do their work when closed: a picture that took too
  // long is refused all the same.
  const bool closed = api.loaderClose(loader, written ? &raw : nullptr);
  if (raw) error.reset(raw);
  if (ThreadCpuMilliseconds() > state.deadline) state.tooSlow = true;
  if (state.tooLarge) throw PictureTooLarge("unable to load image \"" + path + "\", picture too large");
  if (state.tooSlow) {
    throw PictureTooLarge("unable to load image \"" + path + "\", decoding it took more than " +
                          std::to_string(budget.milliseconds) + " ms");
  }
  if (!written || !closed || (state.countRows && state.missing != 0)) {
    throw Error("unable to load image \"" + path + "\", " + (error ? error->message : "damaged image"));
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
