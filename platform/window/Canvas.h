// A drawing context over a cairo image surface, with the state and the
// integer geometry the program's drawing code was written for: a selected
// pen, brush and font, text and background colours, a background mode, a
// current position for lines. Rectangles exclude their right and bottom
// edges; 1-pixel lines lie on pixel centres and leave out their end point.
//
// Text is UTF-8; a byte outside a valid sequence shows as its Windows-1252
// character.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/window/Colour.h"
#include "platform/window/Font.h"
#include "platform/window/Geometry.h"
#include "platform/window/Region.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform::graphics {
class Surface;
}

namespace platform::window {

enum class PenStyle { Solid, Dash, Dot, None };

struct Pen {
  PenStyle style = PenStyle::Solid;
  int width = 1;
  Colour colour;
};

struct Brush {
  bool none = false;  // a brush that paints nothing
  Colour colour;

  static Brush Solid(Colour c) { return {false, c}; }
  static Brush None() { return {true, {}}; }
};

enum class BackgroundMode { Opaque, Transparent };

// Text layout flags (combine with |).
namespace text_format {
constexpr unsigned kLeft = 0x0;
constexpr unsigned kCentre = 0x1;
constexpr unsigned kRight = 0x2;
constexpr unsigned kVCentre = 0x4;  // single-line text only
constexpr unsigned kBottom = 0x8;   // single-line text only
constexpr unsigned kWordBreak = 0x10;
constexpr unsigned kSingleLine = 0x20;
constexpr unsigned kExpandTabs = 0x40;
constexpr unsigned kNoClip = 0x100;
constexpr unsigned kCalcRect = 0x400;  // measure only: the rectangle is fitted to the text
constexpr unsigned kNoPrefix = 0x800;  // '&' is an ordinary character
constexpr unsigned kEndEllipsis = 0x8000;
constexpr unsigned kHidePrefix = 0x100000;  // '&' marks nothing, but is still taken out
}  // namespace text_format

// Edges of DrawEdge: an outer and an inner ring, each raised or sunken.
namespace edge {
constexpr unsigned kRaisedOuter = 0x1;
constexpr unsigned kSunkenOuter = 0x2;
constexpr unsigned kRaisedInner = 0x4;
constexpr unsigned kSunkenInner = 0x8;
constexpr unsigned kRaised = kRaisedOuter | kRaisedInner;
constexpr unsigned kSunken = kSunkenOuter | kSunkenInner;
constexpr unsigned kEtched = kSunkenOuter | kRaisedInner;
constexpr unsigned kBump = kRaisedOuter | kSunkenInner;
// Sides, and what else to do.
constexpr unsigned kLeft = 0x1;
constexpr unsigned kTop = 0x2;
constexpr unsigned kRightSide = 0x4;
constexpr unsigned kBottomSide = 0x8;
constexpr unsigned kRect = kLeft | kTop | kRightSide | kBottomSide;
constexpr unsigned kMiddle = 0x800;  // fill the inside with the button face
constexpr unsigned kAdjust = 0x2000;  // shrink the rectangle by the edge drawn
}  // namespace edge

enum class FrameControl {
  CheckBox,
  RadioButton,
  PushButton,
  ScrollUp,
  ScrollDown,
  ScrollLeft,
  ScrollRight,
};

namespace frame_state {
constexpr unsigned kChecked = 0x400;
constexpr unsigned kInactive = 0x100;
constexpr unsigned kPushed = 0x200;
constexpr unsigned kFlat = 0x4000;
}  // namespace frame_state

// 0xAARRGGBB of a pixel of an ARGB32 surface, alpha not premultiplied. On a
// surface of device scale s, (x, y) is a logical pixel: the device pixel at
// (x s, y s) is read.
std::uint32_t SurfacePixel(cairo_surface_t* surface, int x, int y);

class Canvas {
 public:
  // Draws on `target` (referenced, not owned) with the logical origin at
  // `origin` of the surface and nothing outside `clip` (surface coordinates).
  Canvas(cairo_surface_t* target, Point origin, const Region& clip);
  // A memory canvas: a fresh transparent-black surface of the given size,
  // each side at least 1, with `scale` device pixels per pixel (a back
  // buffer takes the scale of the canvas it is copied to). One of 1 x 1
  // serves for measuring text.
  explicit Canvas(Size size, int scale = 1);
  ~Canvas();
  Canvas(Canvas&& other) noexcept;
  Canvas& operator=(Canvas&&) = delete;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Called once, when the canvas goes away, with the part of the surface
  // that drawing may have changed (surface coordinates).
  void OnRelease(std::function<void(const Rect&)> released);

  cairo_surface_t* Surface() const { return surface_; }
  Point Origin() const { return origin_; }
  // Device pixels per pixel of the surface.
  int Scale() const;
  cairo_t* Cairo() const { return cr_; }

  // State.
  void SetPen(const Pen& pen) { state_.pen = pen; }
  const Pen& GetPen() const { return state_.pen; }
  void SetBrush(const Brush& brush) { state_.brush = brush; }
  const Brush& GetBrush() const { return state_.brush; }
  void SetFont(const Font& font) { state_.font = font; }
  const Font& GetFont() const { return state_.font; }
  void SetTextColour(Colour c) { state_.textColour = c; }
  Colour TextColour() const { return state_.textColour; }
  void SetBackgroundColour(Colour c) { state_.backgroundColour = c; }
  Colour BackgroundColour() const { return state_.backgroundColour; }
  void SetBackgroundMode(BackgroundMode m) { state_.backgroundMode = m; }
  BackgroundMode GetBackgroundMode() const { return state_.backgroundMode; }

  // Saves everything above, the clip and the current position; Restore
  // brings back the last saved state (nothing when none is saved).
  void Save();
  void Restore();

  // Clipping, in logical coordinates.
  void IntersectClip(const Rect& r);
  void ExcludeClip(const Rect& r);
  Rect ClipBounds() const;
  // The clip as rectangles in whole pixels (its bounds where the clip is no
  // set of rectangles).
  std::vector<Rect> ClipRects() const;
  bool IsVisible(const Rect& r) const;

  // Shapes.
  void FillRect(const Rect& r, const Brush& brush);
  void FillSolidRect(const Rect& r, Colour c);
  void FrameRect(const Rect& r, const Brush& brush);
  // Outlined with the pen (inside the rectangle), filled with the brush.
  void DrawRectangle(const Rect& r);
  void MoveTo(Point p) { state_.position = p; }
  Point CurrentPosition() const { return state_.position; }
  // From the current position to `p`, leaving out `p`, which becomes the
  // current position.
  void LineTo(Point p);
  void DrawLine(Point from, Point to) {
    MoveTo(from);
    LineTo(to);
  }
  void SetPixel(Point p, Colour c);
  // Alternating pixels of two colours, `first` where x + y is even.
  void FillChecker(const Rect& r, Colour first, Colour second);
  // Top and left edge in one colour, right and bottom in the other.
  void Draw3dRect(const Rect& r, Colour topLeft, Colour bottomRight);
  // A dotted frame that inverts what lies below; drawn twice, it is gone.
  void DrawFocusRect(const Rect& r);
  // A 3-D edge (flags of namespace edge); with kAdjust `r` becomes the
  // rectangle inside the edge.
  void DrawEdge(Rect& r, unsigned edges, unsigned flags);
  void DrawFrameControl(const Rect& r, FrameControl kind, unsigned state);

  // Images. Blit copies the pixels of `source` (logical coordinates of that
  // canvas) into `destination`; BlitKeyed leaves out the pixels of colour
  // `key`. DrawImage draws a picture with straight alpha over the canvas;
  // `scale` of its pixels make one pixel of the canvas (a picture made at
  // the screen's density). The picture is converted for drawing once and
  // kept with it until its pixels change. DrawImagePart draws only `part`
  // (the picture's pixels) with its top-left corner at `at`, converting
  // that part each time: for a picture that changes from paint to paint.
  void Blit(const Rect& destination, const Canvas& source, Point sourcePosition);
  void BlitKeyed(const Rect& destination, const Canvas& source, Point sourcePosition, Colour key);
  void DrawImage(const graphics::Surface& picture, Point at, int scale = 1);
  void DrawImagePart(const graphics::Surface& picture, const Rect& part, Point at, int scale = 1);

  // Text.
  const FontMetrics& TextMetrics() const { return state_.font.Metrics(); }
  // The box of one line of text: its width rounded up, and the font's height.
  Size TextExtent(std::string_view text) const;
  void TextOut(Point at, std::string_view text);
  // Lays `text` out in `r` by the text_format flags and draws it; with
  // kCalcRect it only fits `r` to the text. Returns the height of the text.
  int DrawText(std::string_view text, Rect& r, unsigned format);

  // The pixel at a logical point, 0xAARRGGBB (tests and colour pickers).
  std::uint32_t PixelAt(Point p) const;

 private:
  struct State {
    Pen pen;
    Brush brush = Brush::Solid(Colour::Rgb(255, 255, 255));
    Font font;
    Colour textColour;
    Colour backgroundColour = Colour::Rgb(255, 255, 255);
    BackgroundMode backgroundMode = BackgroundMode::Opaque;
    Point position;
  };

  void SetSource(Colour c) const;
  void PaintImage(cairo_surface_t* image, double x, double y, double width, double height, int scale);
  void FillPixels(const Rect& r, Colour c);
  void Stroke1(Point from, Point to, Colour c, PenStyle style);

  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  Point origin_;
  State state_;
  std::vector<State> saved_;
  std::function<void(const Rect&)> released_;
};

}  // namespace platform::window
