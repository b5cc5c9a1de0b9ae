// A stand-in for the image plug-in, built for the binding's tests. It keeps
// no state of its own across a load: every call is appended as one line to
// "calls.txt" in the folder named by VELLIARD_FAKE_PLUGIN_DIR, the parameter
// block of InitPlugIn is saved byte for byte as "block.bin", and RunPlugIn
// writes each item's rectangle (left 10i+1, top 2, right 10i+9, bottom 20+i)
// through the caller's array. VELLIARD_FAKE_PLUGIN_FAIL="<export>:<n>" makes
// the n-th call of that export in this load return 0.
//
// Variants leave exports out: FAKE_WITHOUT_RUN drops RunPlugIn,
// FAKE_PARTIAL drops AddMenuItemImage, SaveFormattedImgAsPng and GetImgSize.
//
// Plain data and functions only: an object with a unique symbol (an inline
// function's static, a template's static member) would keep the library
// loaded after it is freed, and the load and unload lines must tell the truth.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const int kBlockSize = 14464;

int* g_rects = nullptr;
int g_rectInts = 0;
int g_items = 0;
int g_calls[8];

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Log(const char* format, ...) {
  const char* dir = getenv("VELLIARD_FAKE_PLUGIN_DIR");
  if (dir == nullptr) return;
  char path[4096];
  snprintf(path, sizeof path, "%s/calls.txt", dir);
  FILE* f = fopen(path, "a");
  if (f == nullptr) return;
  va_list args;
  va_start(args, format);
  vfprintf(f, format, args);
  va_end(args);
  fputc('\n', f);
  fclose(f);
}

// Counts the call and tells whether it is the one asked to fail.
bool Fails(const char* name, int slot) {
  const int n = ++g_calls[slot];
  const char* fail = getenv("VELLIARD_FAKE_PLUGIN_FAIL");
  if (fail == nullptr) return false;
  const size_t length = strlen(name);
  return strncmp(fail, name, length) == 0 && fail[length] == ':' && atoi(fail + length + 1) == n;
}

// Texts as one line: a line break shows as "\n".
void Escape(const char* text, char* out, size_t size) {
  size_t o = 0;
  for (const char* p = text; *p != '\0' && o + 3 < size; ++p) {
    if (*p == '\n') {
      out[o++] = '\\';
      out[o++] = 'n';
    } else {
      out[o++] = *p;
    }
  }
  out[o] = '\0';
}

__attribute__((constructor)) void Loaded() { Log("load"); }
__attribute__((destructor)) void Unloaded() { Log("unload"); }

}  // namespace

FAKE_EXPORT int InitPlugIn(const void* block, int* rects, int rectInts) {
  Log("InitPlugIn %s %d", rects == nullptr ? "null" : "rects", rectInts);
  const char* dir = getenv("VELLIARD_FAKE_PLUGIN_DIR");
  if (dir != nullptr && block != nullptr) {
    char path[4096];
    snprintf(path, sizeof path, "%s/block.bin", dir);
    if (FILE* f = fopen(path, "wb")) {
      fwrite(block, 1, kBlockSize, f);
      fclose(f);
    }
  }
  g_rects = rects;
  g_rectInts = rectInts;
  return Fails("InitPlugIn", 0) ? 0 : 1;
}

FAKE_EXPORT int AddPlugInString(const char* text, int id, int hasMarker, int fixedWidth, int bold, int italic,
                                int underline, int textColour, int hasTextColour) {
  char shown[4096];
  Escape(text, shown, sizeof shown);
  Log("AddPlugInString %d %d %d %d %d %d %06X %d len=%zu %s", id, hasMarker, fixedWidth, bold, italic, underline,
      static_cast<unsigned>(textColour), hasTextColour, strlen(text), shown);
  ++g_items;
  return Fails("AddPlugInString", 1) ? 0 : 1;
}

#ifndef FAKE_PARTIAL
FAKE_EXPORT int AddMenuItemImage(int kind, const char* file, int id) {
  Log("AddMenuItemImage %d %d %s", kind, id, file);
  return Fails("AddMenuItemImage", 2) ? 0 : 1;
}
#endif

#ifndef FAKE_WITHOUT_RUN
FAKE_EXPORT int RunPlugIn() {
  Log("RunPlugIn");
  if (Fails("RunPlugIn", 3)) return 0;
  for (int i = 0; i < g_items && 4 * i + 3 < g_rectInts; ++i) {
    g_rects[4 * i] = 10 * i + 1;
    g_rects[4 * i + 1] = 2;
    g_rects[4 * i + 2] = 10 * i + 9;
    g_rects[4 * i + 3] = 20 + i;
  }
  return 1;
}
#endif

#ifndef FAKE_PARTIAL
FAKE_EXPORT int GetImgSize(const char* file, int* width, int* height) {
  Log("GetImgSize %s", file);
  if (Fails("GetImgSize", 4)) return 0;
  *width = 33;
  *height = 44;
  return 1;
}

FAKE_EXPORT int SaveFormattedImgAsPng(int hueShift, int saturationDelta, int lightnessDelta, int trueColour,
                                      int transparent, unsigned colour, const char* srcFile, const char* dstFile) {
  Log("SaveFormattedImgAsPng %d %d %d %d %d %06X %s %s", hueShift, saturationDelta, lightnessDelta, trueColour,
      transparent, colour, srcFile, dstFile);
  return Fails("SaveFormattedImgAsPng", 5) ? 0 : 1;
}
#endif

FAKE_EXPORT int CleanUpPlugIn() {
  Log("CleanUpPlugIn");
  return 1;
}
