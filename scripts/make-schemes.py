#!/usr/bin/env python3
"""Makes the schemes that ship with the program and their catalogue.

Writes runtime/Schemes/*.kvs (through the make_schemes tool of the build, so
that the files are exactly what the designer writes), the .sbs files and part
pictures of the bitmap schemes under runtime/Graphics/<scheme>/, and the
catalogue runtime/kvsguid.tsv, kvstags.tsv and kvstaggroups.tsv.

A look is a palette (a named accent colour) worn by a design: simple designs
set type, spacing, borders and effects and come in a light and a dark form;
bitmap designs draw their bar as pictures. The script stops when a look breaks
one of the rules every shipped skin keeps:

- text reads on whatever it is drawn on, hovered or not (4.5:1), see-through
  pop-ups taken as they show over a white page;
- the arrow picture of a skin (dark for light skins, white for dark ones)
  stands out 3:1 from every item background it is drawn on: the bar and the
  pop-ups, normal and hovered, and for a bitmap skin every opaque pixel of its
  item pictures behind the arrow.

Guids are derived from the scheme names, so running it again gives the same
files. After a change, render the snapshots (make-snapshots.py) and check that
no two skins look alike (check-distinct-skins.py).

    scripts/make-schemes.py [--tool build/samples/make_schemes] [--out runtime]
"""
import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

DEFAULT_GUID = "2B943C70A6E14C2991BF859C5377D5E5"
DEFAULT_SCHEME = "SlateLightFlat"

# name, colour family, accent colour. The family is the word a user searches.
# Neighbours differ in hue or clearly in lightness, so that no two palettes
# look alike once worn by the same design.
PALETTES = [
    ("Red", "red", "#C62828"), ("Maroon", "red", "#7A1F2B"), ("Coral", "red", "#F5805E"),
    ("Orange", "orange", "#E8710A"), ("Amber", "orange", "#E0A106"), ("Brown", "brown", "#8A5A2E"),
    ("Sand", "brown", "#BFA27A"), ("Olive", "green", "#737F26"), ("Lime", "green", "#63AE1E"),
    ("Forest", "green", "#2C6A34"), ("Emerald", "green", "#12A071"), ("Teal", "cyan", "#0E7C82"),
    ("Sky", "blue", "#2A9BD8"), ("Azure", "blue", "#2F6BDB"), ("Navy", "blue", "#1F3468"),
    ("Violet", "violet", "#8155DD"), ("Purple", "purple", "#5E2385"), ("Magenta", "purple", "#BC2C9F"),
    ("Pink", "pink", "#E35A8E"), ("Slate", "grey", "#4A5D72"), ("Silver", "grey", "#9BA3AC"),
    ("Charcoal", "grey", "#2B2B2B"),
]

# Font stacks as sites write them today: the platform's own interface font
# first, common fallbacks, a generic family last.
FONTS = {
    "system": "system-ui,-apple-system,Segoe UI,Roboto,Ubuntu,Cantarell,Noto Sans,Helvetica Neue,Arial,sans-serif",
    "humanist": "Segoe UI,Candara,Ubuntu,Noto Sans,Open Sans,Trebuchet MS,sans-serif",
    "grotesk": "Helvetica Neue,Helvetica,Arial,Nimbus Sans,Liberation Sans,sans-serif",
    "geometric": "Avenir Next,Avenir,Montserrat,Century Gothic,URW Gothic,Futura,sans-serif",
    "wide": "Verdana,Tahoma,DejaVu Sans,Geneva,sans-serif",
    "serif": "Georgia,Charter,Cambria,Times New Roman,serif",
}

# Simple designs: type (font, sizes of bar and pop-ups, bold bar), spacing
# (between bar items, above and below their text, inside pop-up items, pop-up
# width), lines (bar border, pop-up border, separators), hover underline and
# effects. The colour recipes per form (light, dark) name, for the bar, its
# hovered item, the pop-up and its hovered item, how much of the accent is
# mixed with white (a tint: "t") or black (a shade: "s").
SIMPLE_DESIGNS = {
    "Flat": dict(font="system", size=(14, 14), bold=0, spacing=20, vpad=6, pad=6, width=170,
                 bar_border=0, popup_border=1, separators=0,
                 light=dict(bar="t.70", hover="t.42", popup="white", popup_hover="t.86", border="t.30"),
                 dark=dict(bar="s.30", hover="s.05", popup="s.55", popup_hover="s.25", border="s.10")),
    "Outlined": dict(font="grotesk", size=(13, 13), bold=0, spacing=16, vpad=5, pad=5, width=160,
                     bar_border=1, popup_border=1, separators=1,
                     light=dict(bar="t.90", hover="t.55", popup="t.97", popup_hover="t.80", border="base"),
                     dark=dict(bar="s.72", hover="s.40", popup="s.65", popup_hover="s.35", border="t.20")),
    "Shadow": dict(font="humanist", size=(14, 14), bold=0, spacing=26, vpad=8, pad=7, width=190,
                   bar_border=0, popup_border=0, separators=0, shadow=5,
                   light=dict(bar="t.76", hover="t.48", popup="white", popup_hover="t.88", border="t.40"),
                   dark=dict(bar="s.20", hover="s.48", popup="s.62", popup_hover="s.30", border="s.10")),
    "Glow": dict(font="geometric", size=(14, 13), bold=1, spacing=22, vpad=7, pad=6, width=180,
                 bar_border=0, popup_border=1, separators=0, glow=10,
                 light=dict(bar="t.62", hover="t.36", popup="t.94", popup_hover="t.70", border="t.20", halo="base"),
                 dark=dict(bar="s.78", hover="s.52", popup="s.70", popup_hover="s.45", border="s.20", halo="t.30")),
    "Translucent": dict(font="system", size=(14, 14), bold=0, spacing=18, vpad=7, pad=6, width=200,
                        bar_border=0, popup_border=0, separators=1, opacity=88,
                        light=dict(bar="t.50", hover="t.25", popup="t.72", popup_hover="t.45", border="t.40"),
                        dark=dict(bar="s.50", hover="s.22", popup="s.35", popup_hover="s.10", border="t.20")),
    "Minimal": dict(font="system", size=(15, 14), bold=0, spacing=30, vpad=10, pad=8, width=210,
                    bar_border=0, popup_border=1, separators=0, underline=1,
                    light=dict(bar="t.93", hover="t.40", popup="white", popup_hover="t.88", border="t.70"),
                    dark=dict(bar="s.86", hover="s.62", popup="s.82", popup_hover="s.60", border="s.45")),
    "Compact": dict(font="wide", size=(13, 13), bold=1, spacing=10, vpad=3, pad=3, width=150,
                    bar_border=1, popup_border=1, separators=1,
                    light=dict(bar="t.66", hover="t.40", popup="t.95", popup_hover="t.72", border="s.10"),
                    dark=dict(bar="s.08", hover="s.40", popup="s.68", popup_hover="s.42", border="t.25")),
    "Classic": dict(font="serif", size=(15, 14), bold=0, spacing=24, vpad=7, pad=7, width=190,
                    bar_border=0, popup_border=2, separators=0,
                    light=dict(bar="t.86", hover="t.58", popup="ivory", popup_hover="t.82", border="base"),
                    dark=dict(bar="s.58", hover="s.30", popup="s.75", popup_hover="s.48", border="t.15")),
}

# Bitmap designs: the shape of the bar's pictures, its height and end caps,
# the type drawn on it. Only the first five also come as vertical bars.
BITMAP_DESIGNS = {
    "Flat": dict(height=32, radius=0, font="Segoe UI", size=13, bold=0, margin=16, popup=170, vertical=True),
    "Gradient": dict(height=28, radius=0, font="Verdana", size=13, bold=0, margin=14, popup=180, vertical=True),
    "Glossy": dict(height=32, radius=0, font="Arial", size=13, bold=1, margin=18, popup=190, vertical=True),
    "Rounded": dict(height=30, radius=8, font="Segoe UI", size=14, bold=0, margin=18, popup=176, vertical=True),
    "Pill": dict(height=26, radius=13, font="Arial", size=13, bold=1, margin=20, popup=166, vertical=True),
    "Tab": dict(height=40, radius=6, font="Trebuchet MS", size=15, bold=1, margin=26, popup=204, vertical=False),
    "Underline": dict(height=40, radius=0, font="Segoe UI", size=15, bold=0, margin=22, popup=186, vertical=False),
}

STYLE_TAGS = {
    "Flat": ["flat"], "Outlined": ["flat", "border"], "Shadow": ["shadow"], "Glow": ["glow"],
    "Translucent": ["transparent"], "Minimal": ["minimal", "airy"], "Compact": ["compact", "border"],
    "Classic": ["serif", "classic"], "Gradient": ["gradient"], "Glossy": ["glossy"],
    "Rounded": ["rounded"], "Pill": ["pill", "rounded"], "Tab": ["tab"], "Underline": ["underline", "flat"],
}

# Tags that mean the same to a searching user; every tag used must stand in a
# group, or the catalogue import drops it.
WORD_GROUPS = [
    ["flat", "plain"], ["minimal", "clean", "sleek"], ["airy", "spacious", "wide"],
    ["compact", "dense", "small"], ["serif", "classic", "elegant"], ["border", "outline", "frame"],
    ["shadow", "shade", "3d"], ["glow", "radiance", "neon"], ["transparent", "translucent", "opacity"],
    ["gradient", "fade"], ["glossy", "shiny", "gloss", "glass"], ["rounded", "round"], ["pill", "capsule"],
    ["tab", "tabs"], ["underline", "underlined", "line"], ["horizontal", "bar"], ["vertical", "sidebar"],
    ["simple", "html"], ["bitmap", "image", "picture"], ["light", "bright", "pale"], ["dark", "night", "deep"],
    ["default", "standard"],
]

# Other words for a colour family.
FAMILY_SYNONYMS = {
    "grey": ["gray", "neutral"], "cyan": ["aqua"], "violet": ["lilac"], "yellow": ["golden"], "red": ["scarlet"],
    "orange": ["tangerine"], "pink": ["blush"], "purple": ["lavender"], "brown": ["earth"],
}

ARROW_DARK, ARROW_WHITE = 0, 2  # arrow styles: the small dark and the small white arrows
ARROW_COLOURS = {ARROW_DARK: (0x33, 0x33, 0x33), ARROW_WHITE: (255, 255, 255)}
BITMAP_ARROW_BOX = 8  # the small arrow drawn after a bitmap bar item's text


# --- colour -----------------------------------------------------------------

def rgb(hex_text):
    return tuple(int(hex_text[i:i + 2], 16) for i in (1, 3, 5))


def hexc(c):
    return "#%02X%02X%02X" % tuple(max(0, min(255, int(round(v)))) for v in c[:3])


def exact(c):
    """The colour as written: two hex digits a channel."""
    return rgb(hexc(c))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


WHITE, BLACK, IVORY = (255, 255, 255), (0, 0, 0), (255, 252, 244)


def lighten(c, t):
    return mix(c, WHITE, t)


def darken(c, t):
    return mix(c, BLACK, t)


def recipe(base, text):
    """A colour from a recipe: "base", "white", "ivory", "t.NN" (NN % white)
    or "s.NN" (NN % black)."""
    if text == "base":
        return base
    if text == "white":
        return WHITE
    if text == "ivory":
        return IVORY
    amount = float(text[1:])
    return lighten(base, amount) if text[0] == "t" else darken(base, amount)


def luminance(c):
    def lin(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(v) for v in c[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(exact(a)), luminance(exact(b))
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def over_white(c, opacity):
    """A colour drawn at `opacity` percent over a white page."""
    return mix(WHITE, exact(c), opacity / 100.0)


def readable(text, backgrounds, ratio=4.5):
    """The text colour moved towards white or black until it reads on every
    background."""
    first = WHITE if sum(luminance(b) for b in backgrounds) / len(backgrounds) < 0.18 else BLACK
    for towards in (first, BLACK if first == WHITE else WHITE):
        for step in range(41):
            c = exact(mix(text, towards, step / 40))
            if all(contrast(c, b) >= ratio for b in backgrounds):
                return c
    return None


def must_read(name, text, backgrounds):
    c = readable(text, backgrounds)
    if c is None:
        raise SystemExit("%s: no readable text colour on %s" % (name, [hexc(b) for b in backgrounds]))
    return c


def check(name, what, ratio, limit, fore, back):
    if ratio < limit:
        raise SystemExit("%s: %s contrast %.2f of %s on %s is below %.1f" % (name, what, ratio, hexc(fore),
                                                                             hexc(back), limit))


def arrow_for(name, backgrounds):
    """The arrow style whose picture stands out 3:1 from every background."""
    for style in (ARROW_DARK, ARROW_WHITE):
        if all(contrast(ARROW_COLOURS[style], b) >= 3 for b in backgrounds):
            return style
    raise SystemExit("%s: no arrow stands out on %s" % (name, [hexc(b) for b in backgrounds]))


def keep_light(c, floor=0.2):
    """A light form's background, lightened until the dark arrow and dark text
    stand out on it."""
    for step in range(41):
        d = lighten(c, step / 40)
        if luminance(exact(d)) >= floor:
            return d
    return WHITE


def keep_dark(c, ceiling=0.16):
    """A dark form's background, darkened until white text and the white
    arrow stand out on it."""
    for step in range(41):
        d = darken(c, step / 40)
        if luminance(exact(d)) <= ceiling:
            return d
    return BLACK


# --- pictures ---------------------------------------------------------------

def png(width, height, pixels):
    """pixels: rows of (r, g, b, a)."""
    raw = b"".join(b"\0" + bytes(v for px in row for v in (int(round(px[0])), int(round(px[1])),
                                                               int(round(px[2])), int(round(px[3]))))
                   for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def picture(width, height, shade):
    """shade(x, y) -> (r, g, b, a)."""
    return [[shade(x, y) for x in range(width)] for y in range(height)]


def corner_alpha(x, y, w, h, radius, left, right, top=True, bottom=True):
    """Coverage of a rounded rectangle's corner, antialiased."""
    if radius <= 0:
        return 1.0
    cx = cy = None
    if left and x < radius:
        cx = radius - 0.5
    elif right and x >= w - radius:
        cx = w - radius - 0.5
    if top and y < radius:
        cy = radius - 0.5
    elif bottom and y >= h - radius:
        cy = h - radius - 0.5
    if cx is None or cy is None:
        return 1.0
    d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
    return max(0.0, min(1.0, radius - d + 0.5))


class Bar:
    """The colours of one bitmap bar: the fill of a row y of a part, normal
    or hovered, and the line along its bottom edge."""

    def __init__(self, shape, base, height, hover):
        self.shape, self.base, self.h, self.hover = shape, base, height, hover

    def fill(self, y, hovered):
        c = self.hover if hovered else self.base
        t = y / max(1, self.h - 1)
        if self.shape == "Gradient":
            return mix(lighten(c, 0.22), darken(c, 0.16), t)
        if self.shape == "Glossy":
            if t < 0.48:
                return mix(lighten(c, 0.42), lighten(c, 0.18), t / 0.48)
            return mix(darken(c, 0.06), lighten(c, 0.06), (t - 0.48) / 0.52)
        if self.shape in ("Rounded", "Pill"):
            return mix(lighten(c, 0.10), darken(c, 0.06), t)
        if self.shape == "Tab":
            # The open tab is the pop-up's own paper, flat, as if the pop-up
            # hung from it.
            return c if hovered else lighten(c, 0.10 * (1 - t))
        if self.shape == "Underline":
            return self.paper(hovered) if y < self.h - self.band() else (self.hover if hovered else self.base)
        return c  # Flat

    def band(self):
        return 5

    def paper(self, hovered):
        """The page-coloured part of an underline bar."""
        return lighten(self.base, 0.72 if hovered else 0.9)

    def text_rows(self):
        # The text, and the arrow after it, sit in the middle rows of an item.
        return range(self.h * 3 // 10, self.h - self.h * 3 // 10)

    def text_backgrounds(self, hovered):
        return [self.fill(y, hovered) for y in self.text_rows()]


def bar_parts(bar, vertical, width, radius, line):
    """The bar's pictures: name -> (w, h, pixels)."""
    h = bar.h
    parts = {}
    for hovered in (False, True):
        suffix = "_hover" if hovered else ""

        def body(x, y, w, left=False, right=False):
            c = bar.fill(y, hovered)
            a = corner_alpha(x, y, w, h, radius, left, right, bottom=bar.shape != "Tab")
            if vertical and bar.shape == "Pill":
                # A column of pills: every item rounded on its own.
                a = corner_alpha(x, y, w, h, radius, True, True)
            if bar.shape in ("Flat", "Gradient") and y == h - 1:
                c = line
            return (c[0], c[1], c[2], 255 * a)

        if vertical:
            # A vertical bar starts and ends with a cap of its own: the outer
            # corners of a rounded bar, a thin edge line otherwise, never a
            # strip that looks like the start of another item.
            cap = 1 if bar.shape == "Pill" else max(radius, 2)

            def end(x, y, top):
                if bar.shape == "Pill":
                    return (255, 255, 255, 0)
                if radius:
                    c = bar.fill(0 if top else h - 1, hovered)
                    a = corner_alpha(x, y, width, cap, radius, True, True, top=top, bottom=not top)
                    return (c[0], c[1], c[2], 255 * a)
                return line + (255,)
            parts["open" + suffix] = (width, cap, picture(width, cap, lambda x, y: end(x, y, True)))
            parts["item" + suffix] = (width, h, picture(width, h, lambda x, y: body(x, y, width)))
            parts["close" + suffix] = (width, cap, picture(width, cap, lambda x, y: end(x, y, False)))
        else:
            edge = max(radius, 4)
            parts["open" + suffix] = (edge, h, picture(edge, h, lambda x, y: body(x, y, edge, left=True)))
            parts["item" + suffix] = (8, h, picture(8, h, lambda x, y: body(x, y, 8)))
            parts["close" + suffix] = (edge, h, picture(edge, h, lambda x, y: body(x, y, edge, right=True)))
    sep = line if bar.shape != "Underline" else lighten(bar.base, 0.6)
    glint = lighten(bar.base, 0.3)
    if vertical:
        if bar.shape == "Pill":
            parts["separator"] = (width, 4, picture(width, 4, lambda x, y: (255, 255, 255, 0)))
        else:
            parts["separator"] = (width, 1, picture(width, 1, lambda x, y: sep + (255,)))
        parts["separator_left_hover"] = parts["separator_right_hover"] = parts["separator"]
    elif bar.shape in ("Tab", "Pill"):
        # A gap between two tabs or pills: the end of the one before it, the
        # page showing through, the start of the one after it.
        r = 3 if bar.shape == "Tab" else 8
        gap_width = 2 * r + 2

        def gap(before_hovered, after_hovered):
            def shade(x, y):
                if x < r:
                    c = bar.fill(y, before_hovered)
                    a = corner_alpha(x, y, r, h, r, False, True, bottom=bar.shape != "Tab")
                elif x >= r + 2:
                    c = bar.fill(y, after_hovered)
                    a = corner_alpha(x - r - 2, y, r, h, r, True, False, bottom=bar.shape != "Tab")
                else:
                    c, a = bar.base, (1.0 if bar.shape == "Tab" and y == h - 1 else 0.0)
                return (c[0], c[1], c[2], 255 * a)
            return (gap_width, h, picture(gap_width, h, shade))
        parts["separator"] = gap(False, False)
        parts["separator_left_hover"] = gap(False, True)
        parts["separator_right_hover"] = gap(True, False)
    else:
        parts["separator"] = (2, h, picture(2, h, lambda x, y: (sep if x == 0 else glint) + (255,)))
        # Beside a hovered item the separator takes the hovered fill on the
        # item's side: the right column left of it, the left column right of it.
        for side, name in ((1, "separator_left_hover"), (0, "separator_right_hover")):
            parts[name] = (2, h, picture(2, h, lambda x, y, s=side: (bar.fill(y, True) if x == s else sep) + (255,)))
    return parts


def popup_parts(width, paper, border, radius):
    """Pop-up background pictures: a top and a bottom edge, rounded when the
    bar is, and an item row with the side borders."""
    edge = max(4, radius)

    def end(x, y, top):
        a = corner_alpha(x, y, width, edge, radius, True, True, top=top, bottom=not top)
        outer = (y == 0) if top else (y == edge - 1)
        c = border if outer or x in (0, width - 1) else paper
        if radius and a < 1:
            c = border
        return (c[0], c[1], c[2], 255 * a)
    return {
        "popup_open": (width, edge, picture(width, edge, lambda x, y: end(x, y, True))),
        "popup_item": (width, 24, picture(width, 24, lambda x, y: (border if x in (0, width - 1) else paper) + (255,))),
        "popup_close": (width, edge, picture(width, edge, lambda x, y: end(x, y, False))),
    }


# --- schemes ----------------------------------------------------------------

def level_fields(top, popup, font):
    """Fields of every level entry: entries 0 and 1 are the top level, the
    rest the pop-up levels. Each of top/popup: (text, hover text, hover bg, bg)."""
    fields = {"topFontFace": font, "popupFontFace": font}
    for k in range(20):
        fields["fontFaceLists[%d]" % k] = font
        text, hover_text, hover_bg, bg = top if k < 2 else popup
        fields["colors[%d]" % (k * 3)] = hexc(text)
        fields["colors[%d]" % (k * 3 + 1)] = hexc(hover_text)
        fields["colors[%d]" % (k * 3 + 2)] = hexc(hover_bg)
        fields["bgColors[%d]" % k] = hexc(bg)
    return fields


def guid(name):
    return hashlib.md5(("velliard scheme " + name).encode()).hexdigest().upper()


def simple_scheme(palette, mode, design, vertical):
    pname, family, base_hex = palette
    base = rgb(base_hex)
    d = SIMPLE_DESIGNS[design]
    name = "%s%s%s%s" % (pname, mode, design, "Vertical" if vertical else "")
    colours = d[mode.lower()]
    keep = keep_light if mode == "Light" else keep_dark
    bar, hover, popup, popup_hover = (exact(keep(recipe(base, colours[k])))
                                      for k in ("bar", "hover", "popup", "popup_hover"))
    border = exact(recipe(base, colours["border"]))
    if mode == "Light":
        ink, popup_ink = darken(base, 0.55), darken(base, 0.7)
    else:
        ink, popup_ink = lighten(base, 0.9), lighten(base, 0.92)
    top_text = must_read(name, ink, [bar])
    hover_text = must_read(name, ink, [hover])
    # A see-through pop-up shows its colours and its text over the page: over
    # a white one its text must still read. Darker (or lighter) text first,
    # then less see-through; opaque pop-ups take the first try.
    towards = BLACK if mode == "Light" else WHITE
    tries = [(opacity, step) for opacity in range(d.get("opacity", 100), 101, 2) for step in range(0, 41, 4)]
    for opacity, step in tries:
        shown = (lambda c, o=opacity: over_white(c, o)) if opacity < 100 else exact
        popup_text = must_read(name, mix(popup_ink, towards, step / 40), [popup])
        popup_hover_text = must_read(name, mix(popup_ink, towards, step / 40), [popup_hover])
        if (contrast(shown(popup_text), shown(popup)) >= 4.5 and
                contrast(shown(popup_hover_text), shown(popup_hover)) >= 4.5):
            break
    check(name, "bar text", contrast(top_text, bar), 4.5, top_text, bar)
    check(name, "hovered bar text", contrast(hover_text, hover), 4.5, hover_text, hover)
    for fore, back, what in ((popup_text, popup, "pop-up text"), (popup_hover_text, popup_hover, "hovered pop-up text")):
        check(name, what + " over a white page", contrast(shown(fore), shown(back)), 4.5, shown(fore), shown(back))
    arrow = arrow_for(name, [bar, hover, shown(popup), shown(popup_hover)])

    fields = level_fields((top_text, hover_text, hover, bar), (popup_text, popup_hover_text, popup_hover, popup),
                          FONTS[d["font"]])
    fields.update({
        "skinName": name, "orientation": 1 if vertical else 0,
        "fontSizes[0]": "%dpx" % d["size"][0], "fontSizes[1]": "%dpx" % d["size"][0],
        "topFontStyle": d["bold"], "popupFontStyle": 0,
        "topVerticalPadding": d["vpad"], "topItemSpacing": d["spacing"], "itemPadding": d["pad"],
        "popupMenuWidth": d["width"], "topUnderlineLinks": d.get("underline", 0), "popupUnderlineLinks": 0,
        "popupBorderSize": d["popup_border"], "popupBorderColor": hexc(border),
        "topBorderSize": d["bar_border"], "topBorderColor": hexc(border),
        "popupItemSeparators": d["separators"], "topItemSeparators": d["separators"] if d["bar_border"] else 0,
        "arrowStyle": arrow, "topShowArrows": 1,
    })
    for k in range(2, 20):
        fields["fontSizes[%d]" % k] = "%dpx" % d["size"][1]
    if "shadow" in d:
        fields.update({"shadowOn": 1, "shadowSize": d["shadow"],
                       "shadowColor": "#8A9099" if mode == "Light" else "#000000"})
    if "glow" in d:
        fields.update({"glowOn": 1, "glowSize": d["glow"], "glowColor": hexc(recipe(base, colours["halo"]))})
    if opacity < 100:
        fields.update({"popupOpacity": opacity, "topOpacity": 100})
    tags = [pname.lower(), mode.lower(), "vertical" if vertical else "horizontal", "simple"] + STYLE_TAGS[design]
    return name, fields, tags


def bitmap_scheme(palette, design, vertical, graphics):
    pname, family, base_hex = palette
    d = BITMAP_DESIGNS[design]
    name = ("ver_" if vertical else "") + pname + design
    base = exact(rgb(base_hex))
    h = d["height"]
    bar = Bar(design, base, h, base)
    plain = bar.text_backgrounds(False)
    # A bar dark enough for white text is a dark skin throughout: white
    # arrows, dark pop-ups. Any other is a light one.
    dark = readable(WHITE, plain) == WHITE if design != "Underline" else False
    if not dark and design != "Underline":
        # A mid-toned accent is lightened until dark text and the dark arrow
        # read on all of it.
        for step in range(21):
            bar.base = exact(lighten(base, step / 40))
            if min(luminance(c) for c in bar.text_backgrounds(False)) >= 0.22:
                break
    plain = bar.text_backgrounds(False)
    if dark:
        paper = exact(keep_dark(darken(base, 0.55)))
        popup_hover = exact(keep_dark(darken(base, 0.2)))
        border = exact(lighten(paper, 0.25))
        popup_ink = lighten(base, 0.9)
    else:
        paper = exact(lighten(base, 0.93))
        popup_hover = exact(keep_light(lighten(base, 0.6)))
        border = exact(darken(base, 0.1))
        popup_ink = darken(base, 0.7)
    best = None
    # The hovered item turns clearly lighter (dark bars) or darker (light
    # bars), or the other way where there is more room for it, while its text
    # and the arrow keep reading on all of it.
    shifts = [lighten, darken] if dark else [darken, lighten]
    candidates = [exact(shift(bar.base, step * 0.03)) for step in range(12, 3, -1) for shift in shifts]
    if design == "Underline":
        candidates = [exact(darken(base, step * 0.03) if luminance(base) > 0.2 else lighten(base, step * 0.02))
                      for step in range(12, 3, -1)]
    if design == "Tab":
        candidates = [paper]
    for hover in candidates:
        bar.hover = hover
        hovered = bar.text_backgrounds(True)
        if (all(luminance(c) <= 0.16 for c in hovered) if dark else all(luminance(c) >= 0.22 for c in hovered)):
            best = hover
            break
    if best is None:
        raise SystemExit("%s: no hover colour keeps the text and arrow readable" % name)
    bar.hover = best
    hovered = bar.text_backgrounds(True)
    ink = WHITE if dark else darken(base, 0.7)
    top_text = must_read(name, ink, plain)
    hover_text = must_read(name, ink, hovered)
    check(name, "bar text", min(contrast(top_text, c) for c in plain), 4.5, top_text, plain[0])
    check(name, "hovered bar text", min(contrast(hover_text, c) for c in hovered), 4.5, hover_text, hovered[0])

    popup_text = must_read(name, popup_ink, [paper])
    popup_hover_text = must_read(name, popup_ink, [popup_hover])
    line = exact(darken(bar.base, 0.35) if not dark else lighten(bar.base, 0.2))
    width = 160 + (10 if design in ("Glossy", "Pill") else 0)
    parts = bar_parts(bar, vertical, width, d["radius"], line)
    popup_width = d["popup"]
    parts.update(popup_parts(popup_width, paper, border, min(d["radius"], 6)))

    # The arrow is drawn into the item pictures after the text, normal and
    # hovered, and into the pop-ups on their own colours.
    arrow = arrow_for(name, plain + hovered + [paper, popup_hover])
    for w, hh, px in (parts["item"], parts["item_hover"]):
        for y in bar.text_rows():
            for x in range(w):
                pixel = px[y][x]
                if pixel[3] >= 255:
                    check(name, "arrow", contrast(ARROW_COLOURS[arrow], pixel), 3, ARROW_COLOURS[arrow], pixel)

    folder = os.path.join(graphics, name)
    os.makedirs(folder, exist_ok=True)
    for part, (w, hh, px) in sorted(parts.items()):
        with open(os.path.join(folder, part + ".png"), "wb") as f:
            f.write(png(w, hh, px))

    keys = {
        "TopLevelOpen": "open", "TopLevelItem": "item", "TopLevelSeparator": "separator",
        "TopLevelClose": "close", "PopupOpen": "popup_open", "PopupItem": "popup_item",
        "PopupClose": "popup_close", "TopLevelOpenHover": "open_hover", "TopLevelCloseHover": "close_hover",
        "TopLevelItemHover": "item_hover", "TopLevelSeparatorLeftHover": "separator_left_hover",
        "TopLevelSeparatorRightHover": "separator_right_hover",
    }
    # A vertical item is exactly one item picture tall: its height less the
    # padding above and below the text.
    vpad = 4
    settings = [
        ("Orientation", "vertical" if vertical else "horizontal"), ("HoverType", "Advanced"),
        ("PopupBitmaps", "True"), ("TopLevelItemWidth", str(width) if vertical else "0"),
        ("TopLevelItemHeight", str(h - 2 * vpad) if vertical else str(h)), ("PopupItemWidth", str(popup_width)),
        ("PopupOpenHeight", str(parts["popup_open"][1])), ("PopupLeftPadding", "12"), ("PopupRightPadding", "8"),
        ("TopLevelSepWidth", str(parts["separator"][0])), ("TopLevelOpenWidth", str(parts["open"][0])),
        ("TopLevelCloseWidth", str(parts["close"][0])), ("TopLevelVAlign", "Middle"),
        ("TopLevelMinHorizontalMargin", str(d["margin"])),
        ("TopLevelMenuTrueColor", "True"), ("TopLevelMenuTransparency", "True"),
    ]
    sbs = "[BitmapSchemeFileSettings]\r\n" + "".join("%s=%s\r\n" % kv for kv in settings)
    sbs += "\r\n[BitmapPaths]\r\n" + "".join("%s=%s/%s.png\r\n" % (k, name, v) for k, v in keys.items())

    font = ",".join([d["font"], FONTS["system"]])
    fields = level_fields((top_text, hover_text, popup_hover, bar.base),
                          (popup_text, popup_hover_text, popup_hover, paper), font)
    fields.update({
        "skinName": name, "hasBitmapScheme": 1, "topGenerationMethod": 1, "popupBitmapBackground": 1,
        "orientation": 1 if vertical else 0,
        "fontSizes[0]": "%dpx" % d["size"], "fontSizes[1]": "%dpx" % d["size"], "topFontStyle": d["bold"],
        "popupFontStyle": 0, "antiAlias": 1, "topVerticalPadding": vpad, "topItemSpacing": 14, "itemPadding": 6,
        "popupMenuWidth": popup_width, "popupBorderSize": 0, "popupBorderColor": hexc(border),
        "topBorderSize": 0, "topUnderlineLinks": 0, "popupUnderlineLinks": 0, "topShowArrows": 1,
        "arrowStyle": arrow,
    })
    for k in range(2, 20):
        fields["fontSizes[%d]" % k] = "13px"
    tags = [pname.lower(), "dark" if dark else "light", "vertical" if vertical else "horizontal",
            "bitmap"] + STYLE_TAGS[design]
    return name, fields, tags, sbs


def tag_groups(palettes):
    # A scheme is tagged with its palette's name only; the group of that name
    # adds the family and its other spellings, and not the family's other
    # palettes ("azure" finds no navy scheme, "blue" finds both).
    groups = [list(g) for g in WORD_GROUPS]
    for pname, family, _ in palettes:
        words = [pname.lower(), family] + FAMILY_SYNONYMS.get(family, [])
        groups.append(sorted(set(words), key=words.index))
    for g in groups:
        # The catalogue reader takes a group of two tags or more.
        if len(set(g)) < 2:
            raise SystemExit("tag group %s joins nothing" % g)
    return groups


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", default=os.path.join(here, "..", "build", "samples", "make_schemes"))
    parser.add_argument("--out", default=os.path.join(here, "..", "runtime"))
    args = parser.parse_args()
    if not os.path.isfile(args.tool):
        raise SystemExit("%s not found: build the make_schemes target first" % args.tool)

    schemes_dir = os.path.join(args.out, "Schemes")
    graphics = os.path.join(args.out, "Graphics")
    os.makedirs(schemes_dir, exist_ok=True)
    os.makedirs(graphics, exist_ok=True)
    # Start clean, keeping what is not ours (the gallery template).
    for entry in os.listdir(schemes_dir):
        if entry.endswith((".kvs", ".sbs")):
            os.remove(os.path.join(schemes_dir, entry))
    # A folder with an item picture holds a bitmap scheme of an earlier run.
    for entry in os.listdir(graphics):
        path = os.path.join(graphics, entry)
        if os.path.isfile(os.path.join(path, "item.png")):
            shutil.rmtree(path)

    plan, catalogue = [], []
    for p in PALETTES:
        for mode in ("Light", "Dark"):
            for design in SIMPLE_DESIGNS:
                for vertical in (False, True):
                    name, fields, tags = simple_scheme(p, mode, design, vertical)
                    plan.append((name, fields))
                    catalogue.append((name, tags))
    for p in PALETTES:
        for design, d in BITMAP_DESIGNS.items():
            for vertical in (False, True) if d["vertical"] else (False,):
                name, fields, tags, sbs = bitmap_scheme(p, design, vertical, graphics)
                with open(os.path.join(schemes_dir, name + ".sbs"), "w", newline="") as f:
                    f.write(sbs)
                plan.append((name, fields))
                catalogue.append((name, tags))

    names = [n for n, _ in plan]
    if len(set(n.lower() for n in names)) != len(names):
        raise SystemExit("two schemes share a name")

    with tempfile.NamedTemporaryFile("w", suffix=".tsv", delete=False) as f:
        for name, fields in plan:
            f.write(name + "".join("\t%s=%s" % kv for kv in sorted(fields.items())) + "\n")
        plan_path = f.name
    try:
        subprocess.run([args.tool, plan_path, schemes_dir], check=True)
    finally:
        os.remove(plan_path)

    if DEFAULT_SCHEME not in names:
        raise SystemExit("the default scheme %s is missing" % DEFAULT_SCHEME)
    with open(os.path.join(args.out, "kvsguid.tsv"), "w", newline="") as f:
        for name in sorted(names):
            f.write("%s.kvs\t%s\n" % (name, DEFAULT_GUID if name == DEFAULT_SCHEME else guid(name)))
    with open(os.path.join(args.out, "kvstags.tsv"), "w", newline="") as f:
        for name, tags in sorted(catalogue):
            if name == DEFAULT_SCHEME:
                tags = tags + ["default"]
            f.write("%s.kvs\t%s\n" % (name, "\t".join(sorted(set(tags)))))
    groups = tag_groups(PALETTES)
    grouped = {t for g in groups for t in g}
    missing = {t for _, tags in catalogue for t in tags} - grouped
    if missing:
        raise SystemExit("tags in no group: %s" % sorted(missing))
    with open(os.path.join(args.out, "kvstaggroups.tsv"), "w", newline="") as f:
        for g in groups:
            f.write("\t".join(g) + "\n")
    simple = sum(1 for _, t in catalogue if "simple" in t)
    print("%d schemes: %d simple, %d bitmap" % (len(names), simple, len(names) - simple))


if __name__ == "__main__":
    sys.exit(main())
