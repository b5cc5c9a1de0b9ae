// Invalidation and painting of windows. A window's update region is kept in
// its own window coordinates; each window counts the windows with pending
// paint in its subtree, so that painting walks only the branches that have
// any.
#include <cairo.h>

#include <algorithm>

#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace platform::window {
namespace {

// Top-level surfaces are never larger than this on a side.
constexpr int kMaxSurfaceSide = 16384;

// By style, the spread stops at a window with kClipChildren; kChildrenAll ignores that bit at
// every level.
enum ChildrenMode { kChildrenByStyle = 0, kChildrenAll = 1, kChildrenNone = 2 };

}  // namespace

// Walks up to the root, so each ancestor's count covers this window too. The parent links must
// stay unchanged between a +1 and its -1, or the counts be adjusted with them.
void Window::AdjustPendingBelow(int delta) {
  for (Window* w = this; w; w = w->parent_) w->pendingBelow_ += delta;
}

// Only a real change reaches the counts, so a window adds at most one however often it is
// invalidated.
void Window::MarkPending(bool pending) {
  if (pending == pendingPaint_) return;
  pendingPaint_ = pending;
  AdjustPendingBelow(pending ? 1 : -1);
}

// Adds an area to this window and, as the mode allows, to the visible children it touches, cutting
// it to each window on the way down. Only this window's own kVisible bit is tested; callers check
// the ancestors with IsVisible first.
void Window::AddUpdate(const Region& windowArea, bool erase, int childrenMode) {
  if (!IsCreated() || !HasStyle(style::kVisible)) return;
  Region area = windowArea;
  area.Intersect(Rect::OfSize(rect_.GetSize()));
  if (area.IsEmpty()) return;
  update_.Add(area);
  erase_ = erase_ || erase;
  MarkPending(true);
  const bool toChildren =
      childrenMode == kChildrenAll || (childrenMode == kChildrenByStyle && !HasStyle(style::kClipChildren));
  if (!toChildren) return;
  Region inClient = area;
  inClient.Intersect(client_);
  if (inClient.IsEmpty()) return;
  for (Window* child : children_) {
    if (!child->HasStyle(style::kVisible)) continue;
    const Rect childInWindow = child->rect_.Offset(client_.TopLeft());
    if (!inClient.Intersects(childInWindow)) continue;
    Region part = inClient;
    part.Intersect(childInWindow);
    // From this window's coordinates to the child's: with the client area at (2, 2) and the child
    // at (10, 20), the child starts at (12, 22), and point (15, 30) becomes (3, 8).
    part.Offset(-childInWindow.left, -childInWindow.top);
    child->AddUpdate(part, erase, childrenMode == kChildrenAll ? kChildrenAll : kChildrenByStyle);
  }
}

void Window::ExposeChildArea(const Rect& childRect) {
  // What a child uncovers: this window and every child there paint again.
  if (!IsVisible()) return;
  // With kChildrenByStyle a kClipChildren parent would keep the area to itself, and siblings under
  // the uncovered place would not repaint.
  AddUpdate(Region(childRect.Offset(client_.TopLeft())), true, kChildrenAll);
}

void Window::InvalidateFrame(const Rect& windowPart) {
  if (!IsVisible() || windowPart.IsEmpty()) return;
  AddUpdate(Region(windowPart), false, kChildrenNone);
}

void Window::Invalidate(bool erase) { Redraw(nullptr, redraw::kInvalidate | (erase ? redraw::kErase : 0u)); }

void Window::Invalidate(const Rect& r, bool erase) { Redraw(&r, redraw::kInvalidate | (erase ? redraw::kErase : 0u)); }

void Window::Validate() { Redraw(nullptr, redraw::kValidate); }

void Window::Validate(const Rect& r) { Redraw(&r, redraw::kValidate); }

// Works in window coordinates: a given rectangle is shifted by the client origin and cut to the
// client area, and the frame is added only on request. Validation takes the area from this window
// alone; children keep theirs.
void Window::Redraw(const Rect* r, unsigned flags) {
  if (!IsCreated()) return;
  const Rect whole = Rect::OfSize(rect_.GetSize());
  Region area(r ? r->Offset(client_.TopLeft()).Intersect(client_) : client_);
  if (flags & redraw::kFrame) {
    Region frame(whole);
    frame.Subtract(client_);
    area.Add(frame);
  }
  if ((flags & redraw::kInvalidate) && IsVisible()) {
    const int mode = (flags & redraw::kAllChildren)   ? kChildrenAll
                     : (flags & redraw::kNoChildren) ? kChildrenNone
                                                      : kChildrenByStyle;
    AddUpdate(area, (flags & redraw::kErase) != 0, mode);
  }
  if (flags & redraw::kValidate) {
    update_.Subtract(area);
    // After a partial validation the rest still needs its erase, so the flag and the pending mark
    // go only with the last of the area.
    if (update_.IsEmpty()) {
      erase_ = false;
      MarkPending(false);
    }
  }
  if (flags & redraw::kUpdateNow) Update();
}

Region Window::UpdateRegion() const {
  Region r = update_;
  r.Intersect(client_);
  r.Offset(-client_.left, -client_.top);
  return r;
}

// Gives this window's top-left corner in the top-level window's surface, (0, 0) for the top-level
// window itself. Each step adds the child's position and the corner of the parent's client area.
Point Window::OffsetInTop() const {
  Point off;
  for (const Window* w = this; w->parent_; w = w->parent_) off = off + w->rect_.TopLeft() + w->parent_->client_.TopLeft();
  return off;
}

// The result is in the top-level surface's coordinates. Going up, the part is cut to each
// ancestor's client area and loses what higher siblings cover, at every level where the window has
// kClipSiblings.
Region Window::VisibleRegion(const Rect& windowPart, bool clipChildren) const {
  Point off = OffsetInTop();
  Region vis(windowPart.Offset(off));
  const Window* w = this;
  Point woff = off;
  while (w->parent_) {
    const Window* p = w->parent_;
    const Point pclient = woff - w->rect_.TopLeft();  // p's client origin in the top surface
    vis.Intersect(Rect::At(pclient, p->client_.GetSize()));
    if (w->style_ & style::kClipSiblings) {
      auto it = std::find(p->children_.begin(), p->children_.end(), w);
      if (it != p->children_.end()) {
        // Children are kept bottom to top, so only those after this one can cover it.
        for (++it; it != p->children_.end(); ++it) {
          if ((*it)->style_ & style::kVisible) vis.Subtract((*it)->rect_.Offset(pclient));
        }
      }
    }
    woff = pclient - p->client_.TopLeft();
    w = p;
  }
  vis.Intersect(Rect::OfSize(w->rect_.GetSize()));
  // Here w is the top-level window, whose own coordinates are the surface's, so the shape needs no
  // shift.
  if (w->shape_) vis.Intersect(*w->shape_);
  if (clipChildren) {
    const Point client = off + client_.TopLeft();
    for (const Window* c : children_) {
      if (c->style_ & style::kVisible) vis.Subtract(c->rect_.Offset(client));
    }
  }
  return vis;
}

void Window::RecreateSurface() {
  if (surface_) cairo_surface_destroy(surface_);
  // At the screen's density: drawing in the layer's pixels lands on device
  // pixels, so text and lines stay sharp on a dense screen.
  const int scale = ScaleFactor();
  // A 300 x 200 window at scale 2 gets 600 x 400 device pixels; an empty one still gets 1 x 1. The
  // new surface starts transparent, so the old picture has to be painted again.
  const int w = std::clamp(rect_.Width() * scale, 1, kMaxSurfaceSide);
  const int h = std::clamp(rect_.Height() * scale, 1, kMaxSurfaceSide);
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_set_device_scale(surface_, scale, scale);
}

int Window::ScaleFactor() const { return system_ != nullptr ? system_->ScaleFactor() : 1; }

void Window::PaintSelf() {
  // The pending state is taken before any handler runs, so an invalidation made while painting
  // counts as new and is not wiped out afterwards.
  Region pending = std::move(update_);
  update_ = Region();
  const bool erase = erase_;
  erase_ = false;
  MarkPending(false);
  if (!IsVisible() || pending.IsEmpty()) return;
  Window* top = TopLevel();
  cairo_surface_t* surface = top->surface_;
  if (surface == nullptr) return;

  WindowSystem* sys = system_;
  const WindowHandle topHandle = top->handle_;
  // Holds a handle rather than the pointer, since a handler may destroy the top-level window
  // before the canvas is released; the damage then goes unreported.
  auto damage = [sys, topHandle](const Rect& area) {
    if (Window* t = topHandle.Get()) sys->SurfaceDamaged(*t, area);
  };
  const WindowHandle self = handle_;
  const Point off = OffsetInTop();
  const Rect whole = Rect::OfSize(rect_.GetSize());

  Region frame(whole);
  frame.Subtract(client_);
  frame.Intersect(pending);
  if (!frame.IsEmpty()) {
    Region clip = VisibleRegion(whole, false);
    frame.Offset(off.x, off.y);
    clip.Intersect(frame);
    if (!clip.IsEmpty()) {
      Canvas canvas(surface, off, clip);
      canvas.OnRelease(damage);
      OnNonClientPaint(canvas);
    }
    // The handler may have destroyed this window or deleted the object. The comparison reads no
    // member, and nothing of the object may be touched once it fails.
    if (self.Get() != this) return;
  }

  Region inClient = pending;
  inClient.Intersect(client_);
  if (inClient.IsEmpty()) return;
  Region clip = VisibleRegion(client_, HasStyle(style::kClipChildren));
  inClient.Offset(off.x, off.y);
  clip.Intersect(inClient);
  if (clip.IsEmpty()) return;
  const Point origin = off + client_.TopLeft();
  Canvas canvas(surface, origin, clip);
  canvas.OnRelease(damage);
  // Back from surface to client coordinates: with the origin at (12, 22), a clip starting at (15,
  // 30) gives a dirty rectangle starting at (3, 8).
  const Rect dirty = clip.Bounds().Offset(-origin.x, -origin.y);
  if (erase) {
    // Keeps canvas state changed while erasing from carrying over into OnPaint.
    canvas.Save();
    OnEraseBackground(canvas);
    canvas.Restore();
    if (self.Get() != this) return;
  }
  OnPaint(canvas, dirty);
}

// A zero count skips the whole branch without visiting its windows.
void Window::Update() {
  if (!IsCreated() || pendingBelow_ == 0) return;
  const WindowHandle self = handle_;
  if (pendingPaint_) PaintSelf();
  if (self.Get() != this) return;
  // Parents paint before their children, children bottom to top.
  std::vector<WindowHandle> next;
  // Handlers may create, destroy or reorder children, so the list is copied as handles before any
  // child paints. A child destroyed meanwhile resolves to null and is skipped.
  for (Window* c : children_) {
    if (c->pendingBelow_ > 0) next.push_back(c->handle_);
  }
  for (const WindowHandle& h : next) {
    if (Window* c = h.Get()) c->Update();
  }
}

Canvas Window::CanvasOver(const Rect& windowPart, bool clipChildren) {
  Window* top = TopLevel();
  // A hidden window yields a 1 x 1 canvas apart from the surface, so callers can draw without
  // checking first.
  if (!IsVisible() || top == nullptr || top->surface_ == nullptr) return Canvas(Size{1, 1});
  Canvas canvas(top->surface_, OffsetInTop() + windowPart.TopLeft(), VisibleRegion(windowPart, clipChildren));
  WindowSystem* sys = system_;
  const WindowHandle topHandle = top->handle_;
  canvas.OnRelease([sys, topHandle](const Rect& area) {
    if (Window* t = topHandle.Get()) sys->SurfaceDamaged(*t, area);
  });
  return canvas;
}

Canvas Window::ClientCanvas() { return CanvasOver(client_, HasStyle(style::kClipChildren)); }

// Children are not cut out, whatever kClipChildren says, so drawing here can cover them.
Canvas Window::WindowCanvas() { return CanvasOver(Rect::OfSize(rect_.GetSize()), false); }

}  // namespace platform::window
