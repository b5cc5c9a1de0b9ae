// The seven functions the designer binds by name. Nothing may escape them but
// 1 or 0: an exception or a crash would take the designer down with it.
#include "imageplugin/ColourAdjust.h"
#include "imageplugin/PlugInApp.h"
#include "imageplugin/PlugInParameters.h"
#include "platform/graphics/ImageFile.h"

#define DUNMARROW_EXPORT extern "C" __attribute__((visibility("default")))

using imageplugin::ColorRef;
using imageplugin::PlugInParameters;

namespace {

imageplugin::PlugInApp& App() {
  static imageplugin::PlugInApp app;
  return app;
}

template <class Work>
int Guard(Work&& work) noexcept {
  try {
    return work() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

DUNMARROW_EXPORT int InitPlugIn(const PlugInParameters* block, int* rects, int rectInts) {
  return Guard([&] {
    if (block == nullptr) {
      App().Reset();
      return false;
    }
    return App().Init(*block, rects, rectInts);
  });
}

DUNMARROW_EXPORT int AddPlugInString(const char* text, int id, int hasMarker, int fixedWidth, int bold, int italic,
                                     int underline, int textColour, int hasTextColour) {
  return Guard([&] {
    return App().AddString(text, id, hasMarker, fixedWidth, bold, italic, underline, textColour, hasTextColour);
  });
}

DUNMARROW_EXPORT int AddMenuItemImage(int kind, const char* file, int id) {
  return Guard([&] { return App().AddImage(kind, file, id); });
}

DUNMARROW_EXPORT int RunPlugIn() {
  return Guard([&] {
    App().Run();
    return true;
  });
}

DUNMARROW_EXPORT int GetImgSize(const char* file, int* width, int* height) {
  return Guard([&] {
    if (file == nullptr || width == nullptr || height == nullptr) return false;
    // From the header alone: a size query decodes nothing, yet answers only
    // for a picture the plug-in could draw.
    const platform::graphics::PictureSize size = platform::graphics::ReadDecodablePictureFileSize(file);
    *width = size.width;
    *height = size.height;
    return true;
  });
}

DUNMARROW_EXPORT int SaveFormattedImgAsPng(int hueShift, int saturationDelta, int lightnessDelta, int trueColour,
                                           int transparent, ColorRef colour, const char* srcFile,
                                           const char* dstFile) {
  return Guard([&] {
    if (srcFile == nullptr || dstFile == nullptr) return false;
    imageplugin::ImageCache images;
    imageplugin::SaveFormattedImage(images, {hueShift, saturationDelta, lightnessDelta}, trueColour != 0,
                                    transparent != 0, colour, srcFile, dstFile);
    return true;
  });
}

// The library stays loaded once loaded, so the next load finds this state:
// it must start as empty as a fresh library, and nothing may keep the caller's
// rectangle array.
DUNMARROW_EXPORT int CleanUpPlugIn() {
  return Guard([&] {
    App().ReleaseText();
    App().Reset();
    return true;
  });
}
