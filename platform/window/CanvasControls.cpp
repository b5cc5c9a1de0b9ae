// The classic look of 3-D edges and standard control parts, drawn with
// whole pixels.
#include <cairo.h>

#include <algorithm>
#include <array>

#include "platform/window/Canvas.h"
#include "platform/window/SystemMetrics.h"

namespace platform::window {
namespace {

// The colours of one ring, a pixel wide, as DrawEdge paints it. Where the right or bottom side
// meets the top or left one, the corner gets bottomRight.
struct Ring {
  Colour topLeft;
  Colour bottomRight;
};

// Raised is tested first and wins when both outer bits are set. Without it the ring counts as
// sunken, so DrawEdge calls this only when one of the two bits is present.
Ring OuterRing(unsigned edges) {
  if (edges & edge::kRaisedOuter) return {SysColour(SystemColour::Light3D), SysColour(SystemColour::DarkShadow3D)};
  return {SysColour(SystemColour::ButtonShadow), SysColour(SystemColour::ButtonHighlight)};
}

Ring InnerRing(unsigned edges) {
  if (edges & edge::kRaisedInner) return {SysColour(SystemColour::ButtonHighlight), SysColour(SystemColour::ButtonShadow)};
  return {SysColour(SystemColour::DarkShadow3D), SysColour(SystemColour::Light3D)};
}

// A centred square of `side` pixels inside `r`.
Rect Square(const Rect& r, int side) {
  // A rectangle smaller than `side` shrinks the square to fit. An odd spare pixel goes to the
  // right or bottom: 13 pixels in a 20 by 16 rectangle at the origin start at left 3, top 1.
  side = std::min({side, r.Width(), r.Height()});
  const int left = r.left + (r.Width() - side) / 2;
  const int top = r.top + (r.Height() - side) / 2;
  return {left, top, left + side, top + side};
}

}  // namespace

void Canvas::DrawEdge(Rect& r, unsigned edges, unsigned flags) {
  Rect q = r;
  auto ring = [&](const Ring& colours) {
    // A 2 by 2 rectangle with all four sides is used up by the outer ring, {0, 0, 2, 2} becoming
    // {1, 1, 1, 1}, so the inner ring stops here.
    if (q.IsEmpty()) return;
    if (flags & edge::kTop) FillPixels({q.left, q.top, q.right - 1, q.top + 1}, colours.topLeft);
    if (flags & edge::kLeft) FillPixels({q.left, q.top, q.left + 1, q.bottom - 1}, colours.topLeft);
    if (flags & edge::kRightSide) FillPixels({q.right - 1, q.top, q.right, q.bottom}, colours.bottomRight);
    if (flags & edge::kBottomSide) FillPixels({q.left, q.bottom - 1, q.right, q.bottom}, colours.bottomRight);
    // The box shrinks only after all four sides are painted, because they share the same q. A side
    // that is not asked for does not move.
    if (flags & edge::kLeft) ++q.left;
    if (flags & edge::kTop) ++q.top;
    if (flags & edge::kRightSide) --q.right;
    if (flags & edge::kBottomSide) --q.bottom;
  };
  if (edges & (edge::kRaisedOuter | edge::kSunkenOuter)) ring(OuterRing(edges));
  // Must follow the outer ring: it starts from the q that one left, one pixel further in.
  if (edges & (edge::kRaisedInner | edge::kSunkenInner)) ring(InnerRing(edges));
  if (flags & edge::kMiddle) FillPixels(q, SysColour(SystemColour::ButtonFace));
  if (flags & edge::kAdjust) r = q;
}

void Canvas::DrawFrameControl(const Rect& r, FrameControl kind, unsigned state) {
  const bool inactive = (state & frame_state::kInactive) != 0;
  const bool pushed = (state & frame_state::kPushed) != 0;
  const bool checked = (state & frame_state::kChecked) != 0;
  const Colour face = SysColour(SystemColour::ButtonFace);
  // Colours the tick and the radio dot; the scroll arrows choose their own colours below.
  const Colour ink = SysColour(inactive ? SystemColour::GrayText : SystemColour::WindowText);
  switch (kind) {
    case FrameControl::CheckBox: {
      Rect box = Square(r, Metric(SystemMetric::CheckBoxSize));
      // kAdjust moves box inside both rings, so the fill and the tick are placed from the inner
      // corner and do not paint over the edge.
      DrawEdge(box, edge::kSunken, edge::kRect | edge::kAdjust);
      FillPixels(box, (inactive || pushed) ? face : SysColour(SystemColour::Window));
      if (checked) {
        // A tick seven pixels wide, three high in every column.
        static constexpr std::array<int, 7> kDrop = {2, 3, 4, 3, 2, 1, 0};
        for (int i = 0; i < 7; ++i) {
          const int x = box.left + 1 + i;
          // The drops run from 0 to 4, so the tick covers rows 1 to 7 and columns 1 to 7 of the
          // inside. In a 13-pixel box, 9 inside, that leaves one pixel free all round.
          const int y = box.top + 1 + kDrop[static_cast<std::size_t>(i)];
          FillPixels({x, y, x + 1, y + 3}, ink);
        }
      }
      return;
    }
    case FrameControl::RadioButton: {
      const Rect box = Square(r, 12);
      const double cx = box.left + box.Width() / 2.0, cy = box.top + box.Height() / 2.0;
      const double radius = box.Width() / 2.0;
      cairo_save(cr_);
      cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
      // An arc joins the current point with a line unless the path is new.
      cairo_new_path(cr_);
      // The outline is one pixel wide and centred on the arc. For a 12-pixel box the arc has
      // radius 5.5, so the stroke spans 5 to 6 and stays within the box.
      cairo_arc(cr_, cx, cy, radius - 0.5, 0, 6.283185307179586);
      SetSource((inactive || pushed) ? face : SysColour(SystemColour::Window));
      // Keeps the path for the stroke below, which then covers the rim of the fill.
      cairo_fill_preserve(cr_);
      cairo_set_line_width(cr_, 1);
      SetSource(SysColour(SystemColour::ButtonShadow));
      cairo_stroke(cr_);
      if (checked) {
        cairo_new_path(cr_);
        cairo_arc(cr_, cx, cy, radius / 3, 0, 6.283185307179586);
        SetSource(ink);
        cairo_fill(cr_);
      }
      cairo_restore(cr_);
      return;
    }
    case FrameControl::PushButton: {
      Rect box = r;
      FillPixels(box, face);
      // Flat is tested before pushed, so a flat button has the same frame in both states.
      if (state & frame_state::kFlat) {
        FrameRect(box, Brush::Solid(SysColour(SystemColour::ButtonShadow)));
      } else {
        DrawEdge(box, pushed ? edge::kSunken : edge::kRaised, edge::kRect);
      }
      return;
    }
    case FrameControl::ScrollUp:
    case FrameControl::ScrollDown:
    case FrameControl::ScrollLeft:
    case FrameControl::ScrollRight: {
      Rect box = r;
      FillPixels(box, face);
      if (pushed) {
        FrameRect(box, Brush::Solid(SysColour(SystemColour::ButtonShadow)));
      } else {
        DrawEdge(box, edge::kRaised, edge::kRect);
      }
      // A triangle of k rows, 2k - 1 pixels at its base.
      const int side = std::min(r.Width(), r.Height());
      // A side of 16 gives k = 4 and a base of 7 pixels; the lower bound leaves a single dot in a
      // tiny button.
      const int k = std::max(1, (side + 1) / 4);
      const int shift = pushed ? 1 : 0;
      const Point c{r.left + r.Width() / 2 + shift, r.top + r.Height() / 2 + shift};
      auto triangle = [&](Point centre, Colour colour) {
        for (int i = 0; i < k; ++i) {
          // Row i counted from the tip.
          const int half = i;
          // Sets the rows about the centre: k = 4 gives -2 to 1, with widths 1, 3, 5 and 7. Up and
          // left add this offset, down and right subtract it, which turns the tip round.
          const int along = i - k / 2;
          switch (kind) {
            case FrameControl::ScrollUp:
              FillPixels({centre.x - half, centre.y + along, centre.x + half + 1, centre.y + along + 1}, colour);
              break;
            case FrameControl::ScrollDown:
              FillPixels({centre.x - half, centre.y - along, centre.x + half + 1, centre.y - along + 1}, colour);
              break;
            case FrameControl::ScrollLeft:
              FillPixels({centre.x + along, centre.y - half, centre.x + along + 1, centre.y + half + 1}, colour);
              break;
            default:
              FillPixels({centre.x - along, centre.y - half, centre.x - along + 1, centre.y + half + 1}, colour);
              break;
          }
        }
      };
      if (inactive) {
        // The highlight goes first, one pixel down and right, so that the shadow-coloured arrow
        // covers it except along its lower right rim. The other order would hide part of the
        // arrow.
        triangle({c.x + 1, c.y + 1}, SysColour(SystemColour::ButtonHighlight));
        triangle(c, SysColour(SystemColour::ButtonShadow));
      } else {
        triangle(c, SysColour(SystemColour::ButtonText));
      }
      return;
    }
  }
}

}  // namespace platform::window
