/*
 * Lays out a menu bar from its part pictures, icons and texts, draws it and saves it as one
 * picture or as separate item and part pictures. Run first settles whatever changes the layout or
 * the background colour, then draws passes that each go from background through colour shift and
 * icons to text. Sizes, drawing, item rectangles and cuts walk the items with the same running sum
 * of margins, paddings and separators, so a change to one walk must be made in the others. Layout
 * is kept in unscaled bar pixels, and only the text pass multiplies it by the supersampling
 * factor.
 */
#include "imageplugin/MenuComposer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "imageplugin/ColourAdjust.h"
#include "imageplugin/OctreeQuantizer.h"

namespace imageplugin {
namespace {

using platform::graphics::Error;
using platform::graphics::TextAlign;

// Layout values are floats, as the item rectangles are; conversion to whole
// pixels truncates toward zero and never overflows.
int Trunc(float v) { return static_cast<int>(std::clamp(static_cast<double>(v), -1e9, 1e9)); }

// Picture sizes in bar pixels. A part without a name is 0 x 0 and so adds nothing to the sums; the
// marker is also left at 0 x 0 unless the bar is vertical and minMargins is set.
struct Parts {
  PartSize begin, item, end, separator, marker;
};

// Works for one call on the caller's own block and items: the colour key, the stretched paddings
// and the remeasured text bounds are written back into them. The references and the rectangle
// array must outlive the object.
class Composer {
 public:
  Composer(PlugInParameters& block, std::vector<PlugInMenuItem>& items, int* rects, int rectInts,
           const TextRenderer& text, ImageCache& images)
      : block_(block), items_(items), rects_(rects), rectInts_(rectInts), text_(text), images_(images) {}

  void Run() {
    horizontal_ = block_.horizontal != 0;
    s_ = block_.supersampling;
    if (block_.transparent && !block_.trueColour) ChooseColourKey();
    // Remeasuring and stretching both change the bar's size, so they come before the size check. A
    // horizontal bar keeps the text bounds it was given.
    if (!horizontal_) Remeasure();
    // Stretch divides by the number of items, so an empty menu must not reach it.
    if (horizontal_ && block_.stretchToWidth && !items_.empty()) Stretch();
    const Parts parts = PartsOf(block_);
    const PartSize bar = BarSize(parts);
    if (bar.width <= 0 || bar.height <= 0) throw Error("empty menu bar");
    if (block_.layoutKind == 0) {
      ComposeBarImage();
    } else {
      ComposeItemImages();
    }
  }

 private:
  // --- sizes -------------------------------------------------------------

  Parts PartsOf(const PlugInParameters& b) {
    // The names come from the block passed in, because the hover pass has a different item picture
    // and its size may differ too.
    Parts p;
    p.begin = SizeOf(images_, Field(b.beginImage));
    p.item = SizeOf(images_, Field(b.itemImage));
    p.end = SizeOf(images_, Field(b.endImage));
    p.separator = SizeOf(images_, Field(b.separatorImage));
    if (!horizontal_ && block_.minMargins) p.marker = SizeOf(images_, Field(b.markerImage));
    return p;
  }

  float ImagesWidth(const std::vector<std::string>& files) {
    float w = 0;
    // Every icon brings one spacing, which is drawn after a leading icon and before a trailing
    // one, so it always separates the icon from what lies towards the text. Two icons 16 wide with
    // spacing 4 take 40.
    for (const std::string& f : files) w += static_cast<float>(block_.imageSpacing) + static_cast<float>(images_.Get(f).width());
    return w;
  }
  float LeadingWidth(const PlugInMenuItem& item) { return ImagesWidth(item.leadingImages); }
  float TrailingWidth(const PlugInMenuItem& item) { return ImagesWidth(item.trailingImages); }
  float ContentWidth(const PlugInMenuItem& item) {
    return LeadingWidth(item) + item.textBounds.width + TrailingWidth(item);
  }
  float ItemHeight(const PlugInMenuItem& item, const Parts& p) const {
    // A fixed height wins over both the text and the marker; paddings are added by the callers in
    // either case.
    if (block_.fixedItemHeight) return static_cast<float>(block_.itemHeight);
    float h = item.textBounds.height;
    if (block_.minMargins) h = std::max(h, static_cast<float>(p.marker.height));
    return h;
  }
  // Room a vertical bar keeps for the marker picture.
  float MarkerReserve(const Parts& p) const {
    return block_.minMargins ? static_cast<float>(p.marker.width) + 2.0f * static_cast<float>(block_.imageSpacing) : 0.0f;
  }

  float BarWidthF(const Parts& p) {
    // Neither texts nor the item background widen a vertical bar. Remeasure relies on this: it
    // needs the width before the texts are wrapped.
    if (!horizontal_) return static_cast<float>(std::max({p.begin.width, p.separator.width, p.end.width}));
    // For example, begin 10, two items with paddings 5 + 5 and contents 40 and 60, a separator of
    // 2, end 10 and no margins give 10 + 50 + 2 + 70 + 10 = 142.
    float w = static_cast<float>(p.begin.width) + static_cast<float>(block_.leadingMargin);
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (i > 0) w += static_cast<float>(p.separator.width);
      w += static_cast<float>(block_.paddingLeft) + ContentWidth(items_[i]) + static_cast<float>(block_.paddingRight);
    }
    return w + static_cast<float>(block_.trailingMargin) + static_cast<float>(p.end.width);
  }

  float BarHeightF(const Parts& p) {
    if (horizontal_) {
      // Paddings surround the tallest text only; the part pictures count with their bare height.
      // Icons do not make the bar higher.
      float text = 0;
      for (const PlugInMenuItem& item : items_) text = std::max(text, item.textBounds.height);
      return std::max({static_cast<float>(std::max({p.begin.height, p.end.height, p.separator.height, p.item.height})),
                       text + static_cast<float>(block_.paddingTop) + static_cast<float>(block_.paddingBottom)});
    }
    float h = static_cast<float>(p.begin.height) + static_cast<float>(block_.leadingMargin);
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (i > 0) h += static_cast<float>(p.separator.height);
      h += static_cast<float>(block_.paddingTop) + ItemHeight(items_[i], p) + static_cast<float>(block_.paddingBottom);
    }
    return h + static_cast<float>(block_.trailingMargin) + static_cast<float>(p.end.height);
  }

  // The bar in output pixels; a size no picture may have is refused here,
  // before anything is allocated for it.
  PartSize BarSize(const Parts& p) {
    const float w = BarWidthF(p);
    const float h = BarHeightF(p);
    // Written as a negation so that a NaN also ends up as 0 x 0, which Run and DrawBar turn into
    // an error.
    if (!(w >= 1 && h >= 1)) return {};
    // The scaled size is tested because the text pass allocates a surface that large: a bar 3000
    // wide at factor 4 is tested as 12000. Capping at 1e9 keeps the conversion to an integer
    // defined.
    if (!platform::graphics::IsSaneSize(static_cast<std::int64_t>(std::min(w, 1e9f)) * s_,
                                        static_cast<std::int64_t>(std::min(h, 1e9f)) * s_)) {
      throw Error("menu bar too large");
    }
    return {Trunc(w), Trunc(h)};
  }

  // --- steps before drawing ----------------------------------------------

  void ChooseColourKey() {
    // A palette picture marks its background by one colour, so that colour must be free in what is
    // drawn. The list therefore has to name each picture the chosen layout kind uses; a new part
    // picture belongs here as well. A true-colour bar uses alpha instead and needs no key.
    std::vector<std::string> files;
    auto add = [&](const char (&field)[kTextField]) { files.push_back(Field(field)); };
    add(block_.beginImage);
    // A horizontal bar may do without an end part; only a named one counts.
    if (!horizontal_ || block_.endImage[0] != '\0') add(block_.endImage);
    add(block_.separatorImage);
    add(block_.itemImage);
    if (block_.layoutKind >= 1) add(block_.itemHoverImage);
    if (block_.layoutKind == 2) {
      add(block_.beginHoverImage);
      // An end without a hover picture of its own keeps its picture.
      if (block_.endHoverImage[0] != '\0') add(block_.endHoverImage);
      add(block_.separatorRightHoverImage);
      add(block_.separatorLeftHoverImage);
    }
    if (!horizontal_ && block_.minMargins) add(block_.markerImage);
    for (const PlugInMenuItem& item : items_) {
      files.insert(files.end(), item.leadingImages.begin(), item.leadingImages.end());
      files.insert(files.end(), item.trailingImages.begin(), item.trailingImages.end());
    }
    const std::optional<ColorRef> key = FindColourKey(images_, files, {block_.textColour, block_.hoverTextColour},
                                                      Shift(), block_.backgroundColour);
    if (!key) throw Error("no free colour for the transparent background");
    // Stored in the block so that filling the bar, shifting it and reducing it to a palette all
    // work with the same key.
    block_.backgroundColour = *key;
  }

  // Vertical texts wrap within the room the bar leaves them.
  void Remeasure() {
    const Parts p = PartsOf(block_);
    const float barWidth = BarWidthF(p);
    const float m = MarkerReserve(p);
    // The cases follow ContentX: what is kept free here is what that function leaves beside the
    // content.
    float reserve = static_cast<float>(block_.marginLeft) + static_cast<float>(block_.marginRight);
    switch (block_.horizontalAlign) {
      case 0: reserve += static_cast<float>(block_.paddingLeft) + m; break;
      case 1: reserve += m; break;
      default: reserve += std::max(m, static_cast<float>(block_.paddingRight)); break;
    }
    for (PlugInMenuItem& item : items_) {
      const Font font = ItemFont(block_, item);
      // Icons share the line with the text, so they narrow the room it may wrap in.
      const float width = barWidth - reserve - LeadingWidth(item) - TrailingWidth(item);
      item.textBounds = MeasureText(text_, item.utf8, font, width, s_);
      if (block_.fixedItemHeight && item.textBounds.height > static_cast<float>(block_.itemHeight)) {
        // Whole lines only.
        const float line = MeasureText(text_, item.utf8, font, 20000, s_).height;
        const float h = static_cast<float>(block_.itemHeight);
        if (line > 0) item.textBounds.height = h - std::fmod(h, line);
      }
    }
  }

  void Stretch() {
    // The paddings are cleared first so that the width measured below is that of the bar without
    // them. If that already reaches barWidth, they stay at 0.
    block_.paddingLeft = 0;
    block_.paddingRight = 0;
    const Parts p = PartsOf(block_);
    const std::int64_t w = Trunc(BarWidthF(p));
    if (w < block_.barWidth) {
      // Whole pixels per item: 95 spare pixels over 4 items give 23 each, split 11 left and 12
      // right. The remaining 3 are not handed out, so the bar may end up short of barWidth by less
      // than one pixel per item.
      const std::int64_t e = (std::int64_t{block_.barWidth} - w) / static_cast<std::int64_t>(items_.size());
      block_.paddingLeft = static_cast<std::int32_t>(e / 2);
      block_.paddingRight = static_cast<std::int32_t>(e / 2 + e % 2);
    }
  }

  ColourShift Shift() const { return {block_.hueShift, block_.saturationDelta, block_.lightnessDelta}; }

  // --- drawing -----------------------------------------------------------

  // The bar of one pass: parts, shift, icons, then the texts drawn at s
  // times the size and averaged down.
  Surface DrawBar(const PlugInParameters& pass) {
    const Parts p = PartsOf(pass);
    const PartSize size = BarSize(p);
    // Checked again although Run has done so, because the hover pass may bring an item picture of
    // another height and with it another bar size.
    if (size.width <= 0 || size.height <= 0) throw Error("empty menu bar");
    // Alpha 0 is used only for true colour. A transparent palette bar is filled with the opaque
    // key colour, which ReducePicture is given later.
    const bool clear = pass.transparent && pass.trueColour;
    Surface bar(size.width, size.height, ToArgb(pass.backgroundColour, clear ? 0 : 255));
    BackgroundPass(bar, pass, p);
    // The shift comes after the parts and before icons and texts, so those two keep their own
    // colours.
    ShiftImage(bar, Shift(), pass.backgroundColour);
    IconPass(bar, p);
    if (s_ == 1) {
      TextPass(bar, pass, p, size);
      return bar;
    }
    // Only the texts gain from the larger surface. Pixels they do not touch come back from the
    // averaging unchanged, so parts and icons stay sharp.
    Surface text = ScaleUp(bar, s_);
    TextPass(text, pass, p, size);
    ScaleDown(text, s_, bar);
    return bar;
  }

  // Draws `part` at `along` on the bar's axis, centred across it.
  void PlacePart(Surface& bar, const std::string& name, int along) {
    const Surface& part = images_.Get(name);
    if (horizontal_) {
      // A part 21 high in a bar 30 high starts at row 4, as the halved difference truncates.
      bar.Draw(part, along, (bar.height() - part.height()) / 2);
    } else {
      bar.Draw(part, (bar.width() - part.width()) / 2, along);
    }
  }

  void BackgroundPass(Surface& bar, const PlugInParameters& pass, const Parts& p) {
    const std::string begin = Field(pass.beginImage);
    const std::string item = Field(pass.itemImage);
    const std::string end = Field(pass.endImage);
    const std::string separator = Field(pass.separatorImage);
    if (p.begin.width <= 0 || p.begin.height <= 0) throw Error("no begin part");
    PlacePart(bar, begin, 0);
    // The position stays a float and is truncated only where something is drawn, so fractions of
    // text widths do not add up to a drift.
    float pos = static_cast<float>(horizontal_ ? p.begin.width : p.begin.height);
    const PartSize tile = p.item;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (i > 0) {
        if (!separator.empty()) PlacePart(bar, separator, Trunc(pos));
        pos += static_cast<float>(horizontal_ ? p.separator.width : p.separator.height);
      }
      float extent = horizontal_ ? static_cast<float>(block_.paddingLeft) + ContentWidth(items_[i]) + static_cast<float>(block_.paddingRight)
                                 : static_cast<float>(block_.paddingTop) + ItemHeight(items_[i], p) + static_cast<float>(block_.paddingBottom);
      // The outer margins belong to the first and last item here, so the tiled background runs
      // from the begin part to the end part without a gap.
      if (i == 0) extent += static_cast<float>(block_.leadingMargin);
      if (i + 1 == items_.size()) extent += static_cast<float>(block_.trailingMargin);
      // The item background is tiled over the item, its last tile cut.
      if (!item.empty() && tile.width > 0 && tile.height > 0) {
        const Surface& picture = images_.Get(item);
        const int length = horizontal_ ? tile.width : tile.height;
        // With a start of 10, an extent of 50 and tiles 20 long, tiles are drawn at 10, 30 and 50,
        // the last one cut to 10.
        const int stop = Trunc(pos + extent);
        const int limit = horizontal_ ? bar.width() : bar.height();
        int at = Trunc(pos);
        // A start of -45 with length 20 skips two tiles and continues at -5, keeping the pattern
        // in step.
        if (at < 0) at += (-at / length) * length;  // tiles wholly before the bar draw nothing
        // Stopping at the bar's edge bounds the loop when an item reaches past it.
        for (; at < std::min(stop, limit); at += length) {
          const int cut = std::min(length, stop - at);
          if (horizontal_) {
            bar.Draw(picture, 0, 0, cut, tile.height, at, (bar.height() - tile.height) / 2);
          } else {
            bar.Draw(picture, 0, 0, tile.width, cut, (bar.width() - tile.width) / 2, at);
          }
        }
      }
      pos += extent;
    }
    if (p.end.width > 0 && p.end.height > 0) {
      PlacePart(bar, end, Trunc(pos));
    } else if (!horizontal_) {
      throw Error("no end part");
    }
  }

  float ContentX(const PlugInMenuItem& item, const Parts& p, int barWidth) {
    // The room on the right is the larger of padding and marker reserve, not their sum. It is kept
    // for items without a marker as well, so texts line up down the bar.
    const float d = std::max(static_cast<float>(block_.paddingRight), MarkerReserve(p));
    const float content = ContentWidth(item);
    const float w = static_cast<float>(barWidth);
    const float left = static_cast<float>(block_.marginLeft);
    const float right = static_cast<float>(block_.marginRight);
    switch (block_.horizontalAlign) {
      case 0: return static_cast<float>(block_.paddingLeft) + left;
      case 2: return w - right - d - content;
      // With a bar of 200, margins of 10, d = 20 and content 60, the centred content starts at 10
      // + 100 / 2 = 60, and the right-aligned one at 110.
      default: return left + (w - right - left - d - content) / 2;
    }
  }

  // The top of a horizontal bar's text by the vertical alignment, at scale
  // `scale`.
  float TextTop(const PlugInMenuItem& item, int barHeight, float scale) const {
    // Text bounds are in bar pixels, so they are scaled here. In a bar 30 high a text of 13.5
    // starts at 8 for scale 1, and at 33 for scale 4, where the quarter pixel survives.
    const float h = item.textBounds.height;
    switch (block_.verticalAlign) {
      case 0: return scale * static_cast<float>(block_.paddingTop);
      case 1: return static_cast<float>(Trunc((static_cast<float>(barHeight) * scale - scale * h) / 2));
      default: return static_cast<float>(Trunc(static_cast<float>(barHeight) * scale - scale * (static_cast<float>(block_.paddingBottom) + h)));
    }
  }

  void IconPass(Surface& bar, const Parts& p) {
    // The walk must match the one in TextPass: icons are placed here at scale 1, and the gap left
    // between them is where the text goes later.
    float pos = static_cast<float>(horizontal_ ? p.begin.width : p.begin.height);
    const float spacing = static_cast<float>(block_.imageSpacing);
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const PlugInMenuItem& item = items_[i];
      if (i > 0) pos += static_cast<float>(horizontal_ ? p.separator.width : p.separator.height);
      const float start = pos;
      if (horizontal_) {
        float x = pos + static_cast<float>(block_.paddingLeft) + (i == 0 ? static_cast<float>(block_.leadingMargin) : 0.0f);
        const float top = TextTop(item, bar.height(), 1.0f);
        auto place = [&](const Surface& icon) {
          // An icon higher than its text gets a negative offset: 16 against 13 gives -1.5,
          // truncated to -1, so it starts one pixel above the text.
          bar.Draw(icon, Trunc(x), Trunc(top) + Trunc((item.textBounds.height - static_cast<float>(icon.height())) / 2));
        };
        for (const std::string& f : item.leadingImages) {
          const Surface& icon = images_.Get(f);
          place(icon);
          x += static_cast<float>(icon.width()) + spacing;
        }
        x += item.textBounds.width;
        for (const std::string& f : item.trailingImages) {
          const Surface& icon = images_.Get(f);
          x += spacing;
          place(icon);
          x += static_cast<float>(icon.width());
        }
        // Computed from the start rather than from x, which has not passed the right padding. The
        // trailing margin is left out because no item follows it.
        pos = start + static_cast<float>(block_.paddingLeft) + ContentWidth(item) + static_cast<float>(block_.paddingRight) +
              (i == 0 ? static_cast<float>(block_.leadingMargin) : 0.0f);
      } else {
        const float height = ItemHeight(item, p);
        const float y = pos + (i == 0 ? static_cast<float>(block_.leadingMargin) : 0.0f) + static_cast<float>(block_.paddingTop);
        float x = ContentX(item, p, bar.width());
        auto place = [&](const Surface& icon, float at) {
          bar.Draw(icon, Trunc(at), Trunc(y) + Trunc((height - static_cast<float>(icon.height())) / 2));
        };
        for (const std::string& f : item.leadingImages) {
          const Surface& icon = images_.Get(f);
          place(icon, x);
          x += static_cast<float>(icon.width()) + spacing;
        }
        x += item.textBounds.width;
        for (const std::string& f : item.trailingImages) {
          const Surface& icon = images_.Get(f);
          x += spacing;
          place(icon, x);
          x += static_cast<float>(icon.width());
        }
        // The marker sits at the right edge whatever the text alignment: bar 200, margin 10,
        // marker 8 and spacing 4 put it at 178.
        if (block_.minMargins && item.hasMarker) {
          const Surface& marker = images_.Get(Field(block_.markerImage));
          place(marker, static_cast<float>(bar.width()) - static_cast<float>(block_.marginRight) -
                            (static_cast<float>(marker.width()) + spacing));
        }
        pos = y + height + static_cast<float>(block_.paddingBottom);
      }
    }
  }

  void WriteRect(std::size_t i, float x, float y, float w, float h) {
    const std::int64_t at = static_cast<std::int64_t>(i) * 4;
    // Item 2 fills entries 8 to 11 and so needs an array of at least 12. A missing or short array,
    // or a length that is not a multiple of 4, fails the whole call; the 64-bit index cannot wrap.
    if (rects_ == nullptr || rectInts_ % 4 != 0 || at + 3 >= rectInts_) throw Error("no room for the item's rectangle");
    const float s = static_cast<float>(s_);
    // Stored as left, top, right and bottom, not as a size, and divided back to bar pixels: at
    // scale 2, x = 21 and w = 101 give 10 and 61.
    rects_[at] = Trunc(x / s);
    rects_[at + 1] = Trunc(y / s);
    rects_[at + 2] = Trunc((x + w) / s);
    rects_[at + 3] = Trunc((y + h) / s);
  }

  void TextPass(Surface& text, const PlugInParameters& pass, const Parts& p, PartSize bar) {
    const float s = static_cast<float>(s_);
    const TextAlign align = block_.horizontalAlign == 0   ? TextAlign::Near
                            : block_.horizontalAlign == 2 ? TextAlign::Far
                                                          : TextAlign::Centre;
    const float separator = static_cast<float>(horizontal_ ? p.separator.width : p.separator.height);
    // The halving is done in integers before the conversion to float.
    const float halfSeparator = static_cast<float>((horizontal_ ? p.separator.width : p.separator.height) / 2);
    float pos = s * static_cast<float>(horizontal_ ? p.begin.width : p.begin.height);
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const PlugInMenuItem& item = items_[i];
      const bool first = i == 0;
      const bool last = i + 1 == items_.size();
      float edge = pos;
      if (!first) {
        // Rectangles reach into the separators. With a separator of 6 at scale 1, this item's
        // begins 3 pixels into it, where the previous item's ended, so the two meet without a gap.
        edge = pos + static_cast<float>(Trunc(s * separator / 2));
        pos += s * separator;
      }
      const float before = first ? static_cast<float>(block_.leadingMargin) : halfSeparator;
      const float after = last ? static_cast<float>(block_.trailingMargin) : halfSeparator;
      // An item's own colour wins in both passes, so such a text does not change under the
      // pointer.
      const ColorRef colour = item.hasTextColour ? item.textColour : pass.textColour;
      const Font font = ItemFont(block_, item);
      const float boxWidth = s * item.textBounds.width;
      float boxX = 0;
      float boxY = 0;
      if (horizontal_) {
        const float body = static_cast<float>(block_.paddingLeft) + ContentWidth(item) + static_cast<float>(block_.paddingRight);
        WriteRect(i, edge, 1, s * before + s * body + s * after, static_cast<float>(bar.height) * s);
        pos += s * (first ? static_cast<float>(block_.leadingMargin) : 0.0f) + s * static_cast<float>(block_.paddingLeft) +
               s * LeadingWidth(item);
        // The box starts one pixel early; the running position does not, so
        // later items keep their places.
        boxX = pos - 1;
        boxY = TextTop(item, bar.height, s);
        pos += s * TrailingWidth(item) + boxWidth;
        // After the last item the position is not read again, so its closing padding is skipped.
        if (!last) pos += s * static_cast<float>(block_.paddingRight);
      } else {
        const float height = ItemHeight(item, p);
        const float body = static_cast<float>(block_.paddingTop) + height + static_cast<float>(block_.paddingBottom);
        WriteRect(i, 1, edge, static_cast<float>(bar.width) * s, s * before + s * body + s * after);
        pos += s * (first ? static_cast<float>(block_.leadingMargin) : 0.0f) + s * static_cast<float>(block_.paddingTop);
        boxX = s * (ContentX(item, p, bar.width) + LeadingWidth(item));
        // The offset is truncated in bar pixels and then scaled, so it is a whole number of
        // blocks: height 20 and text 13 give 3, or 12 at scale 4.
        boxY = pos + s * static_cast<float>(Trunc((height - item.textBounds.height) / 2));
        pos += s * height;
        if (!last) pos += s * static_cast<float>(block_.paddingBottom);
      }
      text_.Draw(text, item.utf8, font, boxX, boxY, boxWidth, align, ToArgb(colour, 255));
    }
  }

  // --- output --------------------------------------------------------------

  void Save(const Surface& bar, const std::string& path) {
    if (block_.trueColour) {
      platform::graphics::SavePng(bar, path);
    } else {
      platform::graphics::SavePng(ReducePicture(bar, block_.transparent != 0, block_.backgroundColour), path);
    }
  }

  void ComposeBarImage() {
    const std::string path = Field(block_.barImagePath);
    // Tested before drawing, so a missing name costs no work.
    if (path.empty()) throw Error("no bar picture name");
    Save(DrawBar(block_), path);
  }

  void ComposeItemImages() {
    for (const bool hover : {false, true}) {
      // A copy for each pass: the hover changes must not reach the block, whose remaining fields
      // are still read directly.
      PlugInParameters pass = block_;
      if (hover) {
        std::copy(std::begin(block_.itemHoverImage), std::end(block_.itemHoverImage), std::begin(pass.itemImage));
        pass.textColour = block_.hoverTextColour;
      }
      const Surface bar = DrawBar(pass);
      std::optional<IndexedImage> reduced;
      // The whole bar is reduced once and then cut, so the item pictures of one pass share a
      // palette and a colour looks the same across the seams.
      if (!block_.trueColour) reduced = ReducePicture(bar, block_.transparent != 0, block_.backgroundColour);
      const Parts p = PartsOf(pass);
      float end = 0;
      for (std::size_t i = 0; i < items_.size(); ++i) {
        const PlugInMenuItem& item = items_[i];
        float start = 0;
        float length = 0;
        if (horizontal_) {
          // Separators and the outer margins are not part of an item picture. With begin 10,
          // leading margin 4, item length 50 and separator 2, item 0 covers 14 to 64 and item 1
          // starts at 66.
          start = i == 0 ? static_cast<float>(p.begin.width) + static_cast<float>(block_.leadingMargin)
                         : end + static_cast<float>(p.separator.width);
          length = LeadingWidth(item) + static_cast<float>(block_.paddingLeft) + item.textBounds.width +
                   TrailingWidth(item) + static_cast<float>(block_.paddingRight);
        } else {
          start = i == 0 ? static_cast<float>(p.begin.height) + static_cast<float>(block_.leadingMargin)
                         : end + static_cast<float>(p.separator.height);
          length = static_cast<float>(block_.paddingTop) + ItemHeight(item, p) + static_cast<float>(block_.paddingBottom);
        }
        end = start + length;
        const int x = horizontal_ ? Trunc(start) : 0;
        const int y = horizontal_ ? 0 : Trunc(start);
        const int w = horizontal_ ? Trunc(length) : bar.width();
        const int h = horizontal_ ? bar.height() : Trunc(length);
        // With the prefix m, the first item gives m_i0.png and, for the hover pass, m_i0h.png.
        // Numbering starts at 0 in the order of the items.
        const std::string path = JoinWithBackslash(
            Field(block_.outputFolder), Field(block_.imagePrefix) + "_i" + std::to_string(i) + (hover ? "h" : "") + ".png");
        if (reduced) {
          // CopyRegion throws for an item that is empty or reaches outside the bar, which ends the
          // call; pictures saved before that stay on disk.
          platform::graphics::SavePng(CopyRegion(*reduced, x, y, w, h), path);
        } else {
          platform::graphics::SavePng(CopyRegion(bar, x, y, w, h), path);
        }
      }
    }
    SaveBarPartImages();
  }

  // These pictures are made from the part files themselves, not cut from the drawn bar, so they
  // keep their own size. They still get the same shift, colour format and background colour as the
  // items, so that the pieces match side by side.
  void SaveBarPartImages() {
    struct Part {
      const char* source;
      const char* suffix;
    };
    // A bar without an end part ends after its last item; an end without a
    // hover picture shows the same picture under the pointer.
    const bool end = block_.endImage[0] != '\0';
    const char* endHover = block_.endHoverImage[0] != '\0' ? block_.endHoverImage : block_.endImage;
    // The entries point into the block's text fields, which must stay unchanged until the loop
    // below is done.
    std::vector<Part> parts = {{block_.beginImage, "_b.png"}, {block_.separatorImage, "_s.png"}};
    if (end) parts.push_back({block_.endImage, "_e.png"});
    if (block_.layoutKind == 2) {
      parts.insert(parts.end(), {{block_.beginHoverImage, "_bh.png"},
                                 {block_.separatorRightHoverImage, "_srh.png"},
                                 {block_.separatorLeftHoverImage, "_slh.png"}});
      if (end) parts.push_back({endHover, "_eh.png"});
    }
    for (const Part& part : parts) {
      FormatAndSave(images_, Shift(), block_.trueColour != 0, block_.transparent != 0, block_.backgroundColour,
                    part.source, JoinWithBackslash(Field(block_.outputFolder), Field(block_.imagePrefix) + part.suffix));
    }
  }

  PlugInParameters& block_;
  std::vector<PlugInMenuItem>& items_;
  int* rects_;
  int rectInts_;
  const TextRenderer& text_;
  ImageCache& images_;
  // This and the scale below are set at the start of Run, before any size is computed; the values
  // here are only placeholders.
  bool horizontal_ = true;
  int s_ = 1;
};

}  // namespace

// Failures leave as exceptions, by which time the block, the items, the rectangles and some output
// files may already have been changed or written.
void ComposeMenuImages(PlugInParameters& block, std::vector<PlugInMenuItem>& items, int* rects, int rectInts,
                       const TextRenderer& text, ImageCache& images) {
  Composer(block, items, rects, rectInts, text, images).Run();
}

}  // namespace imageplugin
